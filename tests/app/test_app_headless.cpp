// The application framework on SDL's offscreen driver: lifecycle order, frame counting, quit paths, input, read-back.
#include "app/AppBasic.h"
#include "app/AppImplSdl.h"
#include "app/RendererGl.h"
#include "tests/support/SdlEvents.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using namespace qv;
using namespace qv::app;

namespace {

// What a test app saw; outlives the app, which launchApp destroys.
struct Record {
    // Lifecycle and event lines in the order they happened. The tests compare the whole list or
    // filter it by the line's first word.
    std::vector<std::string> log;
    // elapsedFrames() as each update and each draw saw it.
    // Lifecycle.OrderFramesAndRequestQuitFromUpdate shows that the count grows by one between a
    // frame's update and its draw.
    std::vector<uint32_t> framesInUpdate, framesInDraw;
    std::vector<double> secondsInDraw;
    std::vector<float> fpsInDraw;
    // These start opposite to the outcome the tests expect, so a hook that never ran fails the
    // check instead of passing by default.
    bool contextInSetup = false;
    bool contextInCleanup = true;
    bool rendererContextInCleanup = true;
    // The title as Settings reported it to configureSettings, which is the name passed to
    // launchApp.
    std::string title;
};

// A configurable application that logs its lifecycle and events.
class TestApp : public AppBasic {
public:
    // The app keeps only a reference, so the Record must outlive it. launchApp destroys the app
    // before returning, which is why logs end in "destroyed".
    explicit TestApp(Record& r) : mRec(r) {}
    ~TestApp() override { mRec.log.push_back("destroyed"); }

    // Optional per-test hooks. Each runs after its method's log line, so the log records the call
    // before anything the hook does.
    std::function<void(Settings*)> onSettings;
    std::function<void(TestApp&)> onSetup, onUpdate, onDraw;

    void configureSettings(Settings* s) override
    {
        mRec.log.push_back("configure");
        mRec.title = s->title();
        // Every test window starts at 320x240, which the resize lines and read-back sizes rely on.
        // onSettings runs after this, so a test can replace the size.
        s->setWindowSize(320, 240);
        if (onSettings)
            onSettings(s);
    }
    void setup() override
    {
        mRec.log.push_back("setup");
        // This records whether a GL context is current while setup runs.
        mRec.contextInSetup = SDL_GL_GetCurrentContext() != nullptr;
        if (onSetup)
            onSetup(*this);
    }
    void onWindowResized(ResizeEvent e) override
    {
        mRec.log.push_back("resize " + std::to_string(e.width()) + "x" + std::to_string(e.height()));
    }
    void update() override
    {
        mRec.log.push_back("update");
        mRec.framesInUpdate.push_back(elapsedFrames());
        if (onUpdate)
            onUpdate(*this);
    }
    void draw() override
    {
        mRec.log.push_back("draw");
        mRec.framesInDraw.push_back(elapsedFrames());
        mRec.secondsInDraw.push_back(elapsedSeconds());
        mRec.fpsInDraw.push_back(averageFps());
        glClear(GL_COLOR_BUFFER_BIT);
        if (onDraw)
            onDraw(*this);
    }
    void cleanup() override
    {
        mRec.log.push_back("cleanup");
        mRec.contextInCleanup = SDL_GL_GetCurrentContext() != nullptr;
        // Every launch in this file passes a RendererGl or a subclass of it, which this cast
        // relies on.
        mRec.rendererContextInCleanup = static_cast<RendererGl&>(*renderer()).context() != nullptr;
    }
    void onKeyPress(KeyEvent e) override { logKey("keydown", e); }
    void onKeyRelease(KeyEvent e) override { logKey("keyup", e); }
    void onMousePress(MouseEvent e) override { logMouse("press", e); }
    void onMouseRelease(MouseEvent e) override { logMouse("release", e); }
    void onMouseDrag(MouseEvent e) override { logMouse("drag", e); }
    void onMouseMove(MouseEvent e) override { logMouse("move", e); }
    void onMouseWheel(MouseEvent e) override
    {
        char buf[64];
        // Two decimals let a wheel step of plus or minus one compare as plain text, such as "wheel
        // -1.00".
        std::snprintf(buf, sizeof buf, "wheel %.2f", double(e.wheelIncrement()));
        mRec.log.push_back(buf);
    }

    void onFilesDropped(FileDropEvent e) override
    {
        std::string line = "drop";
        // All files of one drop go on a single line in the event's order, so a grouped drop shows
        // as one entry.
        for (const auto& f : e.files())
            line += " " + f;
        mRec.log.push_back(line);
    }

