// The GL side of RendererGl on SDL: multisample search, context creation and sharing, swap, default resize, read-back.
#include "app/AppImplSdlRendererGl.h"

#include "app/App.h"
#include "app/DefaultMatricesGl.h"
#include "app/GlContextAttributes.h"
#include "app/GlContextState.h"
#include "app/RendererGl.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qv::app {

namespace {

// Process-wide result of the multisample search, reused by every later window.
bool sMultisampleFound = false;
int32_t sMultisampleLevel = 0;

} // namespace

AppImplSdlRendererGl::~AppImplSdlRendererGl()
{
    if (mLibraryHeld && SDL_WasInit(SDL_INIT_VIDEO))
        SDL_GL_UnloadLibrary();
}

bool AppImplSdlRendererGl::multisampleFound() { return sMultisampleFound; }

int32_t AppImplSdlRendererGl::multisampleLevel() { return sMultisampleLevel; }

uint32_t AppImplSdlRendererGl::prepareWindow(App& app)
{
    mApp = &app;
    // Keeps the GL library loaded across windows that fail during the search.
    if (!mLibraryHeld && SDL_GL_LoadLibrary(nullptr) == 0)
        mLibraryHeld = true;

    int32_t& level = mRenderer.mAntiAliasLevel;
    if (level > 0 && !sMultisampleFound) {
        // Search on the window itself: its format is fixed when it is made, so each level
        // from the requested one down (at most the table's last) gets a window of its own.
        mSearchLevel = std::min(level, RendererGl::levelCount - 1);
        setGlContextAttributes(GlContextAttributes{RendererGl::samplesForLevel(mSearchLevel)});
    } else {
        mSearchLevel = -1;
        level = level > 0 ? sMultisampleLevel : 0;
        setGlContextAttributes(GlContextAttributes{RendererGl::samplesForLevel(level)});
    }
    return SDL_WINDOW_OPENGL;
}

bool AppImplSdlRendererGl::retryWindow()
{
    if (mSearchLevel > 1) {
        --mSearchLevel;
        setGlContextAttributes(GlContextAttributes{RendererGl::samplesForLevel(mSearchLevel)});
        return true;
    }
    if (mSearchLevel == 1) {
        // No multisample format: the plain one.
        mSearchLevel = -1;
        mRenderer.mAntiAliasLevel = 0;
        setGlContextAttributes();
        return true;
    }
    return false;
}

bool AppImplSdlRendererGl::initialize(App& app, SDL_Window* window)
{
    // The window and context in use change only once the new context is current, so that a
    // failure leaves the renderer on the window it had.
    mApp = &app;
    const bool sharing = mPreviousContext != nullptr;
    if (sharing) {
        SDL_GL_MakeCurrent(mPreviousWindow, mPreviousContext);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (!context)
        return false;

    if (mSearchLevel > 0) {
        // A level of the search is found only when the context has its sample count.
        GLint samples = -1;
        if (SDL_GL_MakeCurrent(window, context) == 0)
            glGetIntegerv(GL_SAMPLES, &samples);
        if (samples != RendererGl::samplesForLevel(mSearchLevel)) {
            SDL_GL_MakeCurrent(window, nullptr);
            SDL_GL_DeleteContext(context);
            return false;
        }
        sMultisampleFound = true;
        sMultisampleLevel = mSearchLevel;
        mRenderer.mAntiAliasLevel = mSearchLevel;
        mSearchLevel = -1;
    }

    GlContextState carried;
    if (sharing) {
        // Read the previous context's state while it is still current.
        SDL_GL_MakeCurrent(mPreviousWindow, mPreviousContext);
        carried = GlContextState::capture();
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        SDL_GL_DeleteContext(context);
        if (sharing)
            SDL_GL_MakeCurrent(mPreviousWindow, mPreviousContext);
        return false;
    }
    mWindow = window;
    mContext = context;
    SDL_GL_SetSwapInterval(1); // where the driver offers it
    if (sharing)
        carried.apply();
    return true;
}

void AppImplSdlRendererGl::beforeFullScreenToggle()
{
    mPreviousContext = mContext;
    mPreviousWindow = mWindow;
}

void AppImplSdlRendererGl::afterFullScreenToggle()
{
    if (mPreviousContext) {
        if (mContext && mWindow)
            SDL_GL_MakeCurrent(mWindow, mContext);
        // After a toggle whose window failed, the previous context is still the one in use.
        if (mPreviousContext != mContext)
            SDL_GL_DeleteContext(mPreviousContext);
        mPreviousContext = nullptr;
        mPreviousWindow = nullptr;
    }
}

void AppImplSdlRendererGl::releaseContext()
{
    if (mPreviousContext) {
        // Still the context in use when a full-screen toggle failed: deleted once, below.
        if (mPreviousContext != mContext)
            SDL_GL_DeleteContext(mPreviousContext);
        mPreviousContext = nullptr;
        mPreviousWindow = nullptr;
    }
    if (mContext) {
        SDL_GL_MakeCurrent(mWindow, nullptr);
        SDL_GL_DeleteContext(mContext);
        mContext = nullptr;
    }
    if (mLibraryHeld) {
        SDL_GL_UnloadLibrary();
        mLibraryHeld = false;
    }
}

void AppImplSdlRendererGl::makeCurrent()
{
    if (mContext)
        SDL_GL_MakeCurrent(mWindow, mContext);
}

void AppImplSdlRendererGl::swapBuffers()
{
    if (mContext)
        SDL_GL_SwapWindow(mWindow);
}

void AppImplSdlRendererGl::defaultResize()
{
    if (!mContext || !mApp)
        return;
    makeCurrent();
    const int32_t w = mApp->windowWidth();
    const int32_t h = mApp->windowHeight();
    if (w < 1 || h < 1) {
        glViewport(0, 0, w, h); // a minimised window: no projection can be made for it
        return;
    }
    loadDefaultMatrices(w, h);
}

Surface8u AppImplSdlRendererGl::readWindowPixels(const Recti& area)
{
    const int32_t w = area.width();
    const int32_t h = area.height();
    if (w <= 0 || h <= 0 || !mContext || !mApp)
        return Surface8u();
    Surface8u image(w, h, ChannelOrder::RGB);
    glFlush();
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(area.x1, mApp->windowHeight() - area.y2, w, h, GL_RGB, GL_UNSIGNED_BYTE, image.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    // GL rows run bottom up; the image's first row is the top of the area.
    std::vector<uint8_t> tmp(std::size_t(image.rowBytes()));
    for (int32_t i = 0; i < h / 2; ++i) {
        uint8_t* a = image.row(i);
        uint8_t* b = image.row(h - 1 - i);
        std::memcpy(tmp.data(), a, tmp.size());
        std::memcpy(a, b, tmp.size());
        std::memcpy(b, tmp.data(), tmp.size());
    }
    return image;
}

} // namespace qv::app
