// The application base for programs with one window: extended settings, touch, command line and the platform object.
#pragma once

#include "app/App.h"
#include "app/Display.h"

#include <memory>
#include <string>
#include <vector>

namespace qv::app {

class AppImplSdlBasic;

// An application with one window on the SDL window layer.
class AppBasic : public App {
public:
    // The base settings plus touch, full-screen mode size and the display to open on.
    class Settings : public App::Settings {
    public:
        // Delivers touch events (finger input) to the application.
        void setTouchEnabled(bool enabled = true) { mTouchEnabled = enabled; }
        bool isTouchEnabled() const { return mTouchEnabled; }
        // Display-mode size used in full-screen mode.
        void setFullScreenSize(int32_t width, int32_t height) { mFullScreenWidth = width; mFullScreenHeight = height; }
        int32_t fullScreenWidth() const { return mFullScreenWidth; }
        int32_t fullScreenHeight() const { return mFullScreenHeight; }
        // The display the window is centred on; null means the main display.
        void setDisplay(DisplayRef display) { mDisplay = std::move(display); }
        const DisplayRef& display() const { return mDisplay; }

    private:
        bool mTouchEnabled = false;
        int32_t mFullScreenWidth = 0;
        int32_t mFullScreenHeight = 0;
        DisplayRef mDisplay;
    };

    using TouchCallback = CallbackList<TouchEvent>::Callback;

    AppBasic();
    // Destroys the platform object first, then the settings, arguments and touch lists.
    ~AppBasic() override;

    void requestQuit() override;
    Settings& currentSettings() override { return mSettings; }
    int32_t windowWidth() const override;
    void changeWindowWidth(int32_t width) override;
    int32_t windowHeight() const override;
    void changeWindowHeight(int32_t height) override;
    void changeWindowSize(int32_t width, int32_t height) override;
    float frameRate() const override;
    void changeFrameRate(float frameRate) override;
    bool fullScreenActive() const override;
    void changeFullScreen(bool fullScreen) override;
    std::string executableFolder() const override;
    void launch(const std::string& title, int argc, char* const* argv) override;

    // The settings hook, called before any window exists.
    virtual void configureSettings(Settings* settings) { (void)settings; }
    virtual void onTouchesBegan(TouchEvent) {}
    virtual void onTouchesMoved(TouchEvent) {}
    virtual void onTouchesEnded(TouchEvent) {}

    // Command-line arguments as UTF-8 strings; argument 0 is the program path.
    const std::vector<std::string>& commandLineArgs() const { return mCommandLineArgs; }
    // The touches currently down, as of the last touch input.
    const std::vector<Touch>& activeTouches() const { return mActiveTouches; }
    // Replaces the list of active touches; done by the window layer.
    void setActiveTouches(std::vector<Touch> touches) { mActiveTouches = std::move(touches); }
    // The platform object while the application runs (null before launch and on the early-stop path).
    AppImplSdlBasic* impl() const { return mImpl.get(); }

    CallbackId registerTouchesBegan(TouchCallback callback) { return mTouchesBegan.registerCallback(std::move(callback)); }
    CallbackId registerTouchesMoved(TouchCallback callback) { return mTouchesMoved.registerCallback(std::move(callback)); }
    CallbackId registerTouchesEnded(TouchCallback callback) { return mTouchesEnded.registerCallback(std::move(callback)); }

    // Touch dispatch entries used by the window layer.
    void dispatchTouchesBegan(const TouchEvent& event);
    void dispatchTouchesMoved(const TouchEvent& event);
    void dispatchTouchesEnded(const TouchEvent& event);

protected:
    void adjustCursorCounter(int32_t delta) override;

private:
    CallbackList<TouchEvent> mTouchesBegan, mTouchesMoved, mTouchesEnded;
    std::unique_ptr<AppImplSdlBasic> mImpl;
    std::vector<std::string> mCommandLineArgs;
    std::vector<Touch> mActiveTouches;
    Settings mSettings;
};

} // namespace qv::app