    Record& rec() { return mRec; }

private:
    void logKey(const char* kind, const KeyEvent& e)
    {
        char buf[96];
        // The character is logged as an int, so a char above 127 prints as a negative number in
        // the expectations.
        std::snprintf(buf, sizeof buf, "%s code=%d char=%d mods=%u", kind, e.code(), int(e.character()), e.modifiers());
        mRec.log.push_back(buf);
    }
    void logMouse(const char* kind, const MouseEvent& e)
    {
        char buf[96];
        // The initiator is the button that started the event. The expectations show 0 for drags
        // and moves and for the release that follows a focus loss.
        std::snprintf(buf, sizeof buf, "%s i=%d %d,%d", kind, e.initiator(), e.x(), e.y());
        mRec.log.push_back(buf);
    }
    Record& mRec;
};

// Launches a test app on a driven clock (frames never wait in real time).
void run(std::unique_ptr<TestApp> app, int32_t antiAliasLevel = 0)
{
    // A DrivenClock steps time per frame instead of waiting. It is set before launchApp, which
    // takes ownership of the app.
    app->setClock(std::make_shared<DrivenClock>());
    // No argc or argv is passed, so these apps see no command line.
    launchApp(std::move(app), std::make_shared<RendererGl>(antiAliasLevel), "headless test");
}

} // namespace

// A quit requested during a frame's update still lets that frame draw, and then cleanup and
// destruction follow.
TEST(Lifecycle, OrderFramesAndRequestQuitFromUpdate)
{
    Record rec;
    auto app = std::make_unique<TestApp>(rec);
    app->onUpdate = [](TestApp& a) {
        if (a.elapsedFrames() == 2)
            a.requestQuit(); // the third frame still draws
    };
    run(std::move(app));

    EXPECT_EQ(rec.title, "headless test");
    EXPECT_EQ(rec.log, (std::vector<std::string>{"configure", "setup", "resize 320x240", "update", "draw", "update",
                                                 "draw", "update", "draw", "cleanup", "destroyed"}));
    EXPECT_TRUE(rec.contextInSetup);
    EXPECT_FALSE(rec.contextInCleanup) << "cleanup runs after the context is gone";
    EXPECT_FALSE(rec.rendererContextInCleanup);
    // Updates see 0, 1, 2 while draws see 1, 2, 3: the frame count rises between a frame's update
    // and its draw.
    EXPECT_EQ(rec.framesInUpdate, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(rec.framesInDraw, (std::vector<uint32_t>{1, 2, 3}));
    // runningApp() is cleared once launchApp returns.
    EXPECT_EQ(runningApp(), nullptr);
}

TEST(Lifecycle, DrivenClockAdvancesOnePeriodPerFrameAndAverageFpsWaitsOneSecond)
{
    Record rec;
    auto app = std::make_unique<TestApp>(rec);
    // A quit in the update at count 69 still draws that frame, giving the 70 draws asserted below.
    app->onUpdate = [](TestApp& a) {
        if (a.elapsedFrames() == 69)
            a.requestQuit();
    };
    run(std::move(app));

    ASSERT_EQ(rec.secondsInDraw.size(), 70u);
    // The expected step is one 60 fps period computed in float and then widened. The 1e-12
    // tolerance means the driven clock must step by exactly that amount each frame.
    const double period = double(1.0f / 60.0f);
    for (std::size_t i = 1; i < rec.secondsInDraw.size(); ++i)
        EXPECT_NEAR(rec.secondsInDraw[i] - rec.secondsInDraw[i - 1], period, 1e-12);
    bool sampled = false;
    for (std::size_t i = 0; i < rec.fpsInDraw.size(); ++i) {
        const double now = rec.secondsInDraw[i];
        // averageFps stays 0 until more than a second has passed. The first nonzero value must
        // equal the draws so far (i + 1) divided by the time t of that draw, which is close to 60
        // at one period per frame.
        if (!sampled && now > 1.0) {
            sampled = true;
            EXPECT_NEAR(rec.fpsInDraw[i], double(i + 1) / now, 1e-3) << "first sample covers the time since construction";
        } else if (!sampled) {
            // Only the draws before the first sample are checked; later values are not tested.
            EXPECT_EQ(rec.fpsInDraw[i], 0.0f) << "frame " << i << " at " << now;
        }
    }
    EXPECT_TRUE(sampled);
}

// A quit requested in configureSettings makes launchApp return before any window system is
// started, so setup, update and cleanup never run.
TEST(Lifecycle, QuitRequestedInSettingsReturnsWithoutWindow)
{
    Record rec;
    auto app = std::make_unique<TestApp>(rec);
    app->onSettings = [](AppBasic::Settings* s) { s->setQuitRequested(); };
    run(std::move(app));
    EXPECT_EQ(rec.log, (std::vector<std::string>{"configure", "destroyed"}));
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "no window system was started";
}

// An exception from update leaves launchApp, yet the app is still destroyed, video is shut down
// and runningApp is cleared. The test does not check whether cleanup ran.
TEST(Lifecycle, ExceptionFromUpdateLeavesLaunchAppAndClosesEverything)
{
    Record rec;
    auto app = std::make_unique<TestApp>(rec);
    app->onUpdate = [](TestApp& a) {
        if (a.elapsedFrames() == 1)
            throw std::runtime_error("update failed");
    };
    EXPECT_THROW(run(std::move(app)), std::runtime_error);
    EXPECT_EQ(rec.log.back(), "destroyed");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(runningApp(), nullptr);
}

TEST(Lifecycle, CloseRequestEndsTheLoop)
{
    Record rec;
    auto app = std::make_unique<TestApp>(rec);
    // A failed ASSERT inside the hook only returns from the lambda, but it still marks the test as
    // failed. It catches a loop that never ended.
    app->onUpdate = [](TestApp& a) {
        if (a.elapsedFrames() == 1) {
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_CLOSE;
            // The event names the app's own window by its id, as a real close would.
            e.window.windowID = SDL_GetWindowID(a.renderer()->nativeWindow());
            SDL_PushEvent(&e);
        }
        ASSERT_LT(a.elapsedFrames(), 5u) << "the close request was not seen";
    };
    run(std::move(app));
    const auto& log = rec.log;
    // The close pushed in the update at count 1 ends the loop after that frame, so exactly two
    // updates run.
    EXPECT_EQ(std::count(log.begin(), log.end(), "update"), 2);
    // Cleanup is the second-to-last entry, just before destruction.
    EXPECT_EQ(log[log.size() - 2], "cleanup");
}

namespace {

SDL_Event keyDown(SDL_Keycode sym, uint16_t mod)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    // The scancode is whatever SDL maps the keycode to on the current layout. The window id is
    // filled in when the event is pushed.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    return e;
}

// The text SDL types for the key pressed before it (the window is filled in when it is pushed).
SDL_Event text(const char* utf8) { return qv::test::textEvent(0, utf8); }

SDL_Event button(bool down, uint8_t which, int x, int y)
{
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = which;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// A nonzero button mask makes the back end report a drag, and a zero mask a move, as the "press,
// drag, release" case expects.
SDL_Event motion(int x, int y, uint32_t state)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.state = state;
    return e;
}

// Like the other builders, this leaves the window id to be filled in when the event is pushed.
SDL_Event focusLost()
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

SDL_Event wheel(int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = y;
    e.wheel.preciseY = float(y);
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    // The pointer position is set but never appears in the log, which shows only the wheel
    // increment.
    e.wheel.mouseX = 30;
    e.wheel.mouseY = 40;
    return e;
}

SDL_Event drop(uint32_t type, const char* file)
{
    SDL_Event e{};
    e.type = type;
    e.drop.file = file ? SDL_strdup(file) : nullptr; // the back end frees it, as SDL's own events
    return e;
}

} // namespace

