// Texture fonts on a real software context: atlas facts, layout, snapping, colours and read-back of drawn text.
#include "GlContext.h"

#include "app/Resources.h"
#include "gl/GlyphAtlas.h"
#include "gl/Gl.h"
#include "gl/TextureFont.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace qv;
using namespace qv::gl;
using qv::test::GlContext;
using qv::test::GlTest;
using qv::test::Pixels;

namespace {

// Loads embedded resource 128 of type "TTF" as a Font at the given pixel size.
Font embeddedFont(float size)
{
    return Font(app::loadEmbeddedResource(128, "TTF"), size);
}

// Quads drawn by body, read through GL feedback: each quad's window rectangle (y down).
std::vector<Rectf> drawnQuads(int32_t windowHeight, const std::function<void()>& body)
{
    // Room for 65536 floats. If body emits more, glRenderMode returns a negative count, the loop
    // does not run and no quads come back.
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_2D, buffer.data());
    // In feedback mode nothing is rasterised, and the transformed window-space vertices are
    // recorded instead.
    glRenderMode(GL_FEEDBACK);
    body();
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<Vec2f> corners;
    std::vector<Rectf> quads;
    for (GLint i = 0; i < used;) {
        // Tokens are stored as floats. Only GL_POLYGON_TOKEN entries are read; each gives a vertex
        // count followed by x, y pairs.
        const GLenum token = GLenum(buffer[std::size_t(i++)]);
        if (token != GL_POLYGON_TOKEN)
            continue;
        const int n = int(buffer[std::size_t(i++)]);
        for (int v = 0; v < n; ++v, i += 2)
            corners.emplace_back(buffer[std::size_t(i)], float(windowHeight) - buffer[std::size_t(i + 1)]);
        // This relies on each glyph quad being drawn as two triangles. For example,
        // (10,20),(30,20),(30,50) and (10,20),(30,50),(10,50) give Rectf(10, 20, 30, 50).
        if (corners.size() == 6) { // two triangles make one quad
            Rectf r(1e9f, 1e9f, -1e9f, -1e9f);
            for (const Vec2f& c : corners) {
                r.x1 = std::min(r.x1, c.x);
                r.y1 = std::min(r.y1, c.y);
                r.x2 = std::max(r.x2, c.x);
                r.y2 = std::max(r.y2, c.y);
            }
            quads.push_back(r);
            corners.clear();
        }
    }
    return quads;
}

// Bounding box of the pixels with any red (x1, y1 inclusive; x2, y2 exclusive); empty when nothing is lit.
Recti litBox(const Pixels& p)
{
    // The box starts inverted as (width, height, 0, 0), so any lit pixel shrinks the start and
    // grows the end. A single lit pixel at (5, 7) gives (5, 7, 6, 8), and a dark frame returns the
    // inverted box, which tests use as "empty".
    Recti box(p.width, p.height, 0, 0);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.red(x, y) > 0) {
                box.x1 = std::min(box.x1, x);
                box.y1 = std::min(box.y1, y);
                box.x2 = std::max(box.x2, x + 1);
                box.y2 = std::max(box.y2, y + 1);
            }
    return box;
}

void clearWindow()
{
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The indexed draws issued while body ran: the 2D texture bound at each draw and its index count.
struct IndexedDraw {
    GLuint texture;
    GLsizei count;
};
// This is set only while indexedDraws runs body. recordDrawElements dereferences it, so the
// wrapper must never be installed outside that window.
std::vector<IndexedDraw>* gIndexedDraws = nullptr;
decltype(epoxy_glDrawElements) gRealDrawElements = nullptr;

// Records the texture bound to GL_TEXTURE_2D on the active unit and the index count, then forwards
// the call to the saved entry point.
void GLAPIENTRY recordDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    gIndexedDraws->push_back(IndexedDraw{GLuint(bound), count});
    gRealDrawElements(mode, count, type, indices);
}

std::vector<IndexedDraw> indexedDraws(const std::function<void()>& body)
{
    // An empty draw makes the loader resolve the entry point before it is wrapped.
    glDrawElements(GL_TRIANGLES, 0, GL_UNSIGNED_INT, nullptr);
    std::vector<IndexedDraw> draws;
    gIndexedDraws = &draws;
    // The loader's pointer is saved before the wrapper replaces it, so it can be both forwarded to
    // and restored.
    gRealDrawElements = epoxy_glDrawElements;
    epoxy_glDrawElements = recordDrawElements;
    body();
    // The real entry point is put back before the pointer is cleared, so no later draw reaches the
    // wrapper with a null list.
    epoxy_glDrawElements = gRealDrawElements;
    gIndexedDraws = nullptr;
    return draws;
}

} // namespace

