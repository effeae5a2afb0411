// A lost connection to the X server: one line on stderr and exit status 1, from any connection.
#include "app/AppImplSdl.h"

#include "core/Log.h"

#include <SDL.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

#include <cstdlib>
#include <string>

namespace qv::app::platform {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// Xlib's own handler says the same in one or two lines depending on how the loss showed.
int onLostX11Connection(::Display* display)
{
    log::error(std::string("lost the connection to the X server ") + (display ? DisplayString(display) : ""));
    std::exit(1); // Xlib must not be used again; exit's clean-up still runs (the sound halts)
}

} // namespace
#endif

void reportLostX11Connection()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    XSetIOErrorHandler(onLostX11Connection);
#endif
}

} // namespace qv::app::platform
