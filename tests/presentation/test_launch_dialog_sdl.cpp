// The real launch dialog window driven by SDL events on the offscreen video driver.
#include "presentation/LaunchDialogSdl.h"
#include "tests/support/SdlEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace quelvane;
using namespace qv::test;

namespace {

// A script of inputs: each step runs once the dialog has taken all earlier input and drawn
// two more frames.
class Driver {
public:
    using Step = std::function<void(const LaunchDialogView&, const LaunchDialogModel&)>;

    // Steps run in the order they are added, one per call of beforePass at most, so every step
    // must be added before run is called.
    void add(Step step) { mSteps.push_back(std::move(step)); }

    // Builds a fresh dialog on the given state for each run. It keeps calling runPass until that
    // returns false, then reads the result from the model, so the state holds whatever the dialog
    // wrote into it by then.
    intptr_t run(LaunchState& state)
    {
        LaunchDialogWindow dialog(state);
        // The do-while calls beforePass before the very first pass too. It does nothing there
        // because no frame has been drawn yet.
        do
            beforePass(dialog.view(), dialog.model());
        while (dialog.runPass());
        // Fails when the dialog ended, for instance on Escape, while steps were still waiting.
        EXPECT_EQ(mNext, mSteps.size()) << "the dialog ended before the script did";
        // This fails whenever beforePass had to push a quit, because that only happens once
        // mPasses reaches 401.
        EXPECT_LE(mPasses, 400);
        return dialog.model().result();
    }

    static void pushQuit()
    {
        // Zero-initialising the event leaves every field other than the type at zero.
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    }

private:
    void beforePass(const LaunchDialogView& view, const LaunchDialogModel& model)
    {
        ++mPasses;
        // Every pass after the 400th pushes another quit and skips the steps. A dialog that
        // ignores one quit still gets more.
        if (mPasses > 400) { // a dialog that never ends fails the test instead of hanging it
            pushQuit();
            return;
        }
        // A step waits for a drawn frame and for no queued input, and it needs at least two frames
        // since the previous step. For example, if a step ran at frame 5, mStepFrame is 5 and the
        // next step waits for frame 7. The first step needs frame 2, because mStepFrame starts at
        // 0.
        if (view.framesDrawn == 0 || mNext >= mSteps.size() || view.inputPending || view.framesDrawn < mStepFrame + 2)
            return;
        mStepFrame = view.framesDrawn;
        // mNext advances before the step runs, so a step that fails an assertion is still counted
        // as done.
        mSteps[mNext++](view, model);
    }