TEST(GlyphAtlasGrid, CellsRowsAndTextures)
{
    // 1024/100 gives 10 cells across and 1024/120 gives 8 down, which is 80 cells per texture.
    GlyphAtlasGrid grid(1024, 1024, 100, 120);
    EXPECT_EQ(grid.cellsWide(), 10);
    EXPECT_EQ(grid.cellsTall(), 8);
    std::vector<GlyphAtlasGrid::Cell> cells;
    // 81 cells fill one texture and start the next.
    for (int i = 0; i < 81; ++i)
        cells.push_back(grid.next());
    EXPECT_EQ(cells[9].corner, Vec2i(900, 0));
    EXPECT_EQ(cells[10].corner, Vec2i(0, 120)); // second row
    // Cell 79 is column 9, row 7, so its corner is (9·100, 7·120) = (900, 840).
    EXPECT_EQ(cells[79].corner, Vec2i(900, 840));
    EXPECT_EQ(cells[79].textureIndex, 0u);
    EXPECT_TRUE(cells[79].closesTexture); // 80 glyphs fill texture 0
    // Only the cell that fills a texture is flagged as closing it.
    EXPECT_EQ(std::count_if(cells.begin(), cells.end(), [](const auto& c) { return c.closesTexture; }), 1);
    EXPECT_EQ(cells[80].textureIndex, 1u); // the 81st starts texture 1 at (0, 0)
    EXPECT_EQ(cells[80].corner, Vec2i(0, 0));
    // cellsUsed counts only the cells in the current texture, so it is 1 after the 81st.
    EXPECT_EQ(grid.cellsUsed(), 1);

    // More than 255 cells per texture still closes the texture exactly when it is full.
    GlyphAtlasGrid fine(1024, 1024, 10, 10);
    // 1024/10 = 102 each way, so 10404 cells, far more than a byte can count.
    ASSERT_EQ(fine.cellsPerTexture(), 102 * 102);
    GlyphAtlasGrid::Cell last;
    for (int i = 0; i < fine.cellsPerTexture(); ++i)
        last = fine.next();
    EXPECT_TRUE(last.closesTexture);
    EXPECT_EQ(fine.next().textureIndex, 1u);

    // A 100-pixel-wide cell cannot fit in 64 pixels, so the grid has zero columns and is not
    // usable.
    EXPECT_FALSE(GlyphAtlasGrid(64, 64, 100, 20).usable());
}

