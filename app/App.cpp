// The application object: frame statistics, event dispatch and the launcher.
#include "app/App.h"

#include "app/Renderer.h"
#include "app/RendererGl.h"

#include <stdexcept>
#include <utility>

namespace qv::app {

namespace {

// Set by launchApp just before launch() and cleared only after the application is destroyed;
// runningApp() returns it.
App* sRunningApp = nullptr;

// Calls the callbacks of a list, then the handler when none handled the event.
template <typename EventT, typename Handler>
void dispatch(const CallbackList<EventT>& list, const EventT& event, Handler&& handler)
{
    // call() reports whether a callback handled the event; if one did, the virtual handler is
    // skipped.
    if (!list.call(event))
        handler(event);
}

} // namespace

App::App() : mTimer(true) {}

App::~App() = default;

void App::runSetup() { setup(); }

void App::deliverResize(const ResizeEvent& event)
{
    // The renderer's default resize runs before any callback or onWindowResized, so these see its
    // result and can override it.
    if (mRenderer)
        mRenderer->applyDefaultResize();
    dispatch(mResize, event, [this](const ResizeEvent& e) { onWindowResized(e); });
}

void App::runUpdate()
{
    update();
    // Counted after update(), so elapsedFrames() is 0 during the first update and 1 during the
    // first draw.
    ++mFrameCount;
    const double now = elapsedSeconds();
    if (mFpsSampleTime + mFpsSampleInterval < now) {
        // Frames since the last sample divided by seconds since it: 62 frames by now = 1.02 gives
        // about 60.8. The unsigned difference stays right when the counter wraps.
        mAverageFps = float(double(uint32_t(mFrameCount - mFpsSampleFrame)) / (now - mFpsSampleTime));
        mFpsSampleFrame = mFrameCount;
        mFpsSampleTime = now;
    }
}

void App::runDraw() { draw(); }

void App::runCleanup() { cleanup(); }

void App::hideCursor() { adjustCursorCounter(-1); }

void App::showCursor() { adjustCursorCounter(1); }

void App::setClock(std::shared_ptr<Clock> clock)
{
    // A new Timer restarts elapsedSeconds() from zero on the given clock.
    mTimer = Timer(true, std::move(clock));
}

void App::dispatchMousePress(const MouseEvent& e) { dispatch(mMousePress, e, [this](const MouseEvent& m) { onMousePress(m); }); }
void App::dispatchMouseRelease(const MouseEvent& e) { dispatch(mMouseRelease, e, [this](const MouseEvent& m) { onMouseRelease(m); }); }
void App::dispatchMouseWheel(const MouseEvent& e) { dispatch(mMouseWheel, e, [this](const MouseEvent& m) { onMouseWheel(m); }); }
void App::dispatchMouseMove(const MouseEvent& e) { dispatch(mMouseMove, e, [this](const MouseEvent& m) { onMouseMove(m); }); }
void App::dispatchMouseDrag(const MouseEvent& e) { dispatch(mMouseDrag, e, [this](const MouseEvent& m) { onMouseDrag(m); }); }
void App::dispatchKeyPress(const KeyEvent& e) { dispatch(mKeyPress, e, [this](const KeyEvent& k) { onKeyPress(k); }); }
void App::dispatchKeyRelease(const KeyEvent& e) { dispatch(mKeyRelease, e, [this](const KeyEvent& k) { onKeyRelease(k); }); }
void App::dispatchFilesDropped(const FileDropEvent& e) { dispatch(mFilesDropped, e, [this](const FileDropEvent& f) { onFilesDropped(f); }); }

App* runningApp() { return sRunningApp; }

void launchApp(std::unique_ptr<App> app, std::shared_ptr<Renderer> renderer, const std::string& title, int argc,
               char* const* argv)
{
    // Rejected before anything is recorded, so runningApp() stays null.
    if (!app)
        throw std::invalid_argument("launchApp: no application object");
    // With no renderer given, the GL renderer is installed.
    if (!renderer)
        renderer = std::make_shared<RendererGl>();

    // Destroys the application (also when an exception leaves the run) while it is still
    // the running one, then forgets it.
    struct RunGuard {
        // A reference to the parameter, so reset() destroys the object this call owns.
        std::unique_ptr<App>& app;
        ~RunGuard()
        {
            app.reset();
            sRunningApp = nullptr;
        }
    } guard{app};

    // Recorded before setRenderer and launch, so code inside the run sees runningApp().
    sRunningApp = app.get();
    app->setRenderer(std::move(renderer));
    // A negative count or null argv becomes an empty argument list, so launch() never reads argv.
    if (argc < 0 || !argv)
        argc = 0;
    app->launch(title, argc, argv);
}

} // namespace qv::app
