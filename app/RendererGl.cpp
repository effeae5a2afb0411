// RendererGl: the anti-alias level table and the forwarding to its GL side.
#include "app/RendererGl.h"

#include "app/AppImplSdlRendererGl.h"

namespace qv::app {

// Negative levels are clamped to 0 (no multisampling); levels above the table are kept as given.
RendererGl::RendererGl(int32_t antiAliasLevel) : mAntiAliasLevel(antiAliasLevel < 0 ? 0 : antiAliasLevel) {}

RendererGl::~RendererGl() = default;

int32_t RendererGl::samplesForLevel(int32_t level)
{
    static const int32_t samples[levelCount] = {0, 2, 4, 6, 8, 16, 32};
    // Out-of-range levels give 0 samples rather than reading past the table: level 5 gives 16,
    // while level 7 or -1 gives 0.
    return level >= 0 && level < levelCount ? samples[level] : 0;
}

uint32_t RendererGl::prepareWindow(App& app)
{
    mApp = &app;
    // Whichever of prepareWindow or attachToWindow runs first creates the GL side, and the same
    // object then serves retryWindow, the toggles and drawing.
    if (!mGlSide)
        mGlSide = std::make_unique<AppImplSdlRendererGl>(*this);
    return mGlSide->prepareWindow(app);
}

bool RendererGl::attachToWindow(App& app, SDL_Window* window)
{
    mApp = &app;
    if (!mGlSide)
        mGlSide = std::make_unique<AppImplSdlRendererGl>(*this);
    if (!mGlSide->initialize(app, window))
        return false;
    // The window is recorded only on success, so after a failed attach nativeWindow still returns
    // the previous window, or null.
    mWindow = window;
    return true;
}

bool RendererGl::retryWindow()
{
    // With no GL side yet there is nothing to retry.
    return mGlSide && mGlSide->retryWindow();
}

void RendererGl::beforeFullScreenToggle()
{
    if (mGlSide)
        mGlSide->beforeFullScreenToggle();
}

void RendererGl::afterFullScreenToggle()
{
    if (mGlSide)
        mGlSide->afterFullScreenToggle();
}

void RendererGl::releaseContext()
{
    if (mGlSide)
        mGlSide->releaseContext();
}

Surface8u RendererGl::readWindowPixels(const Recti& area)
{
    // An empty surface is returned when nothing is attached.
    return mGlSide ? mGlSide->readWindowPixels(area) : Surface8u();
}

void RendererGl::beginFrame()
{
    if (mGlSide)
        mGlSide->makeCurrent();
}

void RendererGl::endFrame()
{
    if (mGlSide)
        mGlSide->swapBuffers();
}

void RendererGl::applyDefaultResize()
{
    if (mGlSide)
        mGlSide->defaultResize();
}

void* RendererGl::context() const { return mGlSide ? mGlSide->context() : nullptr; }

// These two static calls forward to the GL side's process-wide search result and need no instance.
bool RendererGl::multisampleFound() { return AppImplSdlRendererGl::multisampleFound(); }

int32_t RendererGl::multisampleLevel() { return AppImplSdlRendererGl::multisampleLevel(); }

} // namespace qv::app