TEST_F(GlTest, AtlasOfTheShowsGlyphSet)
{
    const Font font = embeddedFont(146.0f);
    const TextureFontRef tf = TextureFont::create(font, TextureFont::defaultChars(), TextureFontFormat());

    const std::set<uint16_t> glyphs = font.glyphIndices(TextureFont::defaultChars());
    int32_t maxW = 0, maxH = 0;
    std::size_t drawable = 0;
    // The cell size is the largest bounding-box width and height over the whole set. Only glyphs
    // whose glyphBitmap call succeeds count as drawable, and only those get slots.
    for (uint16_t g : glyphs) {
        const Rectf bb = font.glyphBoundingBox(g);
        maxW = std::max(maxW, int32_t(bb.x2 - bb.x1));
        maxH = std::max(maxH, int32_t(bb.y2 - bb.y1));
        GlyphBitmap unused;
        drawable += font.glyphBitmap(g, &unused) ? 1 : 0;
    }
    EXPECT_EQ(tf->cellSize(), Vec2i(maxW, maxH));
    EXPECT_EQ(tf->glyphSlots().size(), drawable);
    EXPECT_GT(drawable, 80u);

    // Cells per 1024x1024 texture use floor division. For example, maxW 100 and maxH 120 would
    // give 10 · 8 = 80.
    const int32_t perTexture = (1024 / maxW) * (1024 / maxH);
    // The number of textures is the drawable count divided by perTexture, rounded up.
    EXPECT_EQ(tf->textures().size(), (drawable + std::size_t(perTexture) - 1) / std::size_t(perTexture));
    std::vector<int> perTextureCount(tf->textures().size(), 0);
    for (const auto& entry : tf->glyphSlots()) {
        const GlyphSlot& slot = entry.second;
        ASSERT_LT(slot.textureIndex, tf->textures().size());
        ++perTextureCount[slot.textureIndex];
        const Rectf bb = font.glyphBoundingBox(entry.first);
        // Each slot starts on a multiple of the cell size, but the slot's rectangle is the glyph's
        // own box, not the whole cell.
        EXPECT_EQ(slot.cell.x1 % maxW, 0);
        EXPECT_EQ(slot.cell.y1 % maxH, 0);
        EXPECT_EQ(slot.cell.width(), int32_t(bb.x2 - bb.x1));
        EXPECT_EQ(slot.cell.height(), int32_t(bb.y2 - bb.y1));
        EXPECT_GE(slot.cell.x1, 0);
        EXPECT_GE(slot.cell.y1, 0);
        EXPECT_LE(slot.cell.x2, 1024);
        EXPECT_LE(slot.cell.y2, 1024);
        // The x offset is the box's left edge. The y offset is maxH minus the box's y1, which
        // places the glyph within a cell of full height.
        EXPECT_EQ(slot.originOffset, Vec2f(bb.x1, float(maxH) - bb.y1));
    }
    // Every texture but the last must hold exactly perTexture glyphs.
    for (std::size_t t = 0; t + 1 < perTextureCount.size(); ++t)
        EXPECT_EQ(perTextureCount[t], perTexture); // every texture but the last is full
    for (const Texture& t : tf->textures()) {
        EXPECT_EQ(t.internalFormat(), GL_LUMINANCE_ALPHA);
        EXPECT_EQ(t.width(), 1024);
    }

    // The atlas holds white with the coverage as alpha.
    const uint16_t h = *font.glyphIndices("H").begin();
    const GlyphSlot& slot = tf->glyphSlots().at(h);
    GlyphBitmap bitmap;
    ASSERT_TRUE(font.glyphBitmap(h, &bitmap));
    const Pixels atlas = GlContext::readTexture(tf->textures()[slot.textureIndex].name(), 1024, 1024);
    // Only every 7th row and 5th column are sampled, which keeps the check short while still
    // crossing the glyph.
    for (int y = 0; y < bitmap.blackBoxY; y += 7) {
        for (int x = 0; x < bitmap.blackBoxX; x += 5) {
            const uint8_t level = bitmap.levels[std::size_t(y * bitmap.rowBytes + x)];
            const uint8_t* px = atlas.at(slot.cell.x1 + x, slot.cell.y1 + y);
            // The level is scaled to a byte: 64 gives (64·255)>>6 = 255 and 32 gives 127.
            // Luminance is 255 wherever there is any coverage, and 0 elsewhere.
            EXPECT_EQ(px[3], uint8_t((level * 255) >> 6));
            EXPECT_EQ(px[0], level ? 255 : 0);
        }
    }
}

TEST_F(GlTest, PremultipliedAtlasKeepsTheCoverageInTheColour)
{
    const Font font = embeddedFont(40.0f);
    const uint16_t o = *font.glyphIndices("O").begin();
    for (const bool premultiplied : {false, true}) {
        TextureFontFormat format;
        format.premultiplied = premultiplied;
        const TextureFontRef tf = TextureFont::create(font, "O", format);
        const GlyphSlot& slot = tf->glyphSlots().at(o);
        const Pixels atlas = GlContext::readTexture(tf->textures()[0].name(), 1024, 1024);
        int partial = 0;
        for (int y = slot.cell.y1; y < slot.cell.y2; ++y) {
            for (int x = slot.cell.x1; x < slot.cell.x2; ++x) {
                const uint8_t* px = atlas.at(x, y);
                // When premultiplied, luminance must equal alpha. Otherwise it is 255 under any
                // coverage and 0 elsewhere.
                const uint8_t expected = premultiplied ? px[3] : (px[3] ? 255 : 0);
                ASSERT_EQ(px[0], expected) << premultiplied << " at " << x << "," << y;
                partial += px[3] > 0 && px[3] < 255;
            }
        }
        EXPECT_GT(partial, 0); // the rim of the O has partial coverage
    }
}

