// The application object every program derives from: lifecycle hooks, event dispatch, clock and frame statistics.
#pragma once

#include "app/CallbackList.h"
#include "app/Clock.h"
#include "app/Event.h"
#include "app/FrameDriver.h"
#include "app/Timer.h"
#include "core/DataSource.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qv::app {

class Renderer;

// Base of every application. The launcher installs the renderer, the window layer runs
// the loop and calls the dispatch entries; the application overrides the hooks it needs.
class App {
public:
    // Settings filled in by the settings hook before any window exists.
    class Settings {
    public:
        Settings() = default;
        virtual ~Settings() = default;

        // Asks launch to stop before any window is made.
        void setQuitRequested(bool quit = true) { mQuitRequested = quit; }
        bool isQuitRequested() const { return mQuitRequested; }
        // Client size in windowed mode; a width below 1 means the size of the screen.
        void setWindowSize(int32_t width, int32_t height) { mWindowWidth = width; mWindowHeight = height; }
        void setWindowWidth(int32_t width) { mWindowWidth = width; }
        void setWindowHeight(int32_t height) { mWindowHeight = height; }
        int32_t windowWidth() const { return mWindowWidth; }
        int32_t windowHeight() const { return mWindowHeight; }
        // Opens the window full screen.
        void setFullScreen(bool fullScreen = true) { mFullScreen = fullScreen; }
        bool isFullScreen() const { return mFullScreen; }
        // Target frames per second of the main loop.
        void setFrameRate(float frameRate) { mFrameRate = frameRate; }
        float frameRate() const { return mFrameRate; }
        // Gives a windowed window a sizing border.
        void setResizable(bool resizable = true) { mResizable = resizable; }
        bool isResizable() const { return mResizable; }
        // Keeps the screen saver and monitor power saving off while the window is open.
        void setBlockPowerSaving(bool block = true) { mBlockPowerSaving = block; }
        bool isBlockPowerSaving() const { return mBlockPowerSaving; }
        // Window title (UTF-8).
        void setTitle(const std::string& title) { mTitle = title; }
        const std::string& title() const { return mTitle; }
        // Icon the window layer gives every window it makes: the bytes of a BMP file (32 bits with
        // alpha, or fewer bits, opaque). Null leaves the window system's default icon.
        void setWindowIcon(DataSourceRef bmp) { mWindowIcon = std::move(bmp); }
        const DataSourceRef& windowIcon() const { return mWindowIcon; }

    private:
        bool mQuitRequested = false;
        int32_t mWindowWidth = 640;
        int32_t mWindowHeight = 480;
        bool mFullScreen = false;
        float mFrameRate = 60.0f;
        bool mResizable = true;
        bool mBlockPowerSaving = false;
        std::string mTitle;
        DataSourceRef mWindowIcon;
    };

    using MouseCallback = CallbackList<MouseEvent>::Callback;
    using KeyCallback = CallbackList<KeyEvent>::Callback;
    using ResizeCallback = CallbackList<ResizeEvent>::Callback;
    using FileDropCallback = CallbackList<FileDropEvent>::Callback;

    // Starts the timer on the default clock.
    App();
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Called once, after the window and its GL context exist.
    virtual void setup() {}
    // Called once after the window and its GL context are gone.
    virtual void cleanup() {}
    // Called once per frame before draw.
    virtual void update() {}
    // Called once per frame with the GL context current, and on repaint requests.
    virtual void draw() {}
    virtual void onMousePress(MouseEvent) {}
    virtual void onMouseRelease(MouseEvent) {}
    virtual void onMouseWheel(MouseEvent) {}
    virtual void onMouseMove(MouseEvent) {}
    virtual void onMouseDrag(MouseEvent) {}
    virtual void onKeyPress(KeyEvent) {}
    virtual void onKeyRelease(KeyEvent) {}
    virtual void onWindowResized(ResizeEvent) {}
    virtual void onFilesDropped(FileDropEvent) {}

    // Ends the loop after the current pass (a frame already begun is still drawn).
    virtual void requestQuit() = 0;
    // The settings record.
    virtual Settings& currentSettings() = 0;
    // Client width in pixels.
    virtual int32_t windowWidth() const = 0;
    // Asks the window system for a new client width (takes effect with the resize event).
    virtual void changeWindowWidth(int32_t width) = 0;
    // Client height in pixels.
    virtual int32_t windowHeight() const = 0;
    // Asks the window system for a new client height.
    virtual void changeWindowHeight(int32_t height) = 0;
    // Asks the window system for a new client size.
    virtual void changeWindowSize(int32_t width, int32_t height) = 0;
    // Frames per second the loop runs at.
    virtual float frameRate() const = 0;
    // Changes the loop rate from the next frame on.
    virtual void changeFrameRate(float frameRate) = 0;
    // True while the window is full screen.
    virtual bool fullScreenActive() const = 0;
    // Switches between windowed and full screen when the value differs from the current mode.
    // When the new window cannot be made, throws WindowExc and keeps the old window and context.
    virtual void changeFullScreen(bool fullScreen) = 0;
    // Folder of the executable, ending in a path separator.
    virtual std::string executableFolder() const = 0;

