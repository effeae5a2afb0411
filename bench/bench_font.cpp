// Texture font benchmark: the atlas build of the show's glyph set from the embedded font at 146 px.
// Usage: bench_font [RUNS]. Prints name=value lines, among them atlas_ms=<median>.
#include "BenchSupport.h"

#include "app/Resources.h"
#include "gl/TextureFont.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace qv;

int main(int argc, char** argv)
{
    // atoi gives 0 for text that is not a number, so "abc" ends in the usage message and status 2
    // like a zero or negative count.
    const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
    if (runs <= 0) {
        std::fprintf(stderr, "usage: %s [RUNS]\n", argv[0]);
        return 2;
    }
    // The small window only provides the current GL context the atlas textures need.
    bench::BenchWindow window("bench_font", 64, 64);

    std::vector<double> fontTimes, atlasTimes;
    std::size_t glyphs = 0, textures = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        // Reading and opening the font is timed apart, as font_ms, so atlas_ms holds only the
        // atlas build.
        const Font font(app::loadEmbeddedResource(128, "TTF"), 146.0f);
        const auto t1 = std::chrono::steady_clock::now();
        {
            const gl::TextureFontRef textFont =
                gl::TextureFont::create(font, gl::TextureFont::defaultChars(), gl::TextureFontFormat());
            // glFinish waits for the GPU to finish the texture uploads before t2, so atlas_ms
            // includes them rather than just their queuing.
            glFinish();
            const auto t2 = std::chrono::steady_clock::now();
            // Glyph and texture counts come from the last run; the atlas is released at the end of
            // each pass, outside the timed span.
            glyphs = textFont->glyphSlots().size();
            textures = textFont->textures().size();
            fontTimes.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            atlasTimes.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
    }
    bench::printFigure("runs", runs);
    bench::printFigure("glyphs", glyphs);
    bench::printFigure("textures", textures);
    bench::printFigure("font_ms", bench::median(fontTimes));
    bench::printFigure("atlas_ms", bench::median(atlasTimes));
    return 0;
}