TEST_F(GlTest, TextReadsBackWhereTheLayoutPutIt)
{
    const Font font = embeddedFont(146.0f);
    const TextureFontRef tf = TextureFont::create(font);
    const Vec2f baseline(40.0f, 200.0f);
    enableBlending();
    glColor4f(1, 1, 1, 1);
    tf->drawText("H", baseline);
    disableBlending();
    const Pixels p = GlContext::readPixels(width(), height());

    const GlyphSlot& slot = tf->glyphSlots().at(*font.glyphIndices("H").begin());
    // The left edge is the pen x plus originOffset.x rounded half up by floor(v + 0.5). With pen
    // 40, an offset of 3.4 gives 43 and 3.5 gives 44.
    const float x1 = baseline.x + std::floor(slot.originOffset.x + 0.5f);
    // The top is the baseline minus the ascent, plus the floored y offset inside the cell.
    const float y1 = baseline.y - font.ascent() + std::floor(slot.originOffset.y);
    const Recti lit = litBox(p);
    // A one-pixel tolerance allows for the antialiased edges of the lit box.
    EXPECT_NEAR(lit.x1, x1, 1.0f);
    EXPECT_NEAR(lit.y1, y1, 1.0f);
    EXPECT_NEAR(lit.x2, x1 + float(slot.cell.width()), 1.0f);
    EXPECT_NEAR(lit.y2, y1 + float(slot.cell.height()), 1.0f);
    // The glyph's own baseline lands at baseline.y + (cell height - ascent).
    EXPECT_NEAR(float(lit.y2), baseline.y + float(tf->cellSize().y) - font.ascent(), 1.0f);
    // The left stem of the H is solid white.
    const int stemX = int(x1) + slot.cell.width() / 8;
    // A point an eighth of the way across the cell and halfway down lies in the left stem, which
    // must be fully white.
    EXPECT_EQ(p.red(stemX, int(y1) + slot.cell.height() / 2), 255);
}

TEST_F(GlTest, SpacesAdvanceWithoutQuadsAndRepeatsShareASlot)
{
    const Font font = embeddedFont(40.0f);
    const TextureFontRef tf = TextureFont::create(font);
    TextLayout layout;
    layout.font = font;
    layout.text = "a a";
    // Each PlacedGlyph pairs a glyph index with a pen offset. The space gets an entry for its
    // advance but no quad.
    const std::vector<PlacedGlyph> run = tf->measureGlyphRun(layout);
    ASSERT_EQ(run.size(), 3u);
    const std::vector<ShapedGlyph> shaped = font.shapeGlyphs("a a");
    // Pen offsets add up the shaped advances: the second glyph sits at the advance of 'a', and the
    // third at 'a' plus the space.
    EXPECT_EQ(run[1].second.x, float(shaped[0].advance));
    EXPECT_EQ(run[2].second.x, float(shaped[0].advance + shaped[1].advance));
    EXPECT_EQ(run[0].first, run[2].first);

    const std::vector<Rectf> quads = drawnQuads(height(), [&] { tf->drawGlyphRun(run, Vec2f(10, 100)); });
    ASSERT_EQ(quads.size(), 2u); // no quad for the space
    // Both quads come from the same glyph with the same originOffset, so their spacing equals the
    // third glyph's pen offset.
    EXPECT_NEAR(quads[1].x1 - quads[0].x1, run[2].second.x, 1e-3f);

    const TextureFontRef repeats = TextureFont::create(font, "aaaa");
    // Repeated characters share one slot.
    EXPECT_EQ(repeats->glyphSlots().size(), 1u);
    layout.text.clear();
    // Empty text gives an empty run.
    EXPECT_TRUE(tf->measureGlyphRun(layout).empty());
}

