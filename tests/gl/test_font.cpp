// Fonts: the embedded DejaVu Sans, family lookup through fontconfig, shaping, glyph metrics and bad data.
#include "app/Resources.h"
#include "gl/Font.h"
#include "gl/TextureFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qv;

namespace {

Font embeddedFont(float size)
{
    return Font(app::loadEmbeddedResource(128, "TTF"), size);
}

} // namespace

TEST(Font, EmbeddedDejaVuSans)
{
    const Font font = embeddedFont(146.0f);
    EXPECT_EQ(font.name(), "DejaVu Sans");
    EXPECT_EQ(font.size(), 146.0f);
    // Ascender 1901 of 2048 units at a 146 px em, rounded up to whole pixels.
    EXPECT_EQ(font.ascent(), 136.0f);
    // A capital H stands on the baseline about 0.73 em tall.
    const Rectf h = font.glyphBoundingBox(*font.glyphIndices("H").begin());
    EXPECT_NEAR(h.y1, 106.0f, 2.0f); // top of the black box above the baseline
    EXPECT_NEAR(h.y2 - h.y1, 106.0f, 2.0f);
}

TEST(Font, FreshBytesOfAKnownFamilyAreNotKeptForTheProcess)
{
    // The embedded font is the process's DejaVu Sans; copies of its bytes make fonts of their
    // own but are released with them (a program reading many fonts must not keep them all).
    const Font first = embeddedFont(12.0f);
    const Buffer embedded = app::loadEmbeddedResource(128, "TTF")->buffer();
    for (int copy = 0; copy < 3; ++copy) {
        void* block = std::malloc(embedded->dataSize());
        ASSERT_NE(block, nullptr);
        std::memcpy(block, embedded->data(), embedded->dataSize());
        const Buffer bytes = BufferRecord::adopt(block, embedded->dataSize());
        {
            const Font font(makeBufferDataSource(bytes), 20.0f);
            EXPECT_EQ(font.name(), "DejaVu Sans");
            EXPECT_FALSE(font.glyphIndices("A").empty());
        }
        EXPECT_EQ(bytes.use_count(), 1) << "copy " << copy << " is still held";
    }
    EXPECT_EQ(Font("DejaVu Sans", 12.0f).name(), "DejaVu Sans");
}

TEST(Font, GlyphBitmapsOfEveryReasonableSizeButNoHugeOnes)
{
    // A font's data can make a glyph of any size (a tiny em unit, a huge outline or size): one
    // larger than the limit on a side is measured but not rendered, so it costs no time or memory.
    struct Case {
        float pixels;
        bool rendered;
    };
    const Case cases[] = {{12.0f, true}, {146.0f, true}, {4000.0f, true}, {20000.0f, false}};
    for (const Case& c : cases) {
        const Font font = embeddedFont(c.pixels);
        const uint16_t h = *font.glyphIndices("H").begin();
        const Rectf box = font.glyphBoundingBox(h);
        EXPECT_NEAR(box.y2 - box.y1, 0.73f * c.pixels, 0.01f * c.pixels + 2.0f) << c.pixels;
        GlyphBitmap bitmap;
        EXPECT_EQ(font.glyphBitmap(h, &bitmap), c.rendered) << c.pixels;
        if (c.rendered) {
            EXPECT_EQ(float(bitmap.blackBoxY), box.y2 - box.y1) << c.pixels;
            EXPECT_LE(uint32_t(bitmap.blackBoxY), Font::kMaxGlyphPixels);
        }
    }
}

TEST(Font, ShapingWithLigaturesAndRepeats)
{
    const Font font = embeddedFont(40.0f);
    const std::set<uint16_t> fi = font.glyphIndices("fi");
    ASSERT_EQ(fi.size(), 1u); // the fi ligature glyph
    EXPECT_EQ(fi.count(*font.glyphIndices("f").begin()), 0u);
    EXPECT_EQ(fi.count(*font.glyphIndices("i").begin()), 0u);
    EXPECT_EQ(font.glyphIndices("aaa").size(), 1u);
    EXPECT_TRUE(font.glyphIndices("").empty());

    const std::vector<ShapedGlyph> shaped = font.shapeGlyphs("A A");
    ASSERT_EQ(shaped.size(), 3u);
    EXPECT_EQ(shaped[0].index, shaped[2].index);
    EXPECT_GT(shaped[1].advance, 0); // the space advances

    EXPECT_THROW(font.glyphIndices("bad \xC3("), std::runtime_error);
}

