// Runs the real show headless on a driven clock, with hooks around its frames for the tests.
#pragma once

#include "app/Clock.h"
#include "app/RendererGl.h"
#include "core/Surface.h"
#include "presentation/RaveRivadApp.h"

#include <functional>
#include <memory>
#include <vector>

namespace showtest {

// The show with hooks: the real configureSettings, setup, update and draw run unchanged; the
// hooks only look at the state, set the clock and read the window back between the passes.
class HookedShow : public quelvane::RaveRivadApp {
public:
    HookedShow(int32_t width, int32_t height) : RaveRivadApp(width, height) {}

    // Windowed at the chosen size (the offscreen driver has no display modes to switch to).
    bool windowed = true;
    // When set, the window is made this size instead (as when a display mode cannot be had).
    int32_t windowWidthOverride = 0, windowHeightOverride = 0;
    std::function<void(HookedShow&)> afterSetup;
    // Called before each frame's update with the frame's index (0 for the first frame).
    std::function<void(HookedShow&, int)> beforeFrame;
    // Called after each frame's draw, before the buffers are swapped.
    std::function<void(HookedShow&, int)> afterFrame;

    void configureSettings(Settings* settings) override
    {
        RaveRivadApp::configureSettings(settings);
        if (windowed) {
            settings->setFullScreen(false);
            if (windowWidthOverride > 0)
                settings->setWindowSize(windowWidthOverride, windowHeightOverride);
            else
                settings->setWindowSize(chosenWidth(), chosenHeight());
        }
    }
    void setup() override
    {
        RaveRivadApp::setup();
        if (afterSetup)
            afterSetup(*this);
    }
    void update() override
    {
        if (beforeFrame)
            beforeFrame(*this, mFrame);
        RaveRivadApp::update();
    }
    void draw() override
    {
        RaveRivadApp::draw();
        if (afterFrame)
            afterFrame(*this, mFrame);
        ++mFrame;
    }

    // The window's picture as it stands (rows top first, RGB).
    qv::Surface8u readWindow() { return renderer()->readWindowPixels(qv::Recti(0, 0, windowWidth(), windowHeight())); }

private:
    int mFrame = 0;
};

// Launches the show on a driven clock starting at 0 and returns when it has ended. No
// multisampling is asked for: the offscreen driver has no multisample configurations.
inline void runShow(std::unique_ptr<HookedShow> show, std::shared_ptr<qv::app::DrivenClock> clock)
{
    show->setClock(std::move(clock));
    qv::app::launchApp(std::move(show), std::make_shared<qv::app::RendererGl>(0), "Quelvane");
}

} // namespace showtest
