// Full-screen windows on X servers without a window manager: the X window is made to cover SDL's area.
#include "app/AppImplSdl.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

namespace qv::app::platform {

void fitFullScreenWindow(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    ::Display* display = info.info.x11.display;
    const Window xwindow = info.info.x11.window;
    XSync(display, False);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, xwindow, &attributes))
        return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_Rect bounds{0, 0, w, h};
    const int displayIndex = SDL_GetWindowDisplayIndex(window);
    if (displayIndex >= 0)
        SDL_GetDisplayBounds(displayIndex, &bounds);
    if (attributes.width == w && attributes.height == h && attributes.x == bounds.x && attributes.y == bounds.y)
        return; // a window manager (or the server) already did it
    XMoveResizeWindow(display, xwindow, bounds.x, bounds.y, unsigned(w), unsigned(h));
    XSync(display, False);
#else
    (void)window;
#endif
}

} // namespace qv::app::platform
