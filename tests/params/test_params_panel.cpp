// ParamPanel and AntMgr in a running application: definition text, shared initialisation, event forwarding, edits.
#include "app/AppBasic.h"
#include "app/Clock.h"
#include "app/RendererGl.h"
#include "params/AntMgr.h"
#include "params/ParamPanel.h"
#include "params/TweakBar.h"
#include "tests/support/SdlEvents.h"
#include "tests/support/TweakBarProbe.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qv;
using namespace qv::params;

// The expected strings show each colour component scaled by 255 and truncated toward zero, with no
// clamping. For example, 0.3 gives 76.5 → 76, 0.4 gives 102, 0.999 gives 254.745 → 254, -0.3 gives
// -76, -0.001 gives -0.255 → 0 and 0.5 gives 127.5 → 127. The "Over" row expects 2.0 to give 510
// and 1e12 to stop at the int maximum 2147483647. Alpha is written apart from the three colour
// values.
TEST(ParamPanelText, DefinitionTextTruncatesComponentsTowardZero)
{
    struct Case {
        std::string title;
        Vec2i size;
        ColorA color;
        std::string text;
    };
    const Case cases[] = {
        {"Democontrols", {800, 800}, {0.3f, 0.3f, 0.3f, 0.4f}, "`Democontrols` size='800 800' color='76 76 76' alpha=102"},
        {"Full", {1, 2}, {1.0f, 0.999f, 0.0f, 1.0f}, "`Full` size='1 2' color='255 254 0' alpha=255"},
        {"Below", {-5, 0}, {-0.3f, -1.0f, -0.001f, -0.4f}, "`Below` size='-5 0' color='-76 -255 0' alpha=-102"},
        {"Over", {10, 10}, {2.0f, 1e12f, 0.5f, 0.5f}, "`Over` size='10 10' color='510 2147483647 127' alpha=127"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParamPanel::definitionText(c.title, c.size, c.color), c.text);
    // A 3000-character title checks that the whole title is kept in the text.
    const std::string longTitle(3000, 'x');
    const std::string text = ParamPanel::definitionText(longTitle, {1, 1}, {0, 0, 0, 0});
    EXPECT_EQ(text, "`" + longTitle + "` size='1 1' color='0 0 0' alpha=0") << "long titles are not cut off";
}

// Each modifier maps to its own bits: shift 0x0003, ctrl 0x00C0, alt 0x0100. With all four held,
// the result 0x01C3 is just the union of those three, so MetaDown adds nothing.
TEST(ParamPanelText, KeyAndButtonMapping)
{
    struct KeyCase {
        uint32_t modifiers;
        int expected;
    };
    const KeyCase keys[] = {
        {0, 0x0000},
        {app::ShiftDown, 0x0003},
        {app::CtrlDown, 0x00C0},
        {app::AltDown, 0x0100},
        {app::ShiftDown | app::CtrlDown | app::AltDown | app::MetaDown, 0x01C3},
    };
    for (const KeyCase& k : keys)
        EXPECT_EQ(AntMgr::modifiersFor(app::KeyEvent(97, 'a', k.modifiers, 0)), k.expected) << k.modifiers;
    // Each application mouse button maps to the library button of the same name.
    EXPECT_EQ(AntMgr::buttonFor(app::MouseEvent(app::MouseEvent::LeftButton, 0, 0, 0, 0, 0)), TW_MOUSE_LEFT);
    EXPECT_EQ(AntMgr::buttonFor(app::MouseEvent(app::MouseEvent::RightButton, 0, 0, 0, 0, 0)), TW_MOUSE_RIGHT);
    EXPECT_EQ(AntMgr::buttonFor(app::MouseEvent(app::MouseEvent::MiddleButton, 0, 0, 0, 0, 0)), TW_MOUSE_MIDDLE);
}

namespace {

// Counts of the application's own handlers.
struct Seen {
    // Each counter is bumped by one application handler. The moves counter counts both plain moves
    // and drags, so one check on it covers either.
    int moves = 0, presses = 0, releases = 0, wheels = 0, keys = 0, resizes = 0;
    // Code of the most recent key press the application saw, for example 27 after Escape.
    int lastKeyCode = 0;
};

// One scripted pass: push input in one update, check its effect in the next.
struct Step {
    const char* what;
    // Null when a pass only waits a frame or only checks.
    std::function<void(app::AppBasic&)> push;
    std::function<void()> check;
};

// The show's panel in a real application on the offscreen driver, driven by a script.
class PanelApp : public app::AppBasic {
public:
    // Holds references only. The script, the counters and the finished flag belong to the test
    // function and must outlive the running application.
    PanelApp(std::vector<Step>& steps, Seen& seen, bool& finished) : mSteps(steps), mSeen(seen), mFinished(finished) {}

    // A 1200 × 900 window leaves room for the point (1100, 850), which the script uses as a
    // position outside every bar.
    void configureSettings(Settings* s) override { s->setWindowSize(1200, 900); }
    void setup() override
    {
        // The first panel made in the process also initialises the library, as the TwInit check
        // below shows.
        panel = ParamPanel("Democontrols", Vec2i(800, 800), ColorA(0.3f, 0.3f, 0.3f, 0.4f));
        // addEntry returns 1 when the variable is bound to the bar.
        EXPECT_EQ(panel.addEntry("Scene rotation", &sceneRotation), 1);
        EXPECT_EQ(panel.addEntry("Scene position", &scenePosition), 1);
        EXPECT_EQ(panel.addEntry("Scene feedback", &sceneFeedback), 1);
        EXPECT_EQ(panel.addEntry("ball size", &ballSize), 1);
        EXPECT_EQ(panel.addEntry("ball size", &ballSize), 0) << "names are unique within a bar";
        // The manager is held across the second panel's construction, so the comparison shows that
        // both panels got the same instance.
        const std::shared_ptr<AntMgr> mgr = AntMgr::instance();
        second = ParamPanel("Second", Vec2i(200, 100), ColorA(1.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_EQ(AntMgr::instance(), mgr) << "one manager per process";
        // Returns 0 because the panels already initialised the library, and a second
        // initialisation is refused.
        EXPECT_EQ(TwInit(TW_OPENGL, nullptr), 0) << "the library is initialised once";
        // A copied panel refers to the same bar, so copying makes no new bar.
        ParamPanel copy = second;
        EXPECT_EQ(copy.bar(), second.bar());
        // Places Second at (900, 20). At 200 × 100 it reaches (1100, 120), clear of the outside
        // point (1100, 850).
        TwDefine("`Second` position='900 20'");
    }
    // Frame n first checks step n - 1, whose input was pushed one update earlier, and then pushes
    // step n. With three steps, frame 0 pushes step 0, frames 1 and 2 each check and push, and
    // frame 3 checks step 2 and quits. An empty step therefore just spends a frame.
    void update() override
    {
        const std::size_t n = elapsedFrames();
        // The n > 0 test skips checking in frame 0, when nothing has been pushed yet. The n <=
        // size test keeps the index in range on the last frame.
        if (n > 0 && n <= mSteps.size() && mSteps[n - 1].check) {
            // Failures inside the check are labelled with the step's name.
            SCOPED_TRACE(mSteps[n - 1].what);
            mSteps[n - 1].check();
        }
        if (n < mSteps.size()) {
            if (mSteps[n].push)
                mSteps[n].push(*this);
        } else {
            // Set only when the whole script has run; the test asserts it after the loop returns.
            mFinished = true;
            requestQuit();
        }
    }
    // The bar is drawn every frame, because the library tests show that a bar never drawn has no
    // area and uses no mouse event.
    void draw() override
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        panel.draw();
    }
    // The checks expect these counts to stay put when the bar used an event and to rise by one
    // otherwise.
    void onMouseMove(app::MouseEvent) override { ++mSeen.moves; }
    void onMouseDrag(app::MouseEvent) override { ++mSeen.moves; }
    void onMousePress(app::MouseEvent) override { ++mSeen.presses; }
    void onMouseRelease(app::MouseEvent) override { ++mSeen.releases; }
    void onMouseWheel(app::MouseEvent) override { ++mSeen.wheels; }
    void onKeyPress(app::KeyEvent e) override
    {
        ++mSeen.keys;
        mSeen.lastKeyCode = e.code();
    }
    // The resize step expects this count to rise every time, whatever the bar does.
    void onWindowResized(app::ResizeEvent) override { ++mSeen.resizes; }

    // Public so the script's checks can read the bound values through appPtr.
    ParamPanel panel, second;
    // ballSize starts at 15 and scenePosition at (-600, -450, 0). The edit steps expect ballSize
    // to change and scenePosition to stay as it is.
    Quatf sceneRotation{0, 0, 0, 0};
    Vec3f scenePosition{-600, -450, 0};
    Vec3f sceneFeedback;
    float ballSize = 15.0f;

private:
    std::vector<Step>& mSteps;
    Seen& mSeen;
    bool& mFinished;
};

// Pushed events carry the application's SDL window ID so they belong to its window.
uint32_t windowOf(app::AppBasic& a) { return SDL_GetWindowID(a.renderer()->nativeWindow()); }

// state is SDL's button mask; passing SDL_BUTTON_LMASK makes the move a drag with the left button
// held.
void pushMotion(app::AppBasic& a, int x, int y, uint32_t state = 0)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = windowOf(a);
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    SDL_PushEvent(&e);
}

void pushButton(app::AppBasic& a, bool down, uint8_t button, int x, int y)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = windowOf(a);
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // clicks stays 1; the script's double click is made of two separate presses in a row.
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// The defaults put the pointer at (1100, 850), outside every bar. y is the step, +1 or -1 in the
// script.
void pushWheel(app::AppBasic& a, int y, int x = 1100, int yPos = 850)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = windowOf(a);
    e.wheel.y = y;
    // preciseY mirrors the integer step for code that reads the float amount.
    e.wheel.preciseY = float(y);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    e.wheel.mouseX = x;
    e.wheel.mouseY = yPos;
    SDL_PushEvent(&e);
}

// A key press, the text it types on the layout in use (none with control held), and its release.
void pushKey(app::AppBasic& a, SDL_Keycode sym, uint16_t mod, const char* text = nullptr)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = windowOf(a);
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    // The scancode is looked up from the keycode on the layout in use.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    // The text event sits between the press and the release, the order in which SDL reports
    // typing.
    if (text) {
        SDL_Event t = qv::test::textEvent(windowOf(a), text);
        SDL_PushEvent(&t);
    }
    // The same event is reused for the release, so it keeps its window, key and modifiers.
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
}

} // namespace

