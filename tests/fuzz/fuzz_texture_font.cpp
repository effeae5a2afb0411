// Fuzz target: a texture font from arbitrary font bytes on a real GL context (SDL's offscreen
// driver): atlas build, upload and drawing of a text.
#include "FuzzSupport.h"

#include "core/DataSource.h"
#include "gl/Font.h"
#include "gl/Texture.h"
#include "gl/TextureFont.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qv;

namespace {

// Glyph sets to build the atlas for: the show's own, a few letters, ligatures, only a space
// (no glyph with pixels) and malformed UTF-8.
const char* const kGlyphSets[] = {nullptr, "AB BA", "fi fl ffi", " ", "bad \xC3(", "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qvfuzz::openOffscreenContext(128, 64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const float pixels = float(input.ConsumeIntegralInRange<int>(1, 64));
    const int32_t atlasSide = 32 << input.ConsumeIntegralInRange<int>(0, 3); // 32 to 256
    const bool mipmapping = input.ConsumeBool();
    const std::size_t set = input.ConsumeIntegralInRange<std::size_t>(0, std::size(kGlyphSets) - 1);
    const DataSourceRef source = qvfuzz::remainingBytesAsSource(input);
    if (!source)
        return 0;
    try {
        const Font font(source, pixels);
        gl::TextureFontFormat format;
        format.setTextureSize(atlasSide, atlasSide).enableMipmapping(mipmapping);
        const std::string glyphs = kGlyphSets[set] ? kGlyphSets[set] : gl::TextureFont::defaultChars();
        auto textureFont = gl::TextureFont::create(font, glyphs, format);
        for (const auto& slot : textureFont->glyphSlots()) {
            const Recti& cell = slot.second.cell;
            if (slot.second.textureIndex >= textureFont->textures().size() || cell.x1 < 0 || cell.y1 < 0
                || cell.x2 > atlasSide || cell.y2 > atlasSide || cell.x2 < cell.x1 || cell.y2 < cell.y1)
                std::abort(); // every glyph lies inside its atlas texture
        }
        textureFont->drawText(glyphs, Vec2f(4.0f, 40.0f));
        textureFont->drawText("fi Hello", Vec2f(0.0f, 20.0f), gl::TextDrawOptions().setScale(0.5f));
    } catch (const FontInvalidNameExc&) {
    } catch (const gl::TextureDataExc&) {
        // the largest glyph does not fit the atlas: refused by name
    } catch (const std::runtime_error&) {
        // malformed UTF-8 in the glyph set
    }
    return 0;
}
