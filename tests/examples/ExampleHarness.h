// Runs an example's application headless on a driven clock, with hooks around its frames and a read-back of its window.
#pragma once

#include "app/Clock.h"
#include "app/RendererGl.h"
#include "core/Surface.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace qv::test {

// The example's application with hooks: its own settings, setup, update and draw run
// unchanged; frame n (0 first) sees elapsedSeconds() == n / 60.
template <class ExampleApp>
class Hooked : public ExampleApp {
public:
    // Called before each frame's update with the frame's index.
    std::function<void(Hooked&, int)> beforeFrame;
    // Called after each frame's draw, before the buffers are swapped.
    std::function<void(Hooked&, int)> afterFrame;

    void update() override
    {
        mClock->set(mFrame / 60.0);
        if (beforeFrame)
            beforeFrame(*this, mFrame);
        ExampleApp::update();
    }
    void draw() override
    {
        ExampleApp::draw();
        if (afterFrame)
            afterFrame(*this, mFrame);
        ++mFrame;
    }

    // The window's picture as it stands (rows top first, RGB).
    Surface8u readWindow()
    {
        return this->renderer()->readWindowPixels(Recti(0, 0, this->windowWidth(), this->windowHeight()));
    }
    // The SDL id of the window, for synthetic input events.
    uint32_t windowId() { return SDL_GetWindowID(this->renderer()->nativeWindow()); }
    // The clock behind the app.
    const std::shared_ptr<app::DrivenClock>& drivenClock() const { return mClock; }

    // Launches the app on its driven clock and returns once it has ended (and been destroyed).
    static void run(std::unique_ptr<Hooked> app)
    {
        app->setClock(app->mClock);
        app::launchApp(std::move(app), std::make_shared<app::RendererGl>(0), "example");
    }

private:
    std::shared_ptr<app::DrivenClock> mClock = std::make_shared<app::DrivenClock>();
    int mFrame = 0;
};

// Counts the pixels of an area (x0, y0 inclusive to x1, y1 exclusive) that pass a test of their RGB bytes.
inline int countPixels(const Surface8u& s, int x0, int y0, int x1, int y1,
                       const std::function<bool(const uint8_t*)>& test)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += test(s.pixel(x, y)) ? 1 : 0;
    return n;
}

} // namespace qv::test