    std::vector<Step> mSteps;
    std::size_t mNext = 0;
    int mPasses = 0;
    // The framesDrawn value at which the last step ran.
    int32_t mStepFrame = 0;
};

void click(uint32_t window, int x, int y)
{
    // The motion comes first, so the pointer is over the target before the press and release
    // arrive.
    pushMouse(window, SDL_MOUSEMOTION, x, y);
    pushMouse(window, SDL_MOUSEBUTTONDOWN, x, y);
    pushMouse(window, SDL_MOUSEBUTTONUP, x, y);
}

// The centre uses integer division: x1 = 10 and x2 = 31 give x = 20.
void clickRect(uint32_t window, const qv::Recti& r) { click(window, (r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2); }

// Converts the control's rectangle from the dialog template's units into window pixels.
qv::Recti controlPixels(int32_t id) { return dialogUnitsToPixels(findControl(launchDialogTemplate(), id)->rect); }

Driver::Step clickRow(int row)
{
    return [row](const LaunchDialogView& view, const LaunchDialogModel&) {
        // A failed ASSERT only returns from this lambda, so no click is pushed and the script goes
        // on.
        ASSERT_EQ(view.rowRects.size(), 23u);
        // A row scrolled out of the list has a zero-width rectangle.
        ASSERT_GT(view.rowRects[std::size_t(row)].width(), 0) << "row " << row << " is not in sight";
        clickRect(view.windowId, view.rowRects[std::size_t(row)]);
    };
}

Driver::Step clickControl(int32_t id)
{
    return [id](const LaunchDialogView& view, const LaunchDialogModel&) { clickRect(view.windowId, controlPixels(id)); };
}

Driver::Step key(SDL_Keycode k)
{
    return [k](const LaunchDialogView& view, const LaunchDialogModel&) { pushKey(view.windowId, k); };
}

} // namespace

TEST(LaunchDialogSdl, ClickARowThenStartReturnsTheStartResultWithThatRow)
{
    Driver driver;
    driver.add(clickRow(3));
    // Checks the selection while the dialog is still open, before OK ends it.
    driver.add([](const LaunchDialogView&, const LaunchDialogModel& model) { EXPECT_EQ(model.selectedRow(), 3); });
    driver.add(clickControl(IDOK));
    LaunchState state;
    EXPECT_EQ(driver.run(state), START_RESULT);
    EXPECT_EQ(state.chosenModeIndex, 3);
}

TEST(LaunchDialogSdl, TheLastRowClickedCountsAndTheCheckBoxChangesNothing)
{
    Driver driver;
    driver.add(clickRow(1));
    driver.add(clickRow(6));
    // Toggling the check box sets trippyMode but neither ends the dialog nor moves the selection
    // away from row 6.
    driver.add(clickControl(IDC_TRIPPY_MODE));
    driver.add([](const LaunchDialogView&, const LaunchDialogModel& model) {
        EXPECT_TRUE(model.trippyMode());
        EXPECT_FALSE(model.ended());
    });
    driver.add(clickControl(IDOK));
    LaunchState state;
    EXPECT_EQ(driver.run(state), START_RESULT);
    EXPECT_EQ(state.chosenModeIndex, 6);
}

TEST(LaunchDialogSdl, KeyboardPicksARowAndEnterStarts)
{
    Driver driver;
    // The selection starts at -1, so three Downs go -1 → 0 → 1 → 2.
    driver.add(key(SDLK_DOWN));
    driver.add(key(SDLK_DOWN));
    driver.add(key(SDLK_DOWN));
    driver.add(key(SDLK_RETURN));
    LaunchState state;
    EXPECT_EQ(driver.run(state), START_RESULT);
    EXPECT_EQ(state.chosenModeIndex, 2);
}

TEST(LaunchDialogSdl, EndScrollsTheLastRowIntoSight)
{
    Driver driver;
    driver.add([](const LaunchDialogView& view, const LaunchDialogModel&) {
        // With 23 rows the last one starts out of sight, so its rectangle has zero width.
        EXPECT_EQ(view.rowRects[22].width(), 0) << "the list needs its scroll bar for 23 rows";
        pushKey(view.windowId, SDLK_END);
    });
    // The empty step only waits two more frames, so row 22's rectangle is laid out before clickRow
    // reads it.
    driver.add([](const LaunchDialogView&, const LaunchDialogModel&) {}); // let the scroll settle
    driver.add(clickRow(22));
    driver.add(clickControl(IDOK));
    LaunchState state;
    EXPECT_EQ(driver.run(state), START_RESULT);
    EXPECT_EQ(state.chosenModeIndex, 22);
}

TEST(LaunchDialogSdl, LeavingAndClosing)
{
    struct Case {
        const char* what;
        Driver::Step step;
        intptr_t result;
    };
    // The three ways out of the dialog: each keeps the row clicked earlier but returns a different
    // result.
    const Case cases[] = {
        {"Escape", key(SDLK_ESCAPE), LEAVE_RESULT},
        {"leave button", clickControl(IDCANCEL), LEAVE_RESULT},
        {"window closed",
         [](const LaunchDialogView& view, const LaunchDialogModel&) {
             SDL_Event e{};
             e.type = SDL_WINDOWEVENT;
             // The close event only counts when it is addressed to the dialog's own window id.
             e.window.windowID = view.windowId;
             e.window.event = SDL_WINDOWEVENT_CLOSE;
             SDL_PushEvent(&e);
         },
         CLOSED_RESULT},
    };
    for (const Case& c : cases) {
        Driver driver;
        driver.add(clickRow(4));
        driver.add(c.step);
        LaunchState state;
        EXPECT_EQ(driver.run(state), c.result) << c.what;
        EXPECT_EQ(state.chosenModeIndex, 4) << c.what;
        // For any result but START_RESULT no show size is chosen.
        EXPECT_FALSE(chooseShowSize(c.result, state)) << c.what;
    }
}

TEST(LaunchDialogSdl, OnlyKeysPressedWhileTheDialogIsOpenAct)
{
    struct KeyEvent {
        uint32_t type;
        SDL_Keycode key;
        bool repeat;
    };
    struct Case {
        const char* what;
        std::vector<KeyEvent> events;
        // A row of -1 means nothing is selected.
        int32_t row;              // the selection once they are handled; the dialog is still open
        std::vector<KeyEvent> then; // what ends the dialog
        intptr_t result;
    };
    const KeyEvent enterRepeat{SDL_KEYDOWN, SDLK_RETURN, true};
    const KeyEvent enterDown{SDL_KEYDOWN, SDLK_RETURN, false};
    const KeyEvent enterUp{SDL_KEYUP, SDLK_RETURN, false};
    const Case cases[] = {
        {"repeats of an Enter pressed before the dialog had the keyboard", {enterRepeat, enterRepeat, enterRepeat}, -1,
         {enterDown, enterUp}, START_RESULT},
        {"repeats of an Escape pressed before", {{SDL_KEYDOWN, SDLK_ESCAPE, true}}, -1, {enterDown, enterUp},
         START_RESULT},
        {"its release, then a fresh Enter", {enterRepeat, enterUp}, -1, {enterDown}, START_RESULT},
        {"a Down held in the dialog repeats",
         {{SDL_KEYDOWN, SDLK_DOWN, false}, {SDL_KEYDOWN, SDLK_DOWN, true}, {SDL_KEYDOWN, SDLK_DOWN, true},
          {SDL_KEYUP, SDLK_DOWN, false}},
         2, {{SDL_KEYDOWN, SDLK_ESCAPE, false}}, LEAVE_RESULT},
        {"the keypad's Enter repeating alone", {{SDL_KEYDOWN, SDLK_KP_ENTER, true}}, -1,
         {{SDL_KEYDOWN, SDLK_KP_ENTER, false}}, START_RESULT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto push = [](const std::vector<KeyEvent>& events) {
            // The events are captured by value, so the step still holds them when the Driver runs
            // it later.
            return [events](const LaunchDialogView& view, const LaunchDialogModel&) {
                for (const KeyEvent& k : events)
                    pushKeyEvent(view.windowId, k.type, k.key, k.repeat);
            };
        };
        Driver driver;
        driver.add(push(c.events));
        const int32_t row = c.row;
        driver.add([row](const LaunchDialogView&, const LaunchDialogModel& model) {
            EXPECT_FALSE(model.ended());
            EXPECT_EQ(model.selectedRow(), row);
        });
        driver.add(push(c.then));
        LaunchState state;
        EXPECT_EQ(driver.run(state), c.result);
    }
}
