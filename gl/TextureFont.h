// Texture fonts: a glyph atlas built once from a Font, drawn as textured quads, one draw per atlas texture.
#pragma once

#include "core/Rect.h"
#include "core/Vector.h"
#include "gl/Font.h"
#include "gl/Texture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qv {
namespace gl {

// An 8-bit RGBA colour, one per drawn glyph.
struct ColorA8u {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr ColorA8u() = default;
    constexpr ColorA8u(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
};

// Creation options of a texture font.
struct TextureFontFormat {
    int32_t textureWidth = 1024;
    int32_t textureHeight = 1024;
    bool premultiplied = false;
    bool mipmapping = false;

    TextureFontFormat& setTextureSize(int32_t w, int32_t h) { textureWidth = w; textureHeight = h; return *this; }
    TextureFontFormat& setPremultiplied(bool on = true) { premultiplied = on; return *this; }
    TextureFontFormat& enableMipmapping(bool on = true) { mipmapping = on; return *this; }
};

// How a text is drawn.
struct TextDrawOptions {
    bool clipX = true;        // carried for callers; drawing does not clip
    bool clipY = true;        // carried for callers; drawing does not clip
    bool snapToPixels = true; // baseline and every glyph's upper-left corner on whole pixels
    bool useLigatures = false;
    float scale = 1.0f;       // applied to glyph sizes, positions and offsets

    TextDrawOptions& setClipX(bool on) { clipX = on; return *this; }
    TextDrawOptions& setClipY(bool on) { clipY = on; return *this; }
    TextDrawOptions& setSnapToPixels(bool on) { snapToPixels = on; return *this; }
    TextDrawOptions& setUseLigatures(bool on) { useLigatures = on; return *this; }
    TextDrawOptions& setScale(float s) { scale = s; return *this; }
};

// Where one packed glyph lives.
struct GlyphSlot {
    uint32_t textureIndex = 0;
    Recti cell;         // the glyph's pixels in its texture (black box size)
    Vec2f originOffset; // (glyph origin x, cell height - glyph origin y)
};

// A text on one line with the font that lays it out.
struct TextLayout {
    // An empty line in the default font.
    TextLayout() : font(Font::defaultFont()) {}
    // A line in the given font.
    TextLayout(std::string text_, Font font_, bool useLigatures_ = false)
        : text(std::move(text_)), font(std::move(font_)), useLigatures(useLigatures_) {}

    std::string text;
    Font font;
    bool useLigatures = false;
};

// A glyph and its pen position relative to the start of the line.
using PlacedGlyph = std::pair<uint16_t, Vec2f>;

class TextureFont;
using TextureFontRef = std::shared_ptr<TextureFont>;

class TextureFont {
public:
    // The glyph set the show uses: letters, digits, punctuation and a few ligatures and accents.
    static std::string defaultChars();
    // A shared texture font (see the constructor).
    static TextureFontRef create(const Font& font, const std::string& glyphSet = defaultChars(),
                                 const TextureFontFormat& format = TextureFontFormat());
    // Packs every glyph the glyph set shapes to into a grid of equal cells on one or more textures.
    // Throws TextureDataExc when the largest glyph does not fit an atlas texture.
    TextureFont(const Font& font, const std::string& glyphSet, const TextureFontFormat& format);

    // Lays the text out on one line with this font and draws it from the baseline.
    void drawText(const std::string& utf8, const Vec2f& baseline, const TextDrawOptions& options = TextDrawOptions());
    // Draws measured glyphs from the baseline; colours, when given, hold one colour per glyph.
    void drawGlyphRun(const std::vector<PlacedGlyph>& glyphs, const Vec2f& baseline,
                      const TextDrawOptions& options = TextDrawOptions(),
                      const std::vector<ColorA8u>& colors = std::vector<ColorA8u>()) const;
    // The glyphs of the layout with their pen positions (x grows by each integer advance, y is 0).
    std::vector<PlacedGlyph> measureGlyphRun(const TextLayout& layout) const;

    const Font& font() const { return mFont; }
    const TextureFontFormat& format() const { return mFormat; }
    const std::vector<Texture>& textures() const { return mTextures; }
    const std::unordered_map<uint16_t, GlyphSlot>& glyphSlots() const { return mGlyphMap; }
    // Width and height of one cell: the largest glyph's black box.
    Vec2i cellSize() const { return mCellSize; }

private:
    void finishTexture(const Channel8u& grey);

    std::unordered_map<uint16_t, GlyphSlot> mGlyphMap;
    std::vector<Texture> mTextures;
    Font mFont;
    TextureFontFormat mFormat;
    Vec2i mCellSize;
};

} // namespace gl
} // namespace qv
