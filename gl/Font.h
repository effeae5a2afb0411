// Fonts by family name (fontconfig) or from TrueType bytes (FreeType), shaped with HarfBuzz.
#pragma once

#include "core/DataSource.h"
#include "core/Exception.h"
#include "core/Rect.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace qv {

// A font could not be made (unreadable data, no family, no usable face).
class FontInvalidNameExc : public MessageException<2048> {
public:
    FontInvalidNameExc() = default;
    explicit FontInvalidNameExc(const char* message) { setMessage(message); }
};

// The metrics or the bitmap of a glyph are unavailable.
class FontGlyphFailureExc : public Exception {
public:
    const char* what() const noexcept override { return "Font glyph failure"; }
};

// A glyph's black box and coverage. Coverage comes in 65 levels, 0 (empty) to 64 (full).
struct GlyphBitmap {
    int32_t originX = 0;   // left edge of the black box, from the pen position
    int32_t originY = 0;   // top edge of the black box, up from the baseline
    int32_t blackBoxX = 0; // width in pixels
    int32_t blackBoxY = 0; // height in pixels
    int32_t rowBytes = 0;  // bytes per row, a multiple of 4
    std::vector<uint8_t> levels; // blackBoxY rows of rowBytes bytes, top row first
};

// One glyph of a shaped text and the whole pixels the pen moves after it.
struct ShapedGlyph {
    uint16_t index = 0;
    int32_t advance = 0;
};

// A shared handle to a font face at one pixel size.
class Font {
public:
    // A null handle.
    Font() = default;
    // The installed font fontconfig matches for the family (an embedded font of that family first);
    // the em size is size * 72 / 96 pixels, truncated. name() is the family actually found.
    Font(const std::string& name, float size);
    // A font over TrueType bytes, read in place; the em size is size pixels. The font's family is
    // then also found by name. Throws FontInvalidNameExc when the bytes are not a usable font.
    Font(const DataSourceRef& source, float size);

    explicit operator bool() const { return bool(mObj); }
    bool operator==(const Font& o) const { return mObj == o.mObj; }
    bool operator!=(const Font& o) const { return mObj != o.mObj; }

    // UTF-8 family name.
    const std::string& name() const;
    // The size asked for.
    float size() const;
    // Whole pixels from the baseline up to the top of the font's tallest glyphs.
    float ascent() const;
    // Whole pixels from the baseline down to the bottom of the font's lowest glyphs.
    float descent() const;
    // (originX, originY, originX + blackBoxX, originY + blackBoxY); throws FontGlyphFailureExc.
    Rectf glyphBoundingBox(uint16_t glyph) const;
    // Glyphs wider or taller than this many pixels are not rendered.
    static constexpr uint32_t kMaxGlyphPixels = 4096;
    // The glyph's coverage; false when the glyph has no pixels (a space), is larger than
    // kMaxGlyphPixels on a side, or cannot be rendered.
    bool glyphBitmap(uint16_t glyph, GlyphBitmap* out) const;
    // The set of glyphs the text shapes to (ligatures on). Malformed UTF-8 throws std::runtime_error.
    std::set<uint16_t> glyphIndices(const std::string& utf8) const;
    // The text shaped on one line (ligatures on), in visual order, with integer advances.
    std::vector<ShapedGlyph> shapeGlyphs(const std::string& utf8) const;

    // The process's default font, "Arial" at size 12, made on first request.
    static Font defaultFont();

private:
    struct Obj;
    std::shared_ptr<Obj> mObj;
};

} // namespace qv