// Each case gets a fresh app. All of its events are pushed during the first update, and the app
// quits at count 2, leaving later frames to handle them.
TEST(Input, SyntheticSdlEventsThroughTheBackEnd)
{
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<std::string> expected;
    };
    // The expected lines omit the registered callback's entries, which are added below except in
    // the case that tests the callback.
    const std::vector<Case> cases = {
        {"shift+A", {keyDown(SDLK_a, KMOD_LSHIFT), text("A")}, {"keydown code=97 char=65 mods=8"}},
        {"ctrl+A", {keyDown(SDLK_a, KMOD_LCTRL)}, {"keydown code=97 char=97 mods=32"}},
        {"right shift", {keyDown(SDLK_RSHIFT, KMOD_RSHIFT)}, {"keydown code=303 char=0 mods=8"}},
        {"escape", {keyDown(SDLK_ESCAPE, 0)}, {"keydown code=27 char=27 mods=0"}},
        {"F1", {keyDown(SDLK_F1, 0)}, {"keydown code=282 char=0 mods=0"}},
        {"keypad 5", {keyDown(SDLK_KP_5, KMOD_NUM), text("5")}, {"keydown code=261 char=53 mods=0"}},
        {"keypad without num lock", {keyDown(SDLK_KP_8, 0), keyDown(SDLK_KP_PERIOD, 0)},
         {"keydown code=273 char=0 mods=0", "keydown code=127 char=0 mods=0"}},
        {"press, drag, release",
         {button(true, SDL_BUTTON_LEFT, 10, 11), motion(12, 13, SDL_BUTTON_LMASK), button(false, SDL_BUTTON_LEFT, 12, 13),
          motion(14, 15, 0)},
         {"press i=1 10,11", "drag i=0 12,13", "release i=1 12,13", "move i=0 14,15"}},
        {"focus loss while held",
         {button(true, SDL_BUTTON_RIGHT, 5, 6), motion(7, 8, SDL_BUTTON_RMASK), focusLost(), focusLost(),
          motion(9, 9, 0)},
         {"press i=2 5,6", "drag i=0 7,8", "release i=0 7,8", "move i=0 9,9"}},
        {"wheel away and towards", {wheel(1), wheel(-1)}, {"wheel 1.00", "wheel -1.00"}},
        {"files dropped together",
         {drop(SDL_DROPBEGIN, nullptr), drop(SDL_DROPFILE, "/tmp/one"), drop(SDL_DROPFILE, "/tmp/two"),
          drop(SDL_DROPCOMPLETE, nullptr)},
         {"drop /tmp/one /tmp/two"}},
        {"handled by a callback", {keyDown(SDLK_x, 0), text("x"), keyDown(SDLK_y, 0), text("y")},
         {"callback 120", "callback 121", "keydown code=121 char=121 mods=0"}},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Record rec;
        auto app = std::make_unique<TestApp>(rec);
        auto* raw = app.get();
        // The "handled by a callback" case expects no keydown line after "callback 120". This
        // shows that a press the callback claims does not reach onKeyPress.
        raw->registerKeyPress([&rec](KeyEvent e) {
            rec.log.push_back("callback " + std::to_string(e.code()));
            return e.code() == 120; // 'x' is handled here
        });
        // The events are copied into a mutable lambda so that window ids can be written into them
        // before each push.
        std::vector<SDL_Event> events = c.events;
        raw->onUpdate = [events](TestApp& a) mutable {
            if (a.elapsedFrames() == 0) {
                const uint32_t id = SDL_GetWindowID(a.renderer()->nativeWindow());
                for (SDL_Event& e : events) {
                    // The drop kinds form one numeric range from SDL_DROPFILE to SDL_DROPCOMPLETE.
                    // Every other kind this test sends takes its id through the key member.
                    if (e.type < SDL_DROPFILE || e.type > SDL_DROPCOMPLETE)
                        e.key.windowID = id; // the window id sits at the same place in these event kinds
                    else
                        e.drop.windowID = id;
                    SDL_PushEvent(&e);
                }
            }
            if (a.elapsedFrames() == 2)
                a.requestQuit();
        };
        run(std::move(app));
        std::vector<std::string> seen;
        for (const auto& s : rec.log) {
            // This keeps only input lines and drops lifecycle entries. The "key" prefix matches
            // both keydown and keyup.
            if (s.rfind("key", 0) == 0 || s.rfind("callback", 0) == 0 || s.rfind("press", 0) == 0 ||
                s.rfind("release", 0) == 0 || s.rfind("drag", 0) == 0 || s.rfind("move", 0) == 0 ||
                s.rfind("wheel", 0) == 0 || s.rfind("drop", 0) == 0)
                seen.push_back(s);
        }
        std::vector<std::string> expected = c.expected;
        // For the other cases, a "callback N" line is inserted before each keydown, with N read
        // back from it; for example "keydown code=97 ..." gets "callback 97" just above it.
        if (std::string(c.name) != "handled by a callback") {
            // Every key press passes the (unhandling) callback first.
            expected.clear();
            for (const auto& s : c.expected) {
                if (s.rfind("keydown", 0) == 0) {
                    int code = 0;
                    std::sscanf(s.c_str(), "keydown code=%d", &code);
                    expected.push_back("callback " + std::to_string(code));
                }
                expected.push_back(s);
            }
        }
        EXPECT_EQ(seen, expected);
    }
}