TEST(Font, DefaultGlyphSet)
{
    const std::string chars = gl::TextureFont::defaultChars();
    EXPECT_EQ(chars.size(), 108u);
    const Font font = embeddedFont(146.0f);
    const std::set<uint16_t> glyphs = font.glyphIndices(chars);
    // 104 characters; "ll" repeats, "fl" and "fi" ligate.
    EXPECT_GT(glyphs.size(), 80u);
    EXPECT_LT(glyphs.size(), 104u);
    // 92 distinct characters (the tail "llflfiphrids" repeats letters) and the two ligature glyphs.
    EXPECT_EQ(glyphs.size(), 94u);
    EXPECT_EQ(glyphs.count(*font.glyphIndices("fi").begin()), 1u);
    EXPECT_EQ(glyphs.count(*font.glyphIndices("fl").begin()), 1u);
}

TEST(Font, GlyphBitmapsMatchTheirBoxesIn65Levels)
{
    const Font font = embeddedFont(146.0f);
    int full = 0;
    for (uint16_t glyph : font.glyphIndices(gl::TextureFont::defaultChars())) {
        const Rectf box = font.glyphBoundingBox(glyph);
        GlyphBitmap bitmap;
        ASSERT_TRUE(font.glyphBitmap(glyph, &bitmap)) << glyph;
        EXPECT_EQ(Rectf(float(bitmap.originX), float(bitmap.originY), float(bitmap.originX + bitmap.blackBoxX),
                        float(bitmap.originY + bitmap.blackBoxY)),
                  box)
            << glyph;
        EXPECT_EQ(bitmap.rowBytes % 4, 0);
        EXPECT_GE(bitmap.rowBytes, bitmap.blackBoxX);
        const uint8_t top = *std::max_element(bitmap.levels.begin(), bitmap.levels.end());
        EXPECT_LE(top, 64);
        full += top == 64;
    }
    EXPECT_GT(full, 50);

    GlyphBitmap space;
    EXPECT_FALSE(font.glyphBitmap(*font.glyphIndices(" ").begin(), &space));
    EXPECT_THROW(font.glyphBoundingBox(0xFFFF), FontGlyphFailureExc);
}

TEST(Font, BadDataThrowsInvalidName)
{
    const DataSourceRef real = app::loadEmbeddedResource(128, "TTF");
    const Buffer bytes = real->buffer();
    static const char text[] = "this is not a font, just some words";
    static const unsigned char zeros[64] = {0};
    struct Case {
        const char* what;
        const void* data;
        uint32_t size;
    };
    const Case cases[] = {
        {"text", text, sizeof(text)},
        {"zeros", zeros, sizeof(zeros)},
        {"truncated header", bytes->data(), 12},
        {"truncated tables", bytes->data(), 4096},
        {"empty", text, 0},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(Font(makeBufferDataSource(makeBuffer(c.data, c.size)), 20.0f), FontInvalidNameExc) << c.what;
    }
    EXPECT_THROW(Font(DataSourceRef(), 20.0f), FontInvalidNameExc);
}

TEST(Font, FamilyNamesResolveThroughFontconfig)
{
    const Font arial("Arial", 12.0f);
    EXPECT_EQ(arial.name(), "Liberation Sans"); // Arial's metric-compatible substitute
    EXPECT_EQ(arial.size(), 12.0f);
    EXPECT_FALSE(arial.glyphIndices("Arial").empty());

    const Font unknown("Quelvane No Such Family", 20.0f);
    EXPECT_FALSE(unknown.name().empty());
    EXPECT_NE(unknown.name(), "Quelvane No Such Family");
    // The name is the family actually found: asking for it again finds the same family.
    EXPECT_EQ(Font(unknown.name(), 20.0f).name(), unknown.name());

    const Font first = Font::defaultFont();
    EXPECT_EQ(first.name(), "Liberation Sans");
    EXPECT_EQ(first.size(), 12.0f);
    EXPECT_EQ(Font::defaultFont(), first);
}

TEST(Font, EmSizes)
{
    // From bytes the em is size pixels; by family name it is size * 72 / 96 pixels.
    const Font bytes = embeddedFont(96.0f);
    const Font byName("DejaVu Sans", 128.0f);
    EXPECT_EQ(byName.name(), "DejaVu Sans");
    EXPECT_EQ(bytes.ascent(), byName.ascent());
    EXPECT_EQ(bytes.glyphBoundingBox(*bytes.glyphIndices("M").begin()),
              byName.glyphBoundingBox(*byName.glyphIndices("M").begin()));
}
