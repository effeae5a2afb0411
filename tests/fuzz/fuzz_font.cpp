// Fuzz target: a font from arbitrary bytes: parse, metrics, shaping and every glyph's bitmap.
#include "FuzzSupport.h"

#include "core/DataSource.h"
#include "gl/Font.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qv;

namespace {

// A text with ligatures, accents, a space and a character the font may not have.
const char kText[] = "fi fl Hello, World! \xC3\xA9\xC3\xA0 \xE2\x82\xAC";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const float pixels = float(input.ConsumeIntegralInRange<int>(1, 96));
    const DataSourceRef source = qvfuzz::remainingBytesAsSource(input);
    if (!source)
        return 0;
    try {
        const Font font(source, pixels);
        font.ascent();
        font.descent();
        const std::vector<ShapedGlyph> shaped = font.shapeGlyphs(kText);
        GlyphBitmap bitmap;
        for (const ShapedGlyph& g : shaped) {
            try {
                const Rectf box = font.glyphBoundingBox(g.index);
                (void)box;
            } catch (const FontGlyphFailureExc&) {
            }
            if (font.glyphBitmap(g.index, &bitmap)) {
                if (bitmap.rowBytes < bitmap.blackBoxX || bitmap.rowBytes % 4 != 0
                    || bitmap.levels.size() != std::size_t(bitmap.rowBytes) * std::size_t(bitmap.blackBoxY))
                    std::abort();
                // Coverage comes in 65 levels: checked on the first, middle and last rows (every
                // level of a bitmap up to 4096 pixels square would cost the run seconds).
                for (int32_t row : {0, bitmap.blackBoxY / 2, bitmap.blackBoxY - 1})
                    for (int32_t x = 0; x < bitmap.blackBoxX; ++x)
                        if (bitmap.levels[std::size_t(row) * std::size_t(bitmap.rowBytes) + std::size_t(x)] > 64)
                            std::abort();
            }
        }
        // The family can be found again by its name.
        Font(font.name(), 12.0f);
    } catch (const FontInvalidNameExc&) {
    }
    return 0;
}