// Case n's keys are pushed during the update at count n, after a "case n" marker. The test relies
// on those events being handled before the next update logs its marker.
TEST(Input, CharactersFollowTheKeyboardLayout)
{
    // One key as SDL reports it on a layout: its place on the keyboard, its keycode there, the
    // modifiers, and the text it types (none with control held).
    struct Key { SDL_Scancode place; SDL_Keycode sym; uint16_t mod; const char* text; };
    struct Case { const char* what; std::vector<Key> keys; std::vector<std::string> expected; };
    // Each expected list gives only the presses. The matching releases are derived below.
    const Case cases[] = {
        // German (QWERTZ)
        {"de: the key right of T types z", {{SDL_SCANCODE_Y, SDLK_z, 0, "z"}}, {"keydown code=122 char=122 mods=0"}},
        {"de: the key left of X types y", {{SDL_SCANCODE_Z, SDLK_y, 0, "y"}}, {"keydown code=121 char=121 mods=0"}},
        {"de: shift 7 types a slash", {{SDL_SCANCODE_7, SDLK_7, KMOD_LSHIFT, "/"}}, {"keydown code=55 char=47 mods=8"}},
        {"de: shift 2 types a double quote", {{SDL_SCANCODE_2, SDLK_2, KMOD_RSHIFT, "\""}},
         {"keydown code=50 char=34 mods=8"}},
        {"de: o umlaut, a key the table does not know", {{SDL_SCANCODE_SEMICOLON, 0xF6, 0, "\xc3\xb6"}},
         {"keydown code=0 char=-10 mods=0"}},
        {"de: AltGr Q types @", {{SDL_SCANCODE_Q, SDLK_q, KMOD_MODE, "@"}}, {"keydown code=113 char=64 mods=0"}},
        {"de: AltGr E types the euro sign, beyond 8 bits", {{SDL_SCANCODE_E, SDLK_e, KMOD_MODE, "\xe2\x82\xac"}},
         {"keydown code=101 char=0 mods=0"}},
        {"de: control ignored on the key left of X", {{SDL_SCANCODE_Z, SDLK_y, KMOD_LCTRL, nullptr}},
         {"keydown code=121 char=121 mods=32"}},
        {"de: a dead circumflex, then e", {{SDL_SCANCODE_GRAVE, SDLK_CARET, 0, nullptr}, {SDL_SCANCODE_E, SDLK_e, 0, "\xc3\xaa"}},
         {"keydown code=0 char=0 mods=0", "keydown code=101 char=-22 mods=0"}},
        // French (AZERTY)
        // (SDL gives the digit keys their digits' keycodes on every layout.)
        {"fr: the 1 key types &", {{SDL_SCANCODE_1, SDLK_1, 0, "&"}}, {"keydown code=49 char=38 mods=0"}},
        {"fr: shift with the 1 key types 1", {{SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, "1"}},
         {"keydown code=49 char=49 mods=8"}},
        {"fr: the 2 key types e acute", {{SDL_SCANCODE_2, SDLK_2, 0, "\xc3\xa9"}}, {"keydown code=50 char=-23 mods=0"}},
        {"fr: the 4 key types an apostrophe", {{SDL_SCANCODE_4, SDLK_4, 0, "'"}}, {"keydown code=52 char=39 mods=0"}},
        {"fr: the key right of the 0 key types a closing parenthesis", {{SDL_SCANCODE_MINUS, SDLK_RIGHTPAREN, 0, ")"}},
         {"keydown code=0 char=41 mods=0"}},
        {"fr: a sits where q is", {{SDL_SCANCODE_Q, SDLK_a, KMOD_CAPS, "A"}}, {"keydown code=97 char=65 mods=0"}},
        {"fr: AltGr with the 0 key types @", {{SDL_SCANCODE_0, SDLK_0, KMOD_MODE, "@"}}, {"keydown code=48 char=64 mods=0"}},
        {"fr: control ignored on the 1 key (SDL types symbols with control)", {{SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, "&"}},
         {"keydown code=49 char=38 mods=32"}},
        {"fr: control and shift on the a key", {{SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL | KMOD_LSHIFT, nullptr}},
         {"keydown code=97 char=65 mods=40"}},
        // Either layout
        {"Escape, Return and Backspace keep their control characters",
         {{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, nullptr}, {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, nullptr},
          {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL, nullptr}},
         {"keydown code=27 char=27 mods=0", "keydown code=13 char=13 mods=0", "keydown code=8 char=8 mods=32"}},
    };
    const std::size_t caseCount = sizeof cases / sizeof cases[0];

    // One case per frame, each key pressed, typed and released; the log is cut at each case.
    Record rec;
    auto app = std::make_unique<TestApp>(rec);
    // The hook captures rec and cases by reference; both live until launchApp returns within this
    // test.
    app->onUpdate = [&](TestApp& a) {
        const std::size_t n = a.elapsedFrames();
        rec.log.push_back("case " + std::to_string(n));
        // The marker for count caseCount is logged too, but it belongs to the quit frame and the
        // bound below ignores it.
        if (n == caseCount) {
            a.requestQuit();
            return;
        }
        const uint32_t window = SDL_GetWindowID(a.renderer()->nativeWindow());
        for (const Key& k : cases[n].keys) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.windowID = window;
            e.key.state = SDL_PRESSED;
            e.key.keysym.scancode = k.place;
            e.key.keysym.sym = k.sym;
            e.key.keysym.mod = k.mod;
            SDL_PushEvent(&e);
            // Any typed text goes between press and release, as SDL sends text after the key that
            // typed it. Keys with null text type nothing.
            if (k.text) {
                SDL_Event t = qv::test::textEvent(window, k.text);
                SDL_PushEvent(&t);
            }
            // The same event is reused for the release, with only its type and state changed, so
            // the release carries the press's keysym and modifiers.
            e.type = SDL_KEYUP;
            e.key.state = SDL_RELEASED;
            SDL_PushEvent(&e);
        }
    };
    run(std::move(app));

    std::vector<std::vector<std::string>> seen(caseCount);
    int current = -1;
    for (const std::string& line : rec.log) {
        // substr(5) skips the "case " prefix to get the case number.
        if (line.rfind("case ", 0) == 0)
            current = std::stoi(line.substr(5));
        else if (current >= 0 && std::size_t(current) < caseCount && line.rfind("key", 0) == 0)
            seen[std::size_t(current)].push_back(line);
    }
    for (std::size_t i = 0; i < caseCount; ++i) {
        SCOPED_TRACE(cases[i].what);
        // Each release follows its press and carries the press's character.
        std::vector<std::string> expected;
        for (const std::string& press : cases[i].expected) {
            expected.push_back(press);
            // substr(7) drops the word "keydown", so each release must report the same code,
            // character and modifiers as its press.
            expected.push_back("keyup" + press.substr(7));
        }
        EXPECT_EQ(seen[i], expected);
    }
}

