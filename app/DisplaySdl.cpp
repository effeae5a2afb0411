// Display enumeration through SDL, once per process.
#include "app/Display.h"

#include "app/AppImplSdl.h"

#include <SDL.h>

#include <utility>

namespace qv::app {

// Moves to index 0 the first later display whose bounds contain the pixel (0,0), with x2 and y2
// exclusive: bounds (-1920,0,0,1080) miss it since x2 is 0. If no later display matches, the order
// is unchanged.
void putMainDisplayFirst(std::vector<DisplayRef>& displays)
{
    for (std::size_t i = 1; i < displays.size(); ++i) {
        const Recti& b = displays[i]->bounds();
        if (b.x1 <= 0 && 0 < b.x2 && b.y1 <= 0 && 0 < b.y2) {
            std::swap(displays[0], displays[i]);
            return;
        }
    }
}

const std::vector<DisplayRef>& Display::displays()
{
    // A function-local static, so the lambda runs once, on the first call, and the list is never
    // refreshed. A failed start caches an empty list for the process.
    static const std::vector<DisplayRef> list = [] {
        std::vector<DisplayRef> found;
        // Video is started here only if it was not already running, and it is shut down again
        // afterwards.
        const bool started = SDL_WasInit(SDL_INIT_VIDEO) == 0;
        std::string error;
        if (started && !platform::startVideo(error))
            return found;
        const int count = SDL_GetNumVideoDisplays();
        for (int i = 0; i < count; ++i) {
            SDL_Rect r{};
            // Displays whose bounds cannot be read are skipped, so a Display's SDL index can
            // differ from its place in the list.
            if (SDL_GetDisplayBounds(i, &r) != 0)
                continue;
            SDL_DisplayMode mode{};
            // Falls back to 32 when the desktop mode is unavailable or reports 0 bits.
            int bits = 32;
            if (SDL_GetDesktopDisplayMode(i, &mode) == 0 && SDL_BITSPERPIXEL(mode.format) > 0)
                bits = int(SDL_BITSPERPIXEL(mode.format));
            // SDL's x, y, w, h becomes corners with exclusive ends: {100,0,800,600} gives
            // (100,0,900,600).
            found.push_back(std::make_shared<Display>(Recti(r.x, r.y, r.x + r.w, r.y + r.h), bits, i));
        }
        putMainDisplayFirst(found);
        if (started)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return found;
    }();
    return list;
}

DisplayRef Display::mainDisplay()
{
    const auto& list = displays();
    return list.empty() ? nullptr : list.front();
}

} // namespace qv::app
