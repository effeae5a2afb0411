// The show's never-drawn control panel and the mouse: every event reaches the show's own handlers.
// Its own program, so that the panel's event forwarding is installed on this show (the
// tweak-bar manager is made once per process and registers with the first show).
#include "ShowHarness.h"

#include "params/TweakBar.h"
#include "tests/support/SdlEvents.h"
#include "tests/support/TweakBarProbe.h"

#include <SDL.h>
#include <gtest/gtest.h>

using qv::app::DrivenClock;
using showtest::HookedShow;
using qv::test::pushMouse;

namespace {

// The show with its own mouse handlers counting what reaches them.
class MouseShow : public HookedShow {
public:
    MouseShow() : HookedShow(1024, 768) {}
    int moves = 0, drags = 0, presses = 0, releases = 0, wheels = 0;
    void onMouseMove(qv::app::MouseEvent) override { ++moves; }
    void onMouseDrag(qv::app::MouseEvent) override { ++drags; }
    void onMousePress(qv::app::MouseEvent) override { ++presses; }
    void onMouseRelease(qv::app::MouseEvent) override { ++releases; }
    void onMouseWheel(qv::app::MouseEvent) override { ++wheels; }
};

} // namespace

TEST(ShowPanel, MouseOverTheNeverDrawnPanelReachesTheShowsOwnHandlers)
{
    // The panel's bar would cover (16, 16) to (816, 816) once drawn; the show never draws it.
    auto show = std::make_unique<MouseShow>();
    MouseShow* seen = show.get();
    qv::params::TwEventRecord before;
    show->beforeFrame = [&](HookedShow& s, int frame) {
        const uint32_t window = SDL_GetWindowID(s.renderer()->nativeWindow());
        if (frame == 1) {
            before = qv::params::TwGetEventRecord();
            pushMouse(window, SDL_MOUSEMOTION, 100, 100, 0);
            pushMouse(window, SDL_MOUSEBUTTONDOWN, 100, 100, 0);
            pushMouse(window, SDL_MOUSEMOTION, 120, 110, SDL_BUTTON_LMASK);
            pushMouse(window, SDL_MOUSEBUTTONUP, 120, 110, 0);
            pushMouse(window, SDL_MOUSEWHEEL, 120, 110, 0);
        } else if (frame == 3) {
            s.requestQuit();
        }
    };
    int moves = 0, drags = 0, presses = 0, releases = 0, wheels = 0;
    show->afterFrame = [&](HookedShow&, int) {
        moves = seen->moves;
        drags = seen->drags;
        presses = seen->presses;
        releases = seen->releases;
        wheels = seen->wheels;
    };
    showtest::runShow(std::move(show), std::make_shared<DrivenClock>());

    EXPECT_EQ(moves, 1);
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(wheels, 1);
    const qv::params::TwEventRecord& after = qv::params::TwGetEventRecord();
    EXPECT_EQ(after.mouseMotionCalls, before.mouseMotionCalls + 2) << "the panel was asked first";
    EXPECT_EQ(after.mouseButtonCalls, before.mouseButtonCalls + 2);
    EXPECT_EQ(after.mouseWheelCalls, before.mouseWheelCalls + 1);
}