TEST(Renderer, PixelAtWindowCoordinatesReadsBackThere)
{
    Record rec;
    Surface8u whole, area, empty;
    auto app = std::make_unique<TestApp>(rec);
    app->onDraw = [&](TestApp& a) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 0, 0);
        glBegin(GL_POINTS);
        // A point at a pixel's centre lights exactly one pixel, at column 10 and row 20 of the
        // window.
        glVertex2f(10.5f, 20.5f);
        glEnd();
        whole = a.renderer()->readWindowPixels(Recti(0, 0, 320, 240));
        // The Recti corners (5,10) and (25,40) give a 20x30 surface, in which the lit pixel sits
        // at (5,10).
        area = a.renderer()->readWindowPixels(Recti(5, 10, 25, 40));
        // A rectangle of zero width reads back as an empty surface.
        empty = a.renderer()->readWindowPixels(Recti(5, 10, 5, 40));
        a.requestQuit();
    };
    run(std::move(app));

    ASSERT_EQ(whole.width(), 320);
    ASSERT_EQ(whole.height(), 240);
    EXPECT_EQ(whole.channelOrder(), ChannelOrder::RGB);
    // A pixel counts as red when its first channel is above 200 and its second below 50.
    auto red = [](const Surface8u& s, int x, int y) { return s.pixel(x, y)[0] > 200 && s.pixel(x, y)[1] < 50; };
    EXPECT_TRUE(red(whole, 10, 20));
    EXPECT_FALSE(red(whole, 10, 19));
    EXPECT_FALSE(red(whole, 10, 21));
    EXPECT_FALSE(red(whole, 11, 20));
    // If rows came back bottom first, the point would show at row 219.
    EXPECT_FALSE(red(whole, 10, 240 - 1 - 20)) << "rows must be top first";
    ASSERT_EQ(area.width(), 20);
    ASSERT_EQ(area.height(), 30);
    EXPECT_TRUE(red(area, 5, 10));
    EXPECT_FALSE(red(area, 5, 11));
    EXPECT_TRUE(empty.empty());
}

