// Starting SDL's video layer on a real window system, with a clear error when there is none.
#include "app/AppImplSdl.h"

#include <SDL.h>

#include <cstring>

namespace qv::app::platform {

namespace {

// Drivers that draw nowhere a person can see.
bool isHeadless(const char* driver)
{
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "evdev") == 0);
}

} // namespace

bool startVideo(std::string& error)
{
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER); // the environment variable counts too
    const bool headlessAsked = asked && *asked;
    constexpr int attempts = 5;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            SDL_Delay(Uint32(50 * attempt)); // a busy X server may refuse a connection now and then
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            continue;
        }
        if (headlessAsked || !isHeadless(SDL_GetCurrentVideoDriver()))
            return true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = "no window system could be reached (is DISPLAY or WAYLAND_DISPLAY set?)";
    }
    return false;
}

} // namespace qv::app::platform
