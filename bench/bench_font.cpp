// Texture font benchmark: the atlas build of the show's glyph set from the embedded font at 146 px.
// Usage: bench_font [RUNS]. Prints name=value lines, among them atlas_ms=<median>.
#include "app/Resources.h"
#include "gl/TextureFont.h"

#include <epoxy/gl.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace qv;

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
    if (runs <= 0) {
        std::fprintf(stderr, "usage: %s [RUNS]\n", argv[0]);
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_Window* window = SDL_CreateWindow("bench_font", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "GL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_MakeCurrent(window, context);

    std::vector<double> fontTimes, atlasTimes;
    std::size_t glyphs = 0, textures = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const Font font(app::loadEmbeddedResource(128, "TTF"), 146.0f);
        const auto t1 = std::chrono::steady_clock::now();
        {
            const gl::TextureFontRef textFont =
                gl::TextureFont::create(font, gl::TextureFont::defaultChars(), gl::TextureFontFormat());
            glFinish();
            const auto t2 = std::chrono::steady_clock::now();
            glyphs = textFont->glyphSlots().size();
            textures = textFont->textures().size();
            fontTimes.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            atlasTimes.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
        }
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();

    std::sort(fontTimes.begin(), fontTimes.end());
    std::sort(atlasTimes.begin(), atlasTimes.end());
    std::printf("runs=%d\nglyphs=%zu\ntextures=%zu\n", runs, glyphs, textures);
    std::printf("font_ms=%.3f\n", fontTimes[fontTimes.size() / 2]);
    std::printf("atlas_ms=%.3f\n", atlasTimes[atlasTimes.size() / 2]);
    return 0;
}
