// The platform object of AppBasic on SDL: window creation, the main loop, input translation, full-screen toggling.
#pragma once

#include "app/AppImplSdl.h"
#include "app/EventTranslator.h"
#include "app/FrameLoop.h"

#include <vector>

union SDL_Event;

namespace qv::app {

// Runs one window for an AppBasic.
class AppImplSdlBasic : public AppImplSdl, private LoopHost {
public:
    explicit AppImplSdlBasic(AppBasic& app);
    ~AppImplSdlBasic() override;

    // Opens the window, runs setup, the loop and the shutdown up to cleanup. Under an offline
    // driver (App::frameDriver) the window stays hidden and the driver paces the frames.
    void runLoop();

    void changeWindowWidth(int32_t width) override;
    void changeWindowHeight(int32_t height) override;
    void changeWindowSize(int32_t width, int32_t height) override;
    float changeFrameRate(float frameRate) override;
    void toggleFullScreen() override;
    void requestQuit() override { mQuitRequested = true; }

private:
    // Translates and dispatches one SDL event (the loop's event step calls this).
    void handleEvent(const SDL_Event& event);
    // Creates the window for the current mode; size may change (screen size when below 1;
    // the size the window system gave). Throws WindowExc when the window or context fails.
    void createWindow(Vec2i& size);
    // Releases the context, restores the display mode and destroys the window.
    void closeWindow();
    void showAndFocus();
    void flushTouches();

    // LoopHost
    void pumpEvents() override;
    void paint() override;
    void drawUnpresented() override;
    void waitForEvents(double dueSeconds) override;
    bool quitRequested() const override { return mQuitRequested; }
    float framesPerSecond() const override { return mFrameRate; }

    EventTranslator mTranslator;
    std::vector<SDL_Event> mPendingTouches; // finger events of the current touch message
    long mPreviousTimerSlack = 0;          // the thread's timer slack before the loop (restored after)
};

} // namespace qv::app