TEST_F(GlTest, SnapToPixels)
{
    const Font font = embeddedFont(40.0f);
    const TextureFontRef tf = TextureFont::create(font);
    TextDrawOptions snap;
    snap.snapToPixels = true;

    glColor4f(1, 1, 1, 1);
    enableBlending();
    // Snapped drawing from (10.7, 60.2) must give the same pixels as from (10, 60), so the
    // fractions have no effect.
    tf->drawText("Quelvane", Vec2f(10.7f, 20.2f + 40.0f), snap);
    const Pixels fractional = GlContext::readPixels(width(), height());
    clearWindow();
    tf->drawText("Quelvane", Vec2f(10.0f, 20.0f + 40.0f), snap);
    const Pixels whole = GlContext::readPixels(width(), height());
    EXPECT_EQ(fractional.rgba, whole.rgba);
    // The check that something was drawn stops two empty frames from matching trivially.
    EXPECT_NE(litBox(whole), Recti(width(), height(), 0, 0));

    // Even at scale 0.37, every quad's corner must land on a whole pixel.
    snap.scale = 0.37f;
    const std::vector<Rectf> quads =
        drawnQuads(height(), [&] { tf->drawText("Quelvane", Vec2f(10.7f, 80.2f), snap); });
    ASSERT_EQ(quads.size(), 8u);
    for (const Rectf& q : quads) {
        EXPECT_NEAR(q.x1, std::round(q.x1), 1e-3f);
        EXPECT_NEAR(q.y1, std::round(q.y1), 1e-3f);
    }

    TextDrawOptions free;
    free.snapToPixels = false;
    // Without snapping, the quad's x1 keeps the origin's 0.7 fraction.
    const std::vector<Rectf> loose = drawnQuads(height(), [&] { tf->drawText("Q", Vec2f(10.7f, 80.2f), free); });
    ASSERT_EQ(loose.size(), 1u);
    EXPECT_NEAR(loose[0].x1 - std::floor(loose[0].x1), 0.7f, 1e-3f);
    disableBlending();
}

TEST_F(GlTest, SmallAtlasSpreadsOverTexturesAndDrawsTheSame)
{
    const Font font = embeddedFont(30.0f);
    TextureFontFormat small;
    // 96x96 textures force the set at size 30 across several atlas textures.
    small.textureWidth = small.textureHeight = 96;
    const TextureFontRef many = TextureFont::create(font, TextureFont::defaultChars(), small);
    const TextureFontRef one = TextureFont::create(font);
    EXPECT_GT(many->textures().size(), 4u);
    EXPECT_EQ(one->textures().size(), 1u);
    // The same glyphs get slots whatever the texture size.
    EXPECT_EQ(many->glyphSlots().size(), one->glyphSlots().size());

    // Glyphs fill the cells in ascending glyph order, row by row; a full texture hands on to the next at (0, 0).
    const Vec2i cell = many->cellSize();
    // wide is the number of cells per row, and perTexture the number of cells per texture.
    const int32_t wide = 96 / cell.x, perTexture = wide * (96 / cell.y);
    std::vector<uint16_t> packed;
    for (const auto& entry : many->glyphSlots())
        packed.push_back(entry.first);
    std::sort(packed.begin(), packed.end());
    for (std::size_t k = 0; k < packed.size(); ++k) {
        const GlyphSlot& slot = many->glyphSlots().at(packed[k]);
        // With wide 3 and perTexture 9, for example, k = 10 falls in texture 1 at inTexture 1,
        // which is cell (cell.x, 0).
        const int32_t inTexture = int32_t(k) % perTexture;
        EXPECT_EQ(slot.textureIndex, k / std::size_t(perTexture)) << k;
        EXPECT_EQ(Vec2i(slot.cell.x1, slot.cell.y1), Vec2i(inTexture % wide * cell.x, inTexture / wide * cell.y)) << k;
    }

    // One indexed draw per atlas texture that holds glyphs of the text, in texture order, six indices a quad.
    const std::string used = "Zap";
    TextLayout layout(used, font);
    const std::vector<PlacedGlyph> run = many->measureGlyphRun(layout);
    // Counts the quads of "Zap" per texture, to predict one indexed draw per texture used, in
    // ascending texture order, with six indices per quad.
    std::vector<std::size_t> quadsPerTexture(many->textures().size(), 0);
    for (const PlacedGlyph& g : run)
        ++quadsPerTexture[many->glyphSlots().at(g.first).textureIndex];
    std::vector<IndexedDraw> expected;
    for (std::size_t t = 0; t < quadsPerTexture.size(); ++t)
        if (quadsPerTexture[t] > 0)
            expected.push_back(IndexedDraw{many->textures()[t].name(), GLsizei(quadsPerTexture[t] * 6)});
    // The draw-order check means little unless "Zap" spans more than one texture.
    ASSERT_GT(expected.size(), 1u) << "the text should span several atlas textures";
    const std::vector<IndexedDraw> draws = indexedDraws([&] { many->drawGlyphRun(run, Vec2f(4, 60)); });
    clearWindow();
    ASSERT_EQ(draws.size(), expected.size());
    for (std::size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].texture, expected[i].texture) << i;
        EXPECT_EQ(draws[i].count, expected[i].count) << i;
    }

    glColor4f(1, 1, 1, 1);
    enableBlending();
    // Text with spaces and punctuation must come out pixel-identical from the many-texture atlas
    // and the one-texture atlas.
    const char* text = "Zaphod @ 42; fish, [&] !";
    many->drawText(text, Vec2f(4, 60));
    const Pixels fromMany = GlContext::readPixels(width(), height());
    clearWindow();
    one->drawText(text, Vec2f(4, 60));
    const Pixels fromOne = GlContext::readPixels(width(), height());
    disableBlending();
    EXPECT_EQ(fromMany.rgba, fromOne.rgba);
}

