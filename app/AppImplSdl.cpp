// The platform object's base on SDL and the shared platform routines: cursor counter, executable folder, displays.
#include "app/AppImplSdl.h"

#include "app/AppBasic.h"

#include <SDL.h>

#include <cstdlib>

namespace qv::app {

AppImplSdl::AppImplSdl(AppBasic& app) : mApp(app)
{
    std::string error;
    // SDL's reason becomes the exception's detail, and the destructor does not run because
    // construction failed.
    if (!platform::startVideo(error))
        throw WindowExc("Could not start the window system", error.c_str());
    // Applies hides or shows requested before video started.
    platform::applyCursorCounter();
}

AppImplSdl::~AppImplSdl()
{
    // Pairs with the successful startVideo.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Vec2i AppImplSdl::mousePosition() const
{
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    // Global pointer position minus the recorded client-area position.
    return {x - mWindowPosition.x, y - mWindowPosition.y};
}

namespace platform {

namespace {
int32_t sCursorCounter = 0;
}

void adjustCursorCounter(int32_t delta)
{
    sCursorCounter += delta;
    applyCursorCounter();
}

int32_t cursorCounter() { return sCursorCounter; }

void applyCursorCounter()
{
    // Before video starts only the counter changes; the constructor applies it later.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(sCursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

std::string executableFolder()
{
    std::string folder;
    if (char* base = SDL_GetBasePath()) {
        folder = base;
        SDL_free(base);
    }
    // Falls back to "./" when SDL gives no path.
    if (folder.empty())
        folder = "./";
    return folder;
}

} // namespace platform

} // namespace qv::app