TEST(WindowRules, ScreenSizePowerSavingCursorAndArguments)
{
    // A width below 1 opens a window the size of the screen; power saving stays allowed by default.
    {
        Record rec;
        bool screenSaver = false;
        SDL_DisplayMode desktop{};
        auto app = std::make_unique<TestApp>(rec);
        // A width below 1 asks for the screen's size.
        app->onSettings = [](AppBasic::Settings* s) { s->setWindowSize(0, 0); };
        app->onSetup = [&](TestApp&) {
            screenSaver = SDL_IsScreenSaverEnabled() == SDL_TRUE;
            SDL_GetDesktopDisplayMode(0, &desktop);
        };
        app->onUpdate = [](TestApp& a) { a.requestQuit(); };
        run(std::move(app));
        // Entry 2 is the first resize, coming after "configure" and "setup".
        EXPECT_EQ(rec.log[2], "resize " + std::to_string(desktop.w) + "x" + std::to_string(desktop.h));
        EXPECT_GT(desktop.w, 0);
        EXPECT_TRUE(screenSaver);
    }
    // blockPowerSaving keeps the screen saver off; hides outnumbering the full-screen window's
    // show keep the cursor hidden; the command line reaches the app.
    {
        Record rec;
        bool screenSaver = true;
        int cursor = -1;
        std::vector<std::string> args;
        std::string folder;
        // The counter is read before the launch so the change can be checked: three hides (two in
        // settings, one in setup) and the full-screen window's one show leave it lower by 2.
        const int32_t counterBefore = platform::cursorCounter();
        auto app = std::make_unique<TestApp>(rec);
        TestApp* raw = app.get();
        app->onSettings = [raw](AppBasic::Settings* s) {
            s->setBlockPowerSaving();
            s->setFullScreen();
            s->setFullScreenSize(640, 480);
            raw->hideCursor();
            raw->hideCursor();
        };
        app->onSetup = [&](TestApp& a) {
            a.hideCursor();
            screenSaver = SDL_IsScreenSaverEnabled() == SDL_TRUE;
        };
        app->onUpdate = [&](TestApp& a) {
            cursor = SDL_ShowCursor(SDL_QUERY);
            args = a.commandLineArgs();
            folder = a.executableFolder();
            a.requestQuit();
        };
        app->setClock(std::make_shared<DrivenClock>());
        // argv ends in a null entry, as a real one does, and argc 3 counts only the strings before
        // it.
        char arg0[] = "/opt/quelvane/show", arg1[] = "--fast", arg2[] = "\xc3\xa9t\xc3\xa9";
        char* argv[] = {arg0, arg1, arg2, nullptr};
        launchApp(std::move(app), std::make_shared<RendererGl>(0), "rules", 3, argv);
        EXPECT_FALSE(screenSaver);
        EXPECT_EQ(cursor, SDL_DISABLE);
        EXPECT_EQ(platform::cursorCounter(), counterBefore - 2);
        EXPECT_EQ(args, (std::vector<std::string>{"/opt/quelvane/show", "--fast", "\xc3\xa9t\xc3\xa9"}));
        ASSERT_FALSE(folder.empty());
        EXPECT_EQ(folder.back(), '/');
        // This puts the process-wide counter back for the tests that run after this one.
        platform::adjustCursorCounter(2);
    }
}