    // Runs the setup hook (the window layer calls this once the window and context exist).
    virtual void runSetup();
    // Applies the renderer's default resize, then dispatches the resize event.
    virtual void deliverResize(const ResizeEvent& event);
    // Calls update(), counts the frame and samples the average frame rate.
    virtual void runUpdate();
    // Runs the draw hook (the window layer calls this between the renderer's begin and end).
    virtual void runDraw();
    // Runs the cleanup hook (the window layer calls this after the window is gone).
    virtual void runCleanup();
    // Runs the application: settings hook, window, setup, loop, shutdown.
    virtual void launch(const std::string& title, int argc, char* const* argv) = 0;

    // Seconds since the application object was made (or since setClock()).
    double elapsedSeconds() const { return mTimer.seconds(); }
    // Updates completed so far: 0 during the first update, 1 during the first draw.
    uint32_t elapsedFrames() const { return mFrameCount; }
    // Frames per second over the last sample interval (about one second); 0 before the first sample.
    float averageFps() const { return mAverageFps; }
    // Hides the cursor once more (the window layer keeps a show/hide counter).
    void hideCursor();
    // Shows the cursor once more.
    void showCursor();

    // Replaces the clock behind elapsedSeconds() and restarts the timer on it; call before launch.
    void setClock(std::shared_ptr<Clock> clock);
    // The clock behind elapsedSeconds().
    const std::shared_ptr<Clock>& clock() const { return mTimer.clock(); }
    // The renderer installed by the launcher.
    const std::shared_ptr<Renderer>& renderer() const { return mRenderer; }
    // Installs the renderer (replacing any previous one); done by launchApp.
    void setRenderer(std::shared_ptr<Renderer> renderer) { mRenderer = std::move(renderer); }
    // Runs the app offline under a driver instead of in real time (a hidden window, frames paced
    // by the driver, nothing presented); call before launch. Null restores the real-time loop.
    void setFrameDriver(std::shared_ptr<FrameDriver> driver) { mFrameDriver = std::move(driver); }
    // The offline driver, or null for the real-time loop.
    const std::shared_ptr<FrameDriver>& frameDriver() const { return mFrameDriver; }

    // Registration of event callbacks; each returns the new callback's id within its list.
    CallbackId registerMousePress(MouseCallback callback) { return mMousePress.registerCallback(std::move(callback)); }
    CallbackId registerMouseRelease(MouseCallback callback) { return mMouseRelease.registerCallback(std::move(callback)); }
    CallbackId registerMouseWheel(MouseCallback callback) { return mMouseWheel.registerCallback(std::move(callback)); }
    CallbackId registerMouseMove(MouseCallback callback) { return mMouseMove.registerCallback(std::move(callback)); }
    CallbackId registerMouseDrag(MouseCallback callback) { return mMouseDrag.registerCallback(std::move(callback)); }
    CallbackId registerKeyPress(KeyCallback callback) { return mKeyPress.registerCallback(std::move(callback)); }
    CallbackId registerKeyRelease(KeyCallback callback) { return mKeyRelease.registerCallback(std::move(callback)); }
    CallbackId registerResize(ResizeCallback callback) { return mResize.registerCallback(std::move(callback)); }
    CallbackId registerFilesDropped(FileDropCallback callback) { return mFilesDropped.registerCallback(std::move(callback)); }

    // Dispatch entries used by the window layer: callbacks first (stopping at the first that
    // handles the event), then the virtual handler when none did.
    void dispatchMousePress(const MouseEvent& event);
    void dispatchMouseRelease(const MouseEvent& event);
    void dispatchMouseWheel(const MouseEvent& event);
    void dispatchMouseMove(const MouseEvent& event);
    void dispatchMouseDrag(const MouseEvent& event);
    void dispatchKeyPress(const KeyEvent& event);
    void dispatchKeyRelease(const KeyEvent& event);
    void dispatchFilesDropped(const FileDropEvent& event);

protected:
    // One cursor hide (negative) or show (positive) request for the window layer.
    virtual void adjustCursorCounter(int32_t delta) = 0;

private:
    Timer mTimer;
    uint32_t mFrameCount = 0;
    float mAverageFps = 0.0f;
    uint32_t mFpsSampleFrame = 0;
    double mFpsSampleTime = 0.0;
    double mFpsSampleInterval = 1.0;
    std::shared_ptr<Renderer> mRenderer;
    std::shared_ptr<FrameDriver> mFrameDriver;
    CallbackList<MouseEvent> mMousePress, mMouseRelease, mMouseWheel, mMouseMove, mMouseDrag;
    CallbackList<KeyEvent> mKeyPress, mKeyRelease;
    CallbackList<ResizeEvent> mResize;
    CallbackList<FileDropEvent> mFilesDropped;
};

// The application being run by launchApp (null outside a run).
App* runningApp();

// Runs an application to its end: records it as the running application, installs the
// renderer, and calls launch() with the title and the command-line arguments (argument 0
// is the program path). The application is destroyed before launchApp returns, also when
// an exception from setup, update, draw or a handler propagates out of it.
void launchApp(std::unique_ptr<App> app, std::shared_ptr<Renderer> renderer, const std::string& title,
               int argc = 0, char* const* argv = nullptr);

} // namespace qv::app