TEST_F(GlTest, GlyphsMissingFromTheAtlasAdvanceButDrawNothing)
{
    const Font font = embeddedFont(40.0f);
    const TextureFontRef ab = TextureFont::create(font, "AB");
    TextLayout layout;
    layout.font = font;
    layout.text = "AzB";
    // 'z' is not in the atlas built from "AB", but it still gets a run entry, so it still advances
    // the pen.
    const std::vector<PlacedGlyph> run = ab->measureGlyphRun(layout);
    ASSERT_EQ(run.size(), 3u);
    const std::vector<Rectf> quads = drawnQuads(height(), [&] { ab->drawGlyphRun(run, Vec2f(0, 60)); });
    ASSERT_EQ(quads.size(), 2u);
    const GlyphSlot& a = ab->glyphSlots().at(run[0].first);
    const GlyphSlot& b = ab->glyphSlots().at(run[2].first);
    // Each quad starts at its pen offset plus its rounded originOffset.x, so the gap between the
    // quads includes the advance of the missing glyph.
    const float bStart = run[2].second.x + std::floor(b.originOffset.x + 0.5f);
    const float aStart = run[0].second.x + std::floor(a.originOffset.x + 0.5f);
    EXPECT_NEAR(quads[1].x1 - quads[0].x1, bStart - aStart, 1e-3f);
}

TEST_F(GlTest, PerGlyphColours)
{
    const Font font = embeddedFont(60.0f);
    const TextureFontRef tf = TextureFont::create(font);
    TextLayout layout;
    layout.font = font;
    layout.text = "II";
    const std::vector<PlacedGlyph> run = tf->measureGlyphRun(layout);
    enableBlending();
    tf->drawGlyphRun(run, Vec2f(20, 100), TextDrawOptions(), {ColorA8u(255, 0, 0), ColorA8u(0, 0, 255)});
    disableBlending();
    // Drawing with per-glyph colours must leave GL_COLOR_ARRAY disabled afterwards.
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    const Pixels p = GlContext::readPixels(width(), height());
    const GlyphSlot& slot = tf->glyphSlots().at(run[0].first);
    // This is the middle row of the glyph: baseline 100 minus the ascent, plus the y offset, plus
    // half the cell height.
    const int y = 100 - int(font.ascent()) + int(slot.originOffset.y) + slot.cell.height() / 2;
    const int x0 = 20 + int(std::floor(slot.originOffset.x + 0.5f)) + slot.cell.width() / 2;
    // The second I's centre is shifted by its pen offset in the run.
    const int x1 = x0 + int(run[1].second.x);
    EXPECT_EQ(p.at(x0, y)[0], 255);
    EXPECT_EQ(p.at(x0, y)[2], 0);
    EXPECT_EQ(p.at(x1, y)[0], 0);
    EXPECT_EQ(p.at(x1, y)[2], 255);
}

TEST_F(GlTest, BlankGlyphSetsAndOversizedGlyphs)
{
    const Font font = embeddedFont(40.0f);
    // Spaces have no drawable glyphs, so the atlas gets no slots or textures. Drawing any text
    // with it must light nothing and must not fail.
    const TextureFontRef blank = TextureFont::create(font, "   ");
    EXPECT_TRUE(blank->glyphSlots().empty());
    EXPECT_TRUE(blank->textures().empty());
    glColor4f(1, 1, 1, 1);
    blank->drawText("anything", Vec2f(10, 100));
    EXPECT_EQ(litBox(GlContext::readPixels(width(), height())), Recti(width(), height(), 0, 0));

    TextureFontFormat tiny;
    tiny.textureWidth = tiny.textureHeight = 16;
    // A 16x16 texture is too small for this font's cells, and construction throws TextureDataExc.
    EXPECT_THROW(TextureFont(font, "W", tiny), TextureDataExc);
}