// Each step pushes real SDL events into a running application. A frame later, it compares the
// library's event record and the application's counters with a snapshot taken when the input was
// pushed.
TEST(ParamPanelRun, EventsReachTheBarOnceAndEditsThroughTheDrawnBarChangeTheVariable)
{
    // A reference to the live record, which keeps changing; before holds a copy.
    const TwEventRecord& rec = TwGetEventRecord();
    TwEventRecord before;
    Seen seen, seenBefore;
    // Filled in just before launch, so only step lambdas that run inside the loop may use it.
    PanelApp* appPtr = nullptr;
    // Set by the "find the ball size field" step from the field's drawn rectangle.
    int fieldX = 0, fieldY = 0;
    // Copies both the record and the counters, so checks compare deltas instead of totals.
    auto snapshot = [&] {
        before = rec;
        seenBefore = seen;
    };

    // The first step pushes nothing, which gives the panel a drawn frame before any input arrives.
    std::vector<Step> steps = {
        {"settle", nullptr, nullptr},
        {"move over the bar",
         [&](app::AppBasic& a) {
             snapshot();
             pushMotion(a, 100, 100);
         },
         [&] {
             // One motion event reaches the library exactly once.
             EXPECT_EQ(rec.mouseMotionCalls, before.mouseMotionCalls + 1);
             EXPECT_EQ(rec.lastMouseX, 100);
             // The point (100, 100) is over the bar, so the application does not see the move.
             EXPECT_EQ(seen.moves, seenBefore.moves) << "the bar used the move";
         }},
        {"move outside every bar",
         [&](app::AppBasic& a) {
             snapshot();
             pushMotion(a, 1100, 850);
         },
         [&] {
             EXPECT_EQ(rec.mouseMotionCalls, before.mouseMotionCalls + 1);
             // Outside the bars the library is still called, and the application sees the move
             // too.
             EXPECT_EQ(seen.moves, seenBefore.moves + 1);
         }},
        {"left press and release outside",
         [&](app::AppBasic& a) {
             snapshot();
             pushButton(a, true, SDL_BUTTON_LEFT, 1100, 850);
             pushButton(a, false, SDL_BUTTON_LEFT, 1100, 850);
         },
         [&] {
             // Press and release are two calls; the record keeps the last one, the release.
             EXPECT_EQ(rec.mouseButtonCalls, before.mouseButtonCalls + 2);
             EXPECT_EQ(rec.lastButton, TW_MOUSE_LEFT);
             EXPECT_EQ(rec.lastAction, TW_MOUSE_RELEASED);
             EXPECT_EQ(seen.presses, seenBefore.presses + 1);
             EXPECT_EQ(seen.releases, seenBefore.releases + 1);
         }},
        {"right press", [&](app::AppBasic& a) { pushButton(a, true, SDL_BUTTON_RIGHT, 1100, 850); },
         [&] {
             // No snapshot is taken here; only the button and action of the single press are
             // checked.
             EXPECT_EQ(rec.lastButton, TW_MOUSE_RIGHT);
             EXPECT_EQ(rec.lastAction, TW_MOUSE_PRESSED);
         }},
        {"right release", [&](app::AppBasic& a) { pushButton(a, false, SDL_BUTTON_RIGHT, 1100, 850); }, nullptr},
        {"middle press", [&](app::AppBasic& a) { pushButton(a, true, SDL_BUTTON_MIDDLE, 1100, 850); },
         [&] { EXPECT_EQ(rec.lastButton, TW_MOUSE_MIDDLE); }},
        {"middle release", [&](app::AppBasic& a) { pushButton(a, false, SDL_BUTTON_MIDDLE, 1100, 850); }, nullptr},
        {"wheel away",
         [&](app::AppBasic& a) {
             snapshot();
             // The library is given an absolute wheel position: +1 from 0 gives 1, and the
             // following -1 brings it back to 0.
             pushWheel(a, 1);
         },
         [&] {
             EXPECT_EQ(rec.mouseWheelCalls, before.mouseWheelCalls + 1);
             EXPECT_EQ(rec.lastWheelPos, 1);
             EXPECT_EQ(AntMgr::wheelPosition(), 1.0f);
             EXPECT_EQ(seen.wheels, seenBefore.wheels + 1);
         }},
        {"wheel back", [&](app::AppBasic& a) { pushWheel(a, -1); },
         [&] {
             EXPECT_EQ(rec.lastWheelPos, 0);
             // Still compared with the snapshot from "wheel away", so the two wheel steps add two
             // calls.
             EXPECT_EQ(rec.mouseWheelCalls, before.mouseWheelCalls + 2);
         }},
        {"Escape reaches the application",
         [&](app::AppBasic& a) {
             snapshot();
             pushKey(a, SDLK_ESCAPE, KMOD_NONE);
         },
         [&] {
             EXPECT_EQ(rec.keyPressedCalls, before.keyPressedCalls + 1);
             // With no edit in progress, Escape arrives as 27 in both the record and the
             // application.
             EXPECT_EQ(rec.lastKey, 27);
             EXPECT_EQ(seen.keys, seenBefore.keys + 1);
             EXPECT_EQ(seen.lastKeyCode, 27);
         }},
        {"shift", [&](app::AppBasic& a) { pushKey(a, SDLK_a, KMOD_LSHIFT, "A"); },
         [&] {
             EXPECT_EQ(rec.lastModifiers, 0x0003);
             // With the text "A", the key passed on is the typed character, not the lowercase
             // keycode.
             EXPECT_EQ(rec.lastKey, 'A');
         }},
        {"ctrl", [&](app::AppBasic& a) { pushKey(a, SDLK_a, KMOD_LCTRL); }, [&] { EXPECT_EQ(rec.lastModifiers, 0x00C0); }},
        {"alt", [&](app::AppBasic& a) { pushKey(a, SDLK_a, KMOD_LALT); }, [&] { EXPECT_EQ(rec.lastModifiers, 0x0100); }},
        {"all three", [&](app::AppBasic& a) { pushKey(a, SDLK_a, KMOD_LALT | KMOD_RCTRL | KMOD_RSHIFT); },
         [&] {
             EXPECT_EQ(rec.lastModifiers, 0x01C3);
             // Five key presses since the Escape snapshot: Escape, shift, ctrl, alt and all three
             // together.
             EXPECT_EQ(rec.keyPressedCalls, before.keyPressedCalls + 5);
         }},
        {"the layout's own character: the AZERTY 2 key types e acute",
         [&](app::AppBasic& a) { pushKey(a, SDLK_2, KMOD_NONE, "\xc3\xa9"); },
         [&] {
             // e acute is code 233; as a signed 8-bit char that is 233 − 256 = −23. No modifier is
             // held.
             EXPECT_EQ(rec.lastKey, -23) << "the 8-bit character, sign-extended";
             EXPECT_EQ(rec.lastModifiers, 0);
         }},
        {"resize",
         [&](app::AppBasic& a) {
             snapshot();
             // The resize is handed to the application directly, not through SDL.
             a.deliverResize(app::ResizeEvent(1180, 880));
         },
         [&] {
             EXPECT_EQ(rec.windowSizeCalls, before.windowSizeCalls + 1);
             EXPECT_EQ(rec.windowWidth, 1180);
             EXPECT_EQ(rec.windowHeight, 880);
             EXPECT_EQ(seen.resizes, seenBefore.resizes + 1) << "resize always reaches the application";
         }},
        {"find the ball size field",
         [&](app::AppBasic&) {
             int r[4] = {};
             // The rect parameter gives the left, top, right and bottom of the field as last
             // drawn, so it is only valid after a frame.
             ASSERT_EQ(TwGetParam(appPtr->panel.bar(), "ball size", "rect", TW_PARAM_INT32, 4, r), 4);
             ASSERT_GT(r[2], r[0]);
             // Centre of the field: a rect of 20, 100, 220, 120 gives (120, 110).
             fieldX = (r[0] + r[2]) / 2;
             fieldY = (r[1] + r[3]) / 2;
         },
         nullptr},
        {"move onto the field", [&](app::AppBasic& a) { pushMotion(a, fieldX, fieldY); }, nullptr},
        {"press on the field", [&](app::AppBasic& a) { pushButton(a, true, SDL_BUTTON_LEFT, fieldX, fieldY); }, nullptr},
        {"Escape goes to the edit",
         [&](app::AppBasic& a) {
             snapshot();
             pushKey(a, SDLK_ESCAPE, KMOD_NONE);
         },
         [&] {
             EXPECT_EQ(rec.keyPressedCalls, before.keyPressedCalls + 1);
             // While the value is being edited, the bar keeps Escape from the application.
             EXPECT_EQ(seen.keys, seenBefore.keys) << "the bar used the key while a value was being edited";
         }},
        {"drag", [&](app::AppBasic& a) { pushMotion(a, fieldX + 40, fieldY, SDL_BUTTON_LMASK); }, nullptr},
        {"release", [&](app::AppBasic& a) { pushButton(a, false, SDL_BUTTON_LEFT, fieldX + 40, fieldY); }, nullptr},
        {"the variable changed", nullptr,
         [&] {
             // At 0.1 per pixel, 15 + 40 × 0.1 = 19, inside the allowed range of 16 to 25.
             EXPECT_GT(appPtr->ballSize, 16.0f) << "40 pixels at 0.1 per pixel";
             EXPECT_LT(appPtr->ballSize, 25.0f);
             // Only the dragged field was written; the other bound vector keeps its starting
             // value.
             EXPECT_EQ(appPtr->scenePosition, Vec3f(-600, -450, 0));
         }},
        {"Escape reaches the application again",
         [&](app::AppBasic& a) {
             snapshot();
             // The drag ended with the release, so Escape reaches the application again.
             pushKey(a, SDLK_ESCAPE, KMOD_NONE);
         },
         [&] { EXPECT_EQ(seen.keys, seenBefore.keys + 1); }},
        // A double click on the field edits its text (all of it selected); on AZERTY the
        // digits are typed with shift, and the field takes the layout's characters. The two
        // presses reach ImGui two frames apart, well inside its 0.3 s double-click time.
        {"double click on the field",
         [&](app::AppBasic& a) {
             // The pointer is moved onto the field first, so both clicks land there.
             pushMotion(a, fieldX, fieldY);
             for (int i = 0; i < 2; ++i) {
                 pushButton(a, true, SDL_BUTTON_LEFT, fieldX, fieldY);
                 pushButton(a, false, SDL_BUTTON_LEFT, fieldX, fieldY);
             }
         },
         nullptr},
        {"the clicks reach the bar one frame each", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"type 1 and 2 with shift on AZERTY, then Return",
         [&](app::AppBasic& a) {
             snapshot();
             // The field takes "1" and "2" from the text events in place of the selected text, and
             // Return ends the edit, leaving 12.
             pushKey(a, SDLK_1, KMOD_LSHIFT, "1");
             pushKey(a, SDLK_2, KMOD_LSHIFT, "2");
             pushKey(a, SDLK_RETURN, KMOD_NONE);
         },
         [&] { EXPECT_EQ(seen.keys, seenBefore.keys) << "the bar used the keys while its text was edited"; }},
        {"the typed keys reach the bar one frame each", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"the field took the typed value", nullptr, [&] { EXPECT_EQ(appPtr->ballSize, 12.0f); }},
    };

    // Stays false if the loop ends before the script has run out.
    bool finished = false;
    auto app = std::make_unique<PanelApp>(steps, seen, finished);
    appPtr = app.get();
    // The clock is set before launchApp takes ownership of the application, since the pointer is
    // moved into it.
    app->setClock(std::make_shared<app::DrivenClock>());
    app::launchApp(std::move(app), std::make_shared<app::RendererGl>(0), "panel test");
    // Confirms that the loop ran every step before quitting.
    EXPECT_TRUE(finished);
}
