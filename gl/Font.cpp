// Font faces through FreeType, family lookup through fontconfig and shaping through HarfBuzz.
#include "gl/Font.h"

#include "core/Utf.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

namespace qv {

namespace {

// A font added from bytes: found again by its family name for the rest of the process.
struct MemoryFont {
    std::string family;
    Buffer bytes;
};

// Process-wide font state: the FreeType library, the added memory fonts and the default font.
struct FontManager {
    FT_Library library = nullptr;
    std::vector<MemoryFont> memoryFonts;
    Font defaultFont;
};

FontManager& fontManager()
{
    static FontManager* manager = nullptr; // made on first use, lives until process exit
    if (!manager) {
        auto* made = new FontManager;
        if (FT_Init_FreeType(&made->library) != 0) {
            delete made;
            throw FontInvalidNameExc("FreeType could not be initialised");
        }
        manager = made;
    }
    return *manager;
}

} // namespace

struct Font::Obj {
    std::string name;
    float size = 0.0f;
    Buffer bytes; // the TrueType bytes the face reads in place (memory fonts only)
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr;

    Obj() = default;
    Obj(const Obj&) = delete;
    Obj& operator=(const Obj&) = delete;
    ~Obj()
    {
        if (shaper)
            hb_font_destroy(shaper);
        if (face)
            FT_Done_Face(face);
    }

    // Sets the em size in pixels (26.6 fixed point) and prepares the shaper.
    void finishSetup(FT_F26Dot6 emPixels)
    {
        if (emPixels < 64)
            emPixels = 64;
        if (FT_Set_Char_Size(face, 0, emPixels, 72, 72) != 0)
            throw FontInvalidNameExc("The font has no usable size");
        shaper = hb_ft_font_create_referenced(face);
        hb_ft_font_set_load_flags(shaper, FT_LOAD_DEFAULT);
    }
};

Font::Font(const std::string& name, float size) : mObj(std::make_shared<Obj>())
{
    FontManager& manager = fontManager();
    mObj->size = size;
    mObj->name = name;

    // An added memory font of that family comes first, as an installed font would.
    for (const MemoryFont& added : manager.memoryFonts) {
        if (strcasecmp(added.family.c_str(), name.c_str()) == 0) {
            mObj->bytes = added.bytes;
            mObj->name = added.family;
            if (FT_New_Memory_Face(manager.library, added.bytes->data(), FT_Long(added.bytes->dataSize()), 0,
                                   &mObj->face) != 0)
                throw FontInvalidNameExc("The font data cannot be read");
            break;
        }
    }

    if (!mObj->face) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match)
            throw FontInvalidNameExc("No installed font matches the family name");
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        int index = 0;
        const bool haveFile = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file;
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch && family)
            mObj->name = reinterpret_cast<const char*>(family);
        const int error = haveFile ? FT_New_Face(manager.library, reinterpret_cast<const char*>(file), index,
                                                 &mObj->face)
                                   : 1;
        FcPatternDestroy(match);
        if (error != 0)
            throw FontInvalidNameExc("The matched font file cannot be read");
    }
    // The family-name font is sized in points at 96 per inch: the em is size * 72 / 96 whole pixels.
    const long emPixels = long(size * 72.0f / 96.0f);
    mObj->finishSetup(FT_F26Dot6(emPixels) * 64);
}

