// The GL side of RendererGl on SDL: multisample search, context creation and sharing, swap, default resize, read-back.
#pragma once

#include "core/Rect.h"
#include "core/Surface.h"

#include <cstdint>

struct SDL_Window;

namespace qv::app {

class App;
class RendererGl;

// Owns the SDL GL context of one RendererGl.
class AppImplSdlRendererGl {
public:
    explicit AppImplSdlRendererGl(RendererGl& renderer) : mRenderer(renderer) {}
    // Deletes nothing on the GL side: the context is released by releaseContext().
    ~AppImplSdlRendererGl();
    AppImplSdlRendererGl(const AppImplSdlRendererGl&) = delete;
    AppImplSdlRendererGl& operator=(const AppImplSdlRendererGl&) = delete;

    // Sets the GL attributes of the next window: the found multisample level, the next level
    // of the search, or none.
    uint32_t prepareWindow(App& app);
    // After a window or its context failed: sets up the next level of the search; false when
    // nothing is left to try.
    bool retryWindow();
    // Creates the context on the window (sharing with the previous one across a toggle) and makes it current.
    bool initialize(App& app, SDL_Window* window);
    // Keeps the current context as the previous one.
    void beforeFullScreenToggle();
    // Deletes the previous context.
    void afterFullScreenToggle();
    // Makes no context current and deletes the context.
    void releaseContext();
    // Viewport and default projection for the app's window size.
    void defaultResize();
    void swapBuffers();
    void makeCurrent();
    // Reads an area (window pixels, y down) as RGB rows, top row first.
    Surface8u readWindowPixels(const Recti& area);
    void* context() const { return mContext; }

    // Process-wide search result.
    static bool multisampleFound();
    static int32_t multisampleLevel();

private:
    RendererGl& mRenderer;
    App* mApp = nullptr;
    SDL_Window* mWindow = nullptr;
    void* mContext = nullptr;
    void* mPreviousContext = nullptr;
    SDL_Window* mPreviousWindow = nullptr;
    bool mLibraryHeld = false;
    int32_t mSearchLevel = -1; // level being tried by the multisample search; -1 when not searching
};

} // namespace qv::app
