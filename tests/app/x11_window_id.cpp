// The X11 window id behind an SDL window, for tests that query the X server about it.
#include <SDL.h>
#include <SDL_syswm.h>

unsigned long x11WindowId(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    return static_cast<unsigned long>(info.info.x11.window);
}