Font::Font(const DataSourceRef& source, float size) : mObj(std::make_shared<Obj>())
{
    FontManager& manager = fontManager();
    mObj->size = size;
    Buffer bytes = source ? source->buffer() : Buffer();
    if (!bytes || !bytes->data() || bytes->dataSize() == 0)
        throw FontInvalidNameExc("The font data is empty");
    mObj->bytes = bytes;
    if (FT_New_Memory_Face(manager.library, bytes->data(), FT_Long(bytes->dataSize()), 0, &mObj->face) != 0)
        throw FontInvalidNameExc("The data is not a font");
    if (!mObj->face->family_name || !*mObj->face->family_name || !FT_IS_SCALABLE(mObj->face))
        throw FontInvalidNameExc("The font has no scalable family");
    mObj->name = mObj->face->family_name;
    // The em is size pixels.
    mObj->finishSetup(FT_F26Dot6(std::lround(double(size) * 64.0)));

    // Lookups by name take the first font of a family, so only the first is kept: fonts made
    // again and again from fresh bytes of one family hold no more memory.
    const bool known = std::any_of(manager.memoryFonts.begin(), manager.memoryFonts.end(), [&](const MemoryFont& f) {
        return f.bytes->data() == bytes->data() || strcasecmp(f.family.c_str(), mObj->name.c_str()) == 0;
    });
    if (!known)
        manager.memoryFonts.push_back(MemoryFont{mObj->name, bytes});
}

const std::string& Font::name() const { return mObj->name; }
float Font::size() const { return mObj->size; }

float Font::ascent() const
{
    return float(mObj->face->size->metrics.ascender >> 6);
}

float Font::descent() const
{
    return float(-(mObj->face->size->metrics.descender >> 6));
}

Rectf Font::glyphBoundingBox(uint16_t glyph) const
{
    FT_Face face = mObj->face;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0)
        throw FontGlyphFailureExc();
    // The loader presets the bitmap's placement and size for outline glyphs without rendering them.
    const FT_GlyphSlot slot = face->glyph;
    const float x = float(slot->bitmap_left), y = float(slot->bitmap_top);
    return Rectf(x, y, x + float(slot->bitmap.width), y + float(slot->bitmap.rows));
}

bool Font::glyphBitmap(uint16_t glyph, GlyphBitmap* out) const
{
    FT_Face face = mObj->face;
    // Measured before it is rendered: a font's data can make a glyph of any size.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0)
        return false;
    const FT_GlyphSlot slot = face->glyph;
    if (slot->bitmap.width > kMaxGlyphPixels || slot->bitmap.rows > kMaxGlyphPixels)
        return false;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return false;
    out->originX = slot->bitmap_left;
    out->originY = slot->bitmap_top;
    out->blackBoxX = int32_t(bitmap.width);
    out->blackBoxY = int32_t(bitmap.rows);
    out->rowBytes = (out->blackBoxX + 3) & ~3;
    out->levels.assign(std::size_t(out->rowBytes) * std::size_t(out->blackBoxY), 0);
    const int grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
    for (int32_t y = 0; y < out->blackBoxY; ++y) {
        const unsigned char* src = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        uint8_t* dst = out->levels.data() + std::size_t(y) * std::size_t(out->rowBytes);
        for (int32_t x = 0; x < out->blackBoxX; ++x)
            dst[x] = uint8_t((unsigned(src[x]) * 64u + unsigned(grays) / 2u) / unsigned(grays));
    }
    return true;
}

std::vector<ShapedGlyph> Font::shapeGlyphs(const std::string& utf8) const
{
    std::vector<ShapedGlyph> glyphs;
    if (utf8.empty())
        return glyphs;
    toUtf16(utf8); // malformed text fails here, as everywhere text is converted
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, utf8.data(), int(utf8.size()), 0, int(utf8.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_feature_t features[2];
    hb_feature_from_string("liga", -1, &features[0]);
    hb_feature_from_string("clig", -1, &features[1]);
    hb_shape(mObj->shaper, buffer, features, 2);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    glyphs.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph g;
        g.index = uint16_t(infos[i].codepoint);
        g.advance = int32_t((positions[i].x_advance + 32) >> 6);
        glyphs.push_back(g);
    }
    hb_buffer_destroy(buffer);
    return glyphs;
}

std::set<uint16_t> Font::glyphIndices(const std::string& utf8) const
{
    std::set<uint16_t> indices;
    for (const ShapedGlyph& g : shapeGlyphs(utf8))
        indices.insert(g.index);
    return indices;
}

Font Font::defaultFont()
{
    FontManager& manager = fontManager();
    if (!manager.defaultFont)
        manager.defaultFont = Font("Arial", 12.0f);
    return manager.defaultFont;
}

} // namespace qv
