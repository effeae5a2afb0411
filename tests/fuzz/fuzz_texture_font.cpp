// Fuzz target: a texture font from arbitrary font bytes on a real GL context (SDL's offscreen
// driver): atlas build, upload and drawing of a text.
#include "core/Buffer.h"
#include "core/DataSource.h"
#include "gl/Font.h"
#include "gl/Texture.h"
#include "gl/TextureFont.h"
#include "tests/gl/GlContext.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qv;

namespace {

qv::test::GlContext* context = nullptr; // lives for the whole run

// Glyph sets to build the atlas for: the show's own, a few letters, ligatures, only a space
// (no glyph with pixels) and malformed UTF-8.
const char* const kGlyphSets[] = {nullptr, "AB BA", "fi fl ffi", " ", "bad \xC3(", "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    context = new qv::test::GlContext(128, 64);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const float pixels = float(input.ConsumeIntegralInRange<int>(1, 64));
    const int32_t atlasSide = 32 << input.ConsumeIntegralInRange<int>(0, 3); // 32 to 256
    const bool mipmapping = input.ConsumeBool();
    const std::size_t set = input.ConsumeIntegralInRange<std::size_t>(0, std::size(kGlyphSets) - 1);
    const std::vector<uint8_t> rest = input.ConsumeRemainingBytes<uint8_t>();
    if (rest.empty())
        return 0;
    void* block = std::malloc(rest.size());
    std::memcpy(block, rest.data(), rest.size());
    const Buffer bytes = BufferRecord::adopt(block, uint32_t(rest.size()));
    try {
        const Font font(makeBufferDataSource(bytes), pixels);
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
