// Starting SDL's video layer on a real window system, with a clear error when there is none.
#include "app/AppImplSdl.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

namespace qv::app::platform {

namespace {

// Drivers that draw nowhere a person can see.
bool isHeadless(const char* driver)
{
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "evdev") == 0);
}

bool isSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

// The drivers worth probing, in SDL's order, as a list for SDL_VIDEODRIVER: X11 only with
// DISPLAY set, Wayland only with a compositor to look for (probing it without one prints its
// own complaint), no headless driver. Drivers on a device of their own (KMS/DRM) check for
// it quietly and stay in the list.
std::string probedDrivers()
{
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (!name || isHeadless(name))
            continue;
        if (std::strcmp(name, "x11") == 0 && !isSet("DISPLAY"))
            continue;
        if (std::strcmp(name, "wayland") == 0 && !isSet("WAYLAND_DISPLAY") && !isSet("WAYLAND_SOCKET") &&
            !isSet("XDG_RUNTIME_DIR"))
            continue;
        if (!list.empty())
            list += ',';
        list += name;
    }
    return list;
}

const char* const kNoWindowSystem = "no window system could be reached (is DISPLAY or WAYLAND_DISPLAY set?)";

} // namespace

bool startVideo(std::string& error)
{
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER); // the environment variable counts too
    const bool driverAsked = asked && *asked;
    const std::string drivers = driverAsked ? std::string() : probedDrivers();
    if (!driverAsked && drivers.empty()) {
        error = kNoWindowSystem;
        return false;
    }
    constexpr int attempts = 5;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            SDL_Delay(Uint32(50 * attempt)); // a busy X server may refuse a connection now and then
        if (!driverAsked)
            SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
        const int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
        if (!driverAsked)
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (started != 0) {
            error = driverAsked ? SDL_GetError() : kNoWindowSystem;
            continue;
        }
        if (std::strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0)
            reportLostX11Connection();
        return true;
    }
    return false;
}

} // namespace qv::app::platform
