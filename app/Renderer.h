// The renderer interface between the window layer and a drawing back end.
#pragma once

#include "core/Rect.h"
#include "core/Surface.h"

#include <cstdint>

struct SDL_Window;

namespace qv::app {

class App;

// Gives the window its drawing context and brackets every paint.
class Renderer {
public:
    virtual ~Renderer() = default;

    // Settles what the next window must be created with (e.g. GL attributes, after any
    // multisample search); returns the extra SDL window flags it needs.
    virtual uint32_t prepareWindow(App& app) = 0;
    // Gives the new window its context and leaves it current; false when that failed.
    virtual bool attachToWindow(App& app, SDL_Window* window) = 0;
    // After the window or attachToWindow failed: prepares another attempt with other
    // attributes (the next step of a format search); false when nothing is left to try.
    virtual bool retryWindow() { return false; }
    // Called before the window is replaced for a full-screen toggle.
    virtual void beforeFullScreenToggle() {}
    // Called after the new window of a full-screen toggle has been attached.
    virtual void afterFullScreenToggle() {}
    // Releases the context: none is current afterwards.
    virtual void releaseContext() {}
    // The window the renderer is attached to.
    virtual SDL_Window* nativeWindow() const = 0;
    // Reads an area of the window (window pixels, y down) into an RGB image, top row first.
    virtual Surface8u readWindowPixels(const Recti& area) = 0;
    // Makes the context current before the application draws.
    virtual void beginFrame() {}
    // Presents the frame (buffer swap).
    virtual void endFrame() {}
    // Sets the viewport and default projection for the window's current size.
    virtual void applyDefaultResize() {}
};

} // namespace qv::app