TEST(Lifecycle, WindowWithoutGlFailsWithAClearError)
{
    // SDL's dummy driver offers no GL: the launch stops with the window error instead of running blind.
    const char* before = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = before ? before : "";
    // setenv changes the whole process, so the value is put back before the assertions, and a
    // failing check cannot leave the dummy driver set for later tests.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Record rec;
    std::string message;
    try {
        run(std::make_unique<TestApp>(rec));
    } catch (const WindowExc& e) {
        message = e.what();
    }
    if (before)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    EXPECT_NE(message.find("Could not create the window"), std::string::npos) << message;
    // The failure comes before setup, so only configure and destruction are logged.
    EXPECT_EQ(rec.log, (std::vector<std::string>{"configure", "destroyed"})) << "no setup without a window";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

// Environment variables set for one scope and put back at its end.
class ScopedEnvironment {
public:
    // The old value is saved before it is changed, so the destructor can restore it. A null value
    // unsets the variable.
    void set(const char* name, const char* value)
    {
        remember(name);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // Restoring in reverse means a variable set twice in one scope ends at the value it had
        // before the first set.
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) {
            if (it->second.first)
                setenv(it->first.c_str(), it->second.second.c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    void remember(const char* name)
    {
        const char* v = std::getenv(name);
        // The flag keeps an unset variable apart from one set to an empty string.
        mSaved.push_back({name, {v != nullptr, v ? v : ""}});
    }
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> mSaved;
};

TEST(Lifecycle, NoWindowSystemFailsInsteadOfDrawingNowhere)
{
    // Without a display and without a driver asked for, SDL would fall back to its offscreen
    // driver and the program would run with no visible window.
    std::string message;
    Record rec;
    const std::string runtimeDir = testing::TempDir();
    {
        ScopedEnvironment env;
        env.set("SDL_VIDEODRIVER", nullptr);
        env.set("DISPLAY", nullptr);
        env.set("WAYLAND_DISPLAY", nullptr);
        // XDG_RUNTIME_DIR is pointed at the test's temporary folder instead of being left as it
        // was.
        env.set("XDG_RUNTIME_DIR", runtimeDir.c_str());
        try {
            run(std::make_unique<TestApp>(rec));
        } catch (const WindowExc& e) {
            message = e.what();
        }
    }
    // rfind at position 0 returns 0 only when the message starts with that text.
    EXPECT_EQ(message.rfind("Could not start the window system: no window system could be reached", 0), 0u)
        << message;
    EXPECT_EQ(rec.log, (std::vector<std::string>{"configure", "destroyed"})) << "no setup without a window";
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(Lifecycle, WindowIconThatIsNoBitmapFailsBeforeAnyWindow)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The truncated case is built with an explicit length because its embedded zero bytes would
    // otherwise end the string literal.
    for (const Case& c : {Case{"not a BMP", "not a bitmap at all"}, Case{"truncated", std::string("BM\x40\0\0\0", 6)},
                          Case{"empty", ""}}) {
        SCOPED_TRACE(c.name);
        Record rec;
        auto app = std::make_unique<TestApp>(rec);
        app->onSettings = [&](AppBasic::Settings* s) {
            // The buffer covers the case's bytes. c lives until the end of this loop iteration,
            // past the run.
            s->setWindowIcon(makeBufferDataSource(makeBuffer(c.bytes.data(), uint32_t(c.bytes.size()))));
        };
        try {
            run(std::move(app));
            ADD_FAILURE() << "launch went on with an unreadable icon";
        } catch (const WindowExc& e) {
            EXPECT_NE(std::string(e.what()).find("Could not read the window icon"), std::string::npos) << e.what();
        }
        // The icon is rejected before any window or setup, so only configure and destruction are
        // logged.
        EXPECT_EQ(rec.log, (std::vector<std::string>{"configure", "destroyed"}));
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
}

TEST(Lifecycle, FrameRateMustBePositive)
{
    Record rec;
    auto app = std::make_unique<TestApp>(rec);
    app->onSettings = [](AppBasic::Settings* s) { s->setFrameRate(0.0f); };
    // A frame rate of 0 is rejected with std::invalid_argument during the launch, before setup.
    EXPECT_THROW(run(std::move(app)), std::invalid_argument);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"configure", "destroyed"}));
}

namespace {

// A renderer whose next window gets no GL context, as on a driver that refuses one.
class RefusingRenderer : public RendererGl {
public:
    // The test sets this just before a toggle. retryWindow clears it, so only one attempt is
    // refused.
    bool refuseNext = false;
    uint32_t prepareWindow(App& app) override
    {
        const uint32_t flags = RendererGl::prepareWindow(app);
        if (refuseNext) {
            // The current major version is saved before major version 99 is requested, so the next
            // context creation is refused.
            SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &mMajor);
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 99);
        }
        return flags;
    }
    bool retryWindow() override
    {
        // The saved version is restored before the base class retries, so the retry succeeds.
        if (refuseNext) {
            refuseNext = false;
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, mMajor);
        }
        return RendererGl::retryWindow();
    }

private:
    int mMajor = 0;
};

} // namespace

TEST(Lifecycle, FailedFullScreenToggleKeepsTheWindowAndContext)
{
    Record rec;
    auto renderer = std::make_shared<RefusingRenderer>();
    SDL_Window* first = nullptr;
    bool refused = false, stillWindowed = false, sameWindow = false, laterToggle = false;
    std::vector<bool> pixelSeen;
    auto app = std::make_unique<TestApp>(rec);
    // The full-screen size matches the 320x240 window.
    app->onSettings = [](AppBasic::Settings* s) { s->setFullScreenSize(320, 240); };
    app->onUpdate = [&](TestApp& a) {
        if (a.elapsedFrames() == 1) {
            first = a.renderer()->nativeWindow();
            // Only the toggle during the update at count 1 is refused; the one at count 3 goes
            // through.
            renderer->refuseNext = true;
            try {
                a.changeFullScreen(true);
            } catch (const WindowExc&) {
                refused = true;
            }
            stillWindowed = !a.fullScreenActive();
            // After the refusal the renderer must still hold the first window and a live context.
            sameWindow = a.renderer()->nativeWindow() == first && renderer->context() != nullptr;
        } else if (a.elapsedFrames() == 3) {
            a.changeFullScreen(true); // the driver takes it this time
            // A successful toggle replaces the native window, so its pointer differs from the
            // first one.
            laterToggle = a.fullScreenActive() && a.renderer()->nativeWindow() != first;
        } else if (a.elapsedFrames() == 4) {
            a.requestQuit();
        }
    };
    app->onDraw = [&](TestApp& a) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1, 0, 0);
        glBegin(GL_POINTS);
        glVertex2f(10.5f, 20.5f);
        glEnd();
        const Surface8u s = a.renderer()->readWindowPixels(Recti(10, 20, 11, 21));
        pixelSeen.push_back(!s.empty() && s.pixel(0, 0)[0] > 200);
    };
    app->setClock(std::make_shared<DrivenClock>());
    launchApp(std::move(app), renderer, "refused toggle");

    EXPECT_TRUE(refused) << "the failure is reported";
    EXPECT_TRUE(stillWindowed);
    EXPECT_TRUE(sameWindow) << "the renderer stays on the window it had";
    EXPECT_TRUE(laterToggle);
    // Updates at counts 0 through 4 give five draws, and every one of them must read back its red
    // pixel.
    EXPECT_EQ(pixelSeen, std::vector<bool>(5, true)) << "drawing goes on in the window, before and after";
    EXPECT_EQ(rec.log.back(), "destroyed");
}
