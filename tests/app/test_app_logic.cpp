// Window-system-free parts of the application framework: key tables, input translation, dispatch, loop pacing, geometry.
#include "app/AppBasic.h"
#include "app/CallbackList.h"
#include "app/DefaultProjection.h"
#include "app/Display.h"
#include "app/EventTranslator.h"
#include "app/FrameDriver.h"
#include "app/FrameLoop.h"
#include "app/KeyCodes.h"
#include "app/SdlKeyTable.h"
#include "app/WindowGeometry.h"

#include <SDL_keycode.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace qv;
using namespace qv::app;

namespace {

// An application that is never launched: it records what the dispatch entries deliver.
class RecordingApp : public AppBasic {
public:
    // Names of the entries called, in call order. The per-kind vectors below hold the events
    // themselves, so the nth "keydown" or "keyup" in log pairs with the nth entry of keys.
    std::vector<std::string> log;
    std::vector<MouseEvent> mouse;
    std::vector<KeyEvent> keys;
    std::vector<FileDropEvent> drops;
    std::vector<TouchEvent> touches;

    // Each override appends its name to log and then stores its event, so a test can check both
    // the order of calls across kinds and the fields of each event.
    void onMousePress(MouseEvent e) override { log.push_back("press"); mouse.push_back(e); }
    void onMouseRelease(MouseEvent e) override { log.push_back("release"); mouse.push_back(e); }
    void onMouseMove(MouseEvent e) override { log.push_back("move"); mouse.push_back(e); }
    void onMouseDrag(MouseEvent e) override { log.push_back("drag"); mouse.push_back(e); }
    void onMouseWheel(MouseEvent e) override { log.push_back("wheel"); mouse.push_back(e); }
    void onKeyPress(KeyEvent e) override { log.push_back("keydown"); keys.push_back(e); }
    void onKeyRelease(KeyEvent e) override { log.push_back("keyup"); keys.push_back(e); }
    void onFilesDropped(FileDropEvent e) override { log.push_back("drop"); drops.push_back(e); }
    void onTouchesBegan(TouchEvent e) override { log.push_back("began"); touches.push_back(e); }
    void onTouchesMoved(TouchEvent e) override { log.push_back("moved"); touches.push_back(e); }
    void onTouchesEnded(TouchEvent e) override { log.push_back("ended"); touches.push_back(e); }
};

} // namespace

TEST(KeyCodes, TableCases)
{
    // vk is a virtual-key number and code is the key code the table must return for it; 0 means
    // the key has no code.
    struct Case { uint32_t vk; int32_t code; };
    // Several keys share a code (0x2A and 0x2C both give 316, 0xC0 and 0xDF both give 96), so the
    // table is not one-to-one. Values beyond it, such as 256 and 100000, must give 0.
    const Case cases[] = {
        {0x41, 97}, {0x5A, 122}, {0x30, 48}, {0x39, 57}, {0x60, 256}, {0x65, 261}, {0x69, 265},
        {0x70, 282}, {0x7E, 296}, {0x7F, 0}, {0x03, 318}, {0x08, 8}, {0x09, 9}, {0x0C, 12}, {0x0D, 13},
        {0x13, 19}, {0x14, 301}, {0x1B, 27}, {0x20, 32}, {0x21, 280}, {0x22, 281}, {0x23, 279}, {0x24, 278},
        {0x25, 276}, {0x26, 273}, {0x27, 275}, {0x28, 274}, {0x2A, 316}, {0x2C, 316}, {0x2D, 277},
        {0x2E, 127}, {0x2F, 315}, {0x5B, 311}, {0x5C, 312}, {0x5D, 319}, {0x6A, 268}, {0x6B, 270},
        {0x6C, 0}, {0x6D, 269}, {0x6E, 266}, {0x6F, 267}, {0x90, 300}, {0x91, 302}, {0xA0, 304},
        {0xA1, 303}, {0xA2, 306}, {0xA3, 305}, {0xA4, 308}, {0xA5, 307}, {0xBA, 59}, {0xBB, 61},
        {0xBC, 44}, {0xBD, 0}, {0xBE, 46}, {0xBF, 47}, {0xC0, 96}, {0xDF, 96}, {0xDB, 91}, {0xDC, 92},
        {0xDD, 93}, {0xDE, 39}, {0xE2, 60}, {0x10, 0}, {0xFF, 0}, {256, 0}, {100000, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyCodeForVirtualKey(c.vk), c.code) << "vk 0x" << std::hex << c.vk;
}

// Shift and caps lock each flip the case of a letter and cancel each other: A with both gives 'a'.
// Caps lock leaves digits alone, while shift turns them into their symbols. Escape and Return give
// their control characters, and keys without one (F1, Left, LShift, Delete) give 0.
TEST(KeyCodes, CharactersFollowShiftAndIgnoreControl)
{
    struct Case { uint32_t vk; bool shift; bool caps; char ch; };
    const Case cases[] = {
        {vk::KeyA, false, false, 'a'}, {vk::KeyA, true, false, 'A'}, {vk::KeyA, false, true, 'A'},
        {vk::KeyA, true, true, 'a'},   {vk::Key0 + 1, true, false, '!'}, {vk::Key0, true, false, ')'},
        {vk::Key0 + 5, false, true, '5'}, {vk::Oem1, true, false, ':'}, {vk::Oem7, false, false, '\''},
        {vk::OemMinus, true, false, '_'}, {vk::Escape, false, false, 27}, {vk::Return, true, false, 13},
        {vk::Numpad0 + 7, false, false, '7'}, {vk::Divide, false, false, '/'}, {vk::F1, false, false, 0},
        {vk::Left, false, false, 0}, {vk::LShift, true, false, 0}, {vk::Delete, false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(characterForVirtualKey(c.vk, c.shift, c.caps), c.ch) << "vk 0x" << std::hex << c.vk;
}

// Text yields a character only when it is exactly one UTF-8 character that fits in eight bits and
// is not a control character. Two characters, empty text, a cut-short sequence, 0x7F, tab, or
// anything above 0xFF give 0.
TEST(KeyCodes, CharactersComeFromTheTypedText)
{
    struct Case { const char* text; int ch; };
    const Case cases[] = {
        {"a", 'a'}, {"Y", 'Y'}, {"&", '&'}, {" ", ' '}, {"\xc3\xa9", 0xE9} /* é */, {"\xc3\x9f", 0xDF} /* ß */,
        {"\xc2\xa0", 0xA0} /* no-break space */, {"\xe2\x82\xac", 0} /* € is beyond 8 bits */,
        {"\xd1\x84", 0} /* Cyrillic ef */, {"ab", 0}, {"^e", 0}, {"", 0}, {"\x7f", 0}, {"\t", 0},
        {"\xc3", 0} /* cut short */, {"\xff", 0},
    };
    // The result is compared as unsigned char so that values above 127, such as 0xE9, are not
    // sign-extended where char is signed.
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<unsigned char>(characterForText(c.text)), c.ch) << "text '" << c.text << "'";
}

TEST(KeyCodes, WithoutTextControlCharactersStayAndControlIsIgnored)
{
    // layoutChar is the character the keyboard layout reports for the key. vk may be 0 when only
    // that character matters.
    struct Case { const char* what; uint32_t vk; uint32_t layoutChar; bool shift, ctrl, caps; int ch; };
    // Without control, only control characters pass through: letters give 0 because their text
    // arrives separately. With control, the layout character is used and shift or caps lock
    // capitalises it within eight bits (0xF6 becomes 0xD6, 0xF7 stays). Symbols are never shifted.
    // Keypad digits come from vk, and anything above 0xFF gives 0.
    const Case cases[] = {
        {"escape", vk::Escape, 0x1B, false, false, false, 27},
        {"return with control", vk::Return, '\r', false, true, false, 13},
        {"backspace", vk::Back, '\b', true, false, false, 8},
        {"tab", vk::Tab, '\t', false, false, false, 9},
        {"a letter types text, so none without", vk::KeyA, 'a', false, false, false, 0},
        {"a dead key", 0, '^', false, false, false, 0},
        {"control A", vk::KeyA, 'a', false, true, false, 'a'},
        {"control shift A", vk::KeyA, 'a', true, true, false, 'A'},
        {"control A with caps lock", vk::KeyA, 'a', false, true, true, 'A'},
        {"German Z key with control", vk::KeyA + ('y' - 'a'), 'y', false, true, false, 'y'},
        {"German ö key with control and shift", 0, 0xF6, true, true, false, 0xD6},
        {"÷ has no capital", 0, 0xF7, true, true, false, 0xF7},
        {"a key whose own character is & with control", 0, '&', false, true, false, '&'},
        {"the same with control and shift: the unshifted symbol", 0, '&', true, true, false, '&'},
        {"keypad 7 with control", vk::Numpad0 + 7, 0, false, true, false, '7'},
        {"F1 with control", vk::F1, 0, false, true, false, 0},
        {"Cyrillic ef with control", 0, 0x444, false, true, false, 0},
    };
    // A fresh ModifierState for each case, so modifiers the table does not set keep their
    // defaults.
    for (const Case& c : cases) {
        ModifierState mods;
        mods.shift = c.shift;
        mods.ctrl = c.ctrl;
        mods.capsLock = c.caps;
        EXPECT_EQ(static_cast<unsigned char>(characterWithoutText(c.vk, c.layoutChar, mods)), c.ch) << c.what;
    }
}

// SDL keycodes are first turned into virtual keys and then looked up in the same table, so both
// paths must agree. Keypad Enter and Return both give 13, while F16, minus and SDLK_UNKNOWN give
// 0.
TEST(KeyCodes, SdlKeycodesReachTheTable)
{
    struct Case { int32_t sdl; int32_t code; };
    const Case cases[] = {
        {SDLK_a, 97}, {SDLK_z, 122}, {SDLK_0, 48}, {SDLK_9, 57}, {SDLK_KP_0, 256}, {SDLK_KP_5, 261},
        {SDLK_KP_9, 265}, {SDLK_F1, 282}, {SDLK_F12, 293}, {SDLK_F15, 296}, {SDLK_F16, 0},
        {SDLK_ESCAPE, 27}, {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},
        {SDLK_SPACE, 32}, {SDLK_LSHIFT, 304}, {SDLK_RSHIFT, 303}, {SDLK_LCTRL, 306}, {SDLK_RCTRL, 305},
        {SDLK_LALT, 308}, {SDLK_RALT, 307}, {SDLK_LGUI, 311}, {SDLK_RGUI, 312}, {SDLK_APPLICATION, 319},
        {SDLK_UP, 273}, {SDLK_DOWN, 274}, {SDLK_LEFT, 276}, {SDLK_RIGHT, 275}, {SDLK_HOME, 278},
        {SDLK_END, 279}, {SDLK_PAGEUP, 280}, {SDLK_PAGEDOWN, 281}, {SDLK_INSERT, 277}, {SDLK_DELETE, 127},
        {SDLK_PRINTSCREEN, 316}, {SDLK_PAUSE, 19}, {SDLK_CAPSLOCK, 301}, {SDLK_NUMLOCKCLEAR, 300},
        {SDLK_SCROLLLOCK, 302}, {SDLK_KP_MULTIPLY, 268}, {SDLK_KP_PLUS, 270}, {SDLK_KP_MINUS, 269},
        {SDLK_KP_PERIOD, 266}, {SDLK_KP_DIVIDE, 267}, {SDLK_SEMICOLON, 59}, {SDLK_EQUALS, 61},
        {SDLK_COMMA, 44}, {SDLK_PERIOD, 46}, {SDLK_SLASH, 47}, {SDLK_BACKQUOTE, 96},
        {SDLK_LEFTBRACKET, 91}, {SDLK_BACKSLASH, 92}, {SDLK_RIGHTBRACKET, 93}, {SDLK_QUOTE, 39},
        {SDLK_MINUS, 0}, {SDLK_UNKNOWN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyCodeForVirtualKey(virtualKeyForSdlKeycode(c.sdl)), c.code) << "SDL keycode " << c.sdl;
}

TEST(CallbackList, IdsIncreaseAndHandledStopsTheWalk)
{
    RecordingApp app;
    std::vector<int> calls;
    // Ids start at 0 for each list and rise by one per registration.
    EXPECT_EQ(app.registerKeyPress([&](KeyEvent) { calls.push_back(0); return false; }), 0);
    // This callback reports the event as handled (returns true) only for code 27.
    EXPECT_EQ(app.registerKeyPress([&](KeyEvent e) { calls.push_back(1); return e.code() == 27; }), 1);
    EXPECT_EQ(app.registerKeyPress([&](KeyEvent) { calls.push_back(2); return false; }), 2);
    EXPECT_EQ(app.registerMousePress([](MouseEvent) { return false; }), 0); // lists are separate

    // No callback handles 'a', so all three run in registration order and the event then reaches
    // onKeyPress.
    app.dispatchKeyPress(KeyEvent(97, 'a', 0, vk::KeyA));
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(app.keys.size(), 1u);

    calls.clear();
    // The second callback handles Escape, so the third is skipped and onKeyPress never sees it,
    // leaving keys at one entry.
    app.dispatchKeyPress(KeyEvent(27, 27, 0, vk::Escape));
    EXPECT_EQ(calls, (std::vector<int>{0, 1}));
    EXPECT_EQ(app.keys.size(), 1u) << "a handled key must not reach onKeyPress";
}

TEST(CallbackList, RegisteringFromInsideACallbackIsSafe)
{
    CallbackList<KeyEvent> list;
    int added = 0;
    // This callback registers 100 more callbacks on the same list while that list is being walked.
    list.registerCallback([&](KeyEvent) {
        for (int i = 0; i < 100; ++i)
            list.registerCallback([&](KeyEvent) { ++added; return false; });
        return false;
    });
    // call returns false because no callback handled the event. added reaching 100 shows that
    // callbacks registered during the walk still run in the same call.
    EXPECT_FALSE(list.call(KeyEvent()));
    EXPECT_EQ(added, 100);
    // The first callback has id 0, and the hundred added during the walk get ids 1 to 100, in
    // order, at the positions matching their ids.
    EXPECT_EQ(list.idAt(100), 100);
}

TEST(CallbackList, EmptyCallableThrows)
{
    CallbackList<ResizeEvent> list;
    // Registering an empty callable is accepted. It only fails when call invokes it, and an empty
    // std::function throws std::bad_function_call.
    list.registerCallback(nullptr);
    EXPECT_THROW(list.call(ResizeEvent(1, 1)), std::bad_function_call);
}

TEST(EventTranslator, PressDragReleaseAndMoves)
{
    RecordingApp app;
    EventTranslator t(app);
    ModifierState none;
    // The second argument is the button state; with no button down, motion becomes a move.
    t.mouseMotion({5, 6}, 0, none, 0);
    // A press carries initiator 1 and has the left-down bit set.
    t.mouseDown(MouseEvent::LeftButton, {10, 20}, none, 0);
    // Motion with LeftDown set becomes a drag. Drags report initiator 0 and the new position.
    t.mouseMotion({11, 21}, LeftDown, none, 0);
    t.mouseMotion({12, 22}, LeftDown, none, 0);
    // The release names the button as initiator 1, but its state no longer shows that button down.
    t.mouseUp(MouseEvent::LeftButton, {12, 22}, none, 0);
    t.mouseMotion({13, 23}, 0, none, 0);
    EXPECT_EQ(app.log, (std::vector<std::string>{"move", "press", "drag", "drag", "release", "move"}));
    EXPECT_EQ(app.mouse[1].initiator(), 1);
    EXPECT_TRUE(app.mouse[1].isLeftDown());
    EXPECT_EQ(app.mouse[2].initiator(), 0);
    EXPECT_EQ(app.mouse[2].pos(), Vec2i(11, 21));
    EXPECT_EQ(app.mouse[4].initiator(), 1);
    EXPECT_FALSE(app.mouse[4].isLeftDown());
    // After the release the translator no longer holds the mouse capture.
    EXPECT_FALSE(t.mouseCaptured());
}

TEST(EventTranslator, FocusLossReleasesOnce)
{
    RecordingApp app;
    EventTranslator t(app);
    ModifierState shift;
    shift.shift = true;
    // Modifiers given to mouseDown appear in the event's state next to the button bit.
    t.mouseDown(MouseEvent::RightButton, {3, 4}, shift, 0);
    EXPECT_TRUE(app.mouse[0].isRightDown());
    EXPECT_TRUE(app.mouse[0].isShiftDown());
    t.mouseMotion({7, 8}, RightDown, shift, 0);
    // Losing focus with the right button held creates one release, at the last known position (7,
    // 8), with initiator 0 and only ShiftDown left in its state. The second focusLost finds
    // nothing held and delivers nothing.
    t.focusLost(shift);
    t.focusLost(shift);
    t.mouseMotion({9, 9}, 0, shift, 0);
    EXPECT_EQ(app.log, (std::vector<std::string>{"press", "drag", "release", "move"}));
    EXPECT_EQ(app.mouse[2].initiator(), 0);
    EXPECT_EQ(app.mouse[2].pos(), Vec2i(7, 8));
    EXPECT_EQ(app.mouse[2].state(), uint32_t(ShiftDown));
}

TEST(EventTranslator, WheelFileDropAndTouch)
{
    RecordingApp app;
    EventTranslator t(app);
    // The wheel amount is passed through unchanged, sign included, and a wheel event has initiator
    // 0.
    t.mouseWheel(1.0f, {1, 2}, {}, 0);
    t.mouseWheel(-1.0f, {1, 2}, {}, 0);
    ASSERT_EQ(app.mouse.size(), 2u);
    EXPECT_EQ(app.mouse[0].wheelIncrement(), 1.0f);
    EXPECT_EQ(app.mouse[0].initiator(), 0);
    EXPECT_EQ(app.mouse[1].wheelIncrement(), -1.0f);

    // Files reported between dropBegin and dropComplete are gathered into one event at the
    // position given to dropComplete. The per-file positions (0, 0) are not used.
    t.dropBegin();
    t.dropFile("/tmp/a b.txt", {0, 0});
    t.dropFile("/tmp/c.txt", {0, 0});
    t.dropComplete({40, 50});
    // A file outside a begin/complete pair becomes an event of its own with that single file.
    t.dropFile("/tmp/single", {7, 8}); // outside a begin/complete pair
    t.dropBegin();
    t.dropComplete({1, 1}); // nothing dropped: no event
    ASSERT_EQ(app.drops.size(), 2u);
    EXPECT_EQ(app.drops[0].files(), (std::vector<std::string>{"/tmp/a b.txt", "/tmp/c.txt"}));
    EXPECT_EQ(app.drops[0].pos(), Vec2i(40, 50));
    EXPECT_EQ(app.drops[1].files(), (std::vector<std::string>{"/tmp/single"}));

    using P = EventTranslator::TouchReport::Phase;
    app.log.clear();
    // Two downs in one report give a single "began" event.
    t.touches({{1, {10, 10}, P::Down, nullptr}, {2, {20, 20}, P::Down, nullptr}});
    // Moving touch 1 gives "moved", whose previousPosition is its down point (10, 10). Both
    // touches stay active.
    t.touches({{1, {15, 10}, P::Move, nullptr}});
    EXPECT_EQ(app.activeTouches().size(), 2u);
    // Within one report, moves are delivered before ends: touch 2's move logs "moved" before touch
    // 1's "ended". The ended touch reports previousPosition (15, 10), its last position before the
    // up. Afterwards only touch 2 is active.
    t.touches({{1, {16, 10}, P::Up, nullptr}, {2, {21, 20}, P::Move, nullptr}});
    EXPECT_EQ(app.log, (std::vector<std::string>{"began", "moved", "moved", "ended"}));
    EXPECT_EQ(app.touches[1].touches()[0].previousPosition(), Vec2f(10, 10));
    EXPECT_EQ(app.touches[3].touches()[0].previousPosition(), Vec2f(15, 10));
    ASSERT_EQ(app.activeTouches().size(), 1u);
    EXPECT_EQ(app.activeTouches()[0].id(), 2u);
}

TEST(EventTranslator, KeyPressesPairWithTheTextThatFollowsThemInOrder)
{
    // Reports: 'd' key down, 'u' key up, 't' text, 'f' deliver the held key, 'm' a mouse press.
    struct Report { char kind; uint32_t vk; uint32_t scancode; uint32_t layoutChar; bool ctrl; const char* text; };
    // expected lists each delivered entry as "kind code character", with the character as an
    // unsigned number; a mouse press appears as just "press".
    struct Case { const char* what; std::vector<Report> reports; std::vector<std::string> expected; };
    // The kZ case reports layout character 'y', so the code comes from the virtual key (122) while
    // the character comes from the text (121).
    const uint32_t kA = vk::KeyA, kB = vk::KeyA + 1, kZ = vk::KeyZ;
    // A key down is held until text arrives, another key goes down, the key is released, other
    // input arrives, or deliverHeldKey runs. Only the first of these pairs the text's character
    // with the press. The character is remembered for one release only: the second release of Z
    // gets 0. Text arriving with no held press, including after an early delivery, is dropped.
    const Case cases[] = {
        {"a press takes its text", {{'d', kA, 4, 'a', false, nullptr}, {'t', 0, 0, 0, false, "A"}},
         {"keydown 97 65"}},
        {"held until the pump ends", {{'d', kA, 4, 'a', false, nullptr}, {'f', 0, 0, 0, false, nullptr}},
         {"keydown 97 0"}},
        {"the next press sends the held one", {{'d', kA, 4, 'a', false, nullptr}, {'d', kB, 5, 'b', false, nullptr},
                                               {'t', 0, 0, 0, false, "b"}},
         {"keydown 97 0", "keydown 98 98"}},
        {"the release follows its press", {{'d', kA, 4, 'a', false, nullptr}, {'u', kA, 4, 'a', false, nullptr}},
         {"keydown 97 0", "keyup 97 0"}},
        {"the release carries its press's character",
         {{'d', kZ, 29, 'y', false, nullptr}, {'t', 0, 0, 0, false, "y"}, {'u', kZ, 29, 'y', false, nullptr},
          {'u', kZ, 29, 'y', false, nullptr}},
         {"keydown 122 121", "keyup 122 121", "keyup 122 0"}},
        {"other input sends the held press first",
         {{'d', kA, 4, 'a', false, nullptr}, {'f', 0, 0, 0, false, nullptr}, {'m', 0, 0, 0, false, nullptr},
          {'t', 0, 0, 0, false, "a"}},
         {"keydown 97 0", "press"}},
        {"text with no press is dropped", {{'t', 0, 0, 0, false, "x"}, {'f', 0, 0, 0, false, nullptr}}, {}},
        {"Escape goes at once, not paired", {{'d', vk::Escape, 41, 0x1B, false, nullptr}, {'t', 0, 0, 0, false, "q"}},
         {"keydown 27 27"}},
        {"control ignored", {{'d', kA, 4, 'a', true, nullptr}, {'f', 0, 0, 0, false, nullptr}}, {"keydown 97 97"}},
        {"two characters of text", {{'d', kA, 4, 'a', false, nullptr}, {'t', 0, 0, 0, false, "^a"}}, {"keydown 97 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingApp app;
        EventTranslator t(app);
        for (const Report& r : c.reports) {
            // A fresh KeyReport for each report, so fields the row does not set keep their
            // defaults.
            EventTranslator::KeyReport key;
            key.virtualKey = r.vk;
            key.physicalKey = r.scancode;
            key.layoutCharacter = r.layoutChar;
            key.mods.ctrl = r.ctrl;
            switch (r.kind) {
            case 'd': t.keyDown(key); break;
            case 'u': t.keyUp(key); break;
            case 't': t.text(r.text); break;
            case 'f': t.deliverHeldKey(); break;
            case 'm': t.mouseDown(MouseEvent::LeftButton, {1, 1}, {}, 0); break;
            }
        }
        // keys holds downs and ups in delivery order, so k advances only on key entries to
        // re-interleave them with the other kinds in log.
        std::vector<std::string> seen;
        std::size_t k = 0;
        for (const std::string& kind : app.log) {
            if (kind == "keydown" || kind == "keyup") {
                const KeyEvent& e = app.keys[k++];
                seen.push_back(kind + " " + std::to_string(e.code()) + " " +
                               std::to_string(int(static_cast<unsigned char>(e.character()))));
            } else {
                seen.push_back(kind);
            }
        }
        EXPECT_EQ(seen, c.expected);
    }
}

namespace {

// A loop host on a driven clock: records when each pass updated and painted.
class FakeHost : public LoopHost {
public:
    FakeHost(App& app, std::shared_ptr<DrivenClock> clock) : mApp(app), mClock(std::move(clock)) {}
    void pumpEvents() override { ++pumps; }
    void paint() override
    {
        // Records the app's elapsed seconds at each paint, which marks when each pass ran.
        paints.push_back(mApp.elapsedSeconds());
        // On the third paint the clock is moved forward by one period plus lateBy, so the fourth
        // frame starts lateBy after its due time.
        if (paints.size() == 3 && lateBy > 0.0)
            mClock->advance(double(1.0f / 60.0f) + lateBy); // a long third frame: the fourth starts late
        // Asks to quit once stopAfter paints have happened; the default of 6 ends the loop after
        // six frames.
        if (paints.size() >= stopAfter)
            quit = true;
    }
    void drawUnpresented() override
    {
        // Logs the update count at each offline draw. It is already 1 during the first draw, so a
        // quitOnDraw of 0 never matches.
        log.push_back("draw@" + std::to_string(mApp.elapsedFrames()));
        if (quitOnDraw == mApp.elapsedFrames())
            quit = true;
    }
    void waitForEvents(double) override { FAIL() << "a driven clock must not wait in real time"; }
    bool quitRequested() const override { return quit; }
    // 60 frames per second. The test computes its period as double(1.0f / 60.0f), the same
    // float-rounded value, so exact double comparisons can hold.
    float framesPerSecond() const override { return 60.0f; }

    std::vector<double> paints;
    std::vector<std::string> log;
    uint32_t quitOnDraw = 0; // the update count at which a draw asks to quit (0: never)
    std::size_t stopAfter = 6;
    // Extra seconds added during the third paint; 0 means no frame runs late.
    double lateBy = 0.0;
    // Counts pumpEvents calls, letting a test see whether any pass began.
    int pumps = 0;
    bool quit = false;

private:
    App& mApp;
    std::shared_ptr<DrivenClock> mClock;
};

} // namespace

TEST(FrameLoop, FramesStartOnePeriodAfterThePreviousStart)
{
    RecordingApp app;
    // The clock starts at 100, yet the first paint reads 0.25: elapsed time is counted from 100,
    // the value the clock had when it was installed.
    auto clock = std::make_shared<DrivenClock>(100.0);
    app.setClock(clock);
    clock->advance(0.25); // the loop starts a while after construction
    FakeHost host(app, clock);
    host.lateBy = 0.005;
    runFrameLoop(app, host);

    const double period = double(1.0f / 60.0f);
    ASSERT_EQ(host.paints.size(), 6u);
    EXPECT_DOUBLE_EQ(host.paints[0], 0.25) << "the first frame runs at once";
    EXPECT_DOUBLE_EQ(host.paints[1] - host.paints[0], period);
    EXPECT_DOUBLE_EQ(host.paints[2] - host.paints[1], period);
    // The third gap carries the extra 0.005 added during the third paint.
    EXPECT_NEAR(host.paints[3] - host.paints[2], period + 0.005, 1e-12);
    // The following gap is a full period measured from the late start; the loop does not shorten
    // it to make up for the lateness.
    EXPECT_NEAR(host.paints[4] - host.paints[3], period, 1e-12) << "lateness is not caught up";
    EXPECT_EQ(app.elapsedFrames(), 6u);
}

TEST(FrameLoop, QuitBeforeTheFirstPassRunsNone)
{
    RecordingApp app;
    auto clock = std::make_shared<DrivenClock>();
    app.setClock(clock);
    FakeHost host(app, clock);
    // Quit is already requested, so the loop must stop before pumping events or running an update.
    host.quit = true;
    runFrameLoop(app, host);
    EXPECT_EQ(host.pumps, 0);
    EXPECT_EQ(app.elapsedFrames(), 0u);
}

namespace {

// A driver that moves the clock to index / 30 s and logs its calls into the host's log.
class LoggingDriver : public FrameDriver {
public:
    LoggingDriver(FakeHost& host, std::shared_ptr<DrivenClock> clock) : mHost(host), mClock(std::move(clock)) {}
    // Returning false for index lastIndex + 1 ends the run. Any other index moves the clock to
    // index / 30 s, so frame 1 ends at 0.033333.
    bool beginFrame(App&, uint64_t index) override
    {
        mHost.log.push_back("begin " + std::to_string(index));
        if (index == lastIndex + 1)
            return false;
        mClock->set(double(index) / 30.0);
        return true;
    }
    void endFrame(App& app, uint64_t index) override
    {
        // std::to_string prints six decimals, which is why the expected strings read "0.033333".
        mHost.log.push_back("end " + std::to_string(index) + " at " + std::to_string(app.elapsedSeconds()));
    }
    void endRun(App&) override { mHost.log.push_back("endRun"); }

    uint64_t lastIndex = 2;

private:
    FakeHost& mHost;
    std::shared_ptr<DrivenClock> mClock;
};

} // namespace

TEST(DrivenFrameLoop, TheDriverPacesEveryFrameAndEndsTheRun)
{
    struct Case {
        const char* what;
        uint64_t lastIndex;
        uint32_t quitOnDraw;
        std::vector<std::string> expected;
    };
    // Each frame runs begin, then draw (update count already index + 1), then end. The begin that
    // returns false gets no draw or end and is followed by endRun. In the second case the draw of
    // frame 1 asks to quit, yet end 1 is still logged before endRun and no begin 2 follows.
    const Case cases[] = {
        {"the driver ends the run", 2, 0,
         {"begin 0", "draw@1", "end 0 at 0.000000", "begin 1", "draw@2", "end 1 at 0.033333", "begin 2", "draw@3",
          "end 2 at 0.066667", "begin 3", "endRun"}},
        {"the app quits while drawing frame 1: that frame is still handed over", 100, 2,
         {"begin 0", "draw@1", "end 0 at 0.000000", "begin 1", "draw@2", "end 1 at 0.033333", "endRun"}},
    };
    for (const Case& c : cases) {
        RecordingApp app;
        auto clock = std::make_shared<DrivenClock>();
        app.setClock(clock);
        FakeHost host(app, clock);
        host.quitOnDraw = c.quitOnDraw;
        LoggingDriver driver(host, clock);
        driver.lastIndex = c.lastIndex;
        runDrivenFrameLoop(app, host, driver);
        EXPECT_EQ(host.log, c.expected) << c.what;
        // The driven loop draws through drawUnpresented only, so paint is never called.
        EXPECT_TRUE(host.paints.empty()) << "nothing is presented offline";
    }
}

TEST(FrameStatistics, AverageFpsFirstSampledAfterOneSecond)
{
    RecordingApp app;
    auto clock = std::make_shared<DrivenClock>();
    app.setClock(clock);
    // Fifty-nine updates at 1/60 s intervals: less than a second has passed, so no average exists
    // yet and it reads 0.
    for (int i = 0; i < 59; ++i) {
        clock->advance(1.0 / 60.0);
        app.runUpdate();
        EXPECT_EQ(app.averageFps(), 0.0f) << "update " << i;
    }
    // The 60th update lands exactly at 1.0 s, and a sample needs strictly more than one second.
    clock->set(1.0); // exactly 1.0 s is not yet more than the interval
    app.runUpdate();
    EXPECT_EQ(app.averageFps(), 0.0f);
    clock->set(1.0 + 1e-9);
    app.runUpdate();
    // The 61st update at 1 s + 1e-9 takes the first sample: 61 updates / (1 + 1e-9) s ≈ 61.
    EXPECT_NEAR(app.averageFps(), 61.0, 1e-4);
    clock->set(1.5);
    app.runUpdate();
    EXPECT_NEAR(app.averageFps(), 61.0, 1e-4) << "no new sample within the interval";
    clock->set(2.5);
    app.runUpdate();
    // The updates at 1.5 and 2.5 make two since the sample at 1 + 1e-9, giving 2 / 1.5 ≈ 1.33 fps.
    EXPECT_NEAR(app.averageFps(), 2.0 / (2.5 - (1.0 + 1e-9)), 1e-4);
}

TEST(Timer, StartStopAndRead)
{
    auto clock = std::make_shared<DrivenClock>(10.0);
    // Constructed with false, the timer starts stopped and reads the shared driven clock.
    Timer t(false, clock);
    EXPECT_TRUE(t.isStopped());
    t.start();
    clock->advance(2.5);
    EXPECT_DOUBLE_EQ(t.seconds(), 2.5);
    t.stop();
    clock->advance(3.0);
    // Once stopped, the reading stays fixed at the time accumulated while running.
    EXPECT_DOUBLE_EQ(t.seconds(), 2.5);
}

TEST(WindowGeometry, CentringAndScreenSize)
{
    const Recti display(0, 0, 1920, 1080);
    Vec2i size(640, 480);
    // Centred on the display: x = (1920 − 640) / 2 = 640 and y = (1080 − 480) / 2 = 300. The
    // rect's end corner is origin + size.
    EXPECT_EQ(windowClientRect(size, false, display, {1920, 1080}), Recti(640, 300, 1280, 780));
    Vec2i odd(641, 481);
    // Odd sizes round the origin down: (1920 − 641) / 2 = 639.5 becomes 639, and 639 + 641 = 1280
    // keeps the requested size.
    EXPECT_EQ(windowClientRect(odd, false, display, {1920, 1080}), Recti(639, 299, 1280, 780));
    Vec2i zero(0, 0);
    // A zero size takes the display size. The next check shows the function also writes that size
    // back into its argument.
    EXPECT_EQ(windowClientRect(zero, false, display, {1920, 1080}), Recti(0, 0, 1920, 1080));
    EXPECT_EQ(zero, Vec2i(1920, 1080));
    Vec2i big(2000, 1200);
    // A window larger than the display is not clamped: (1920 − 2000) / 2 = −40 and (1080 − 1200) /
    // 2 = −60.
    EXPECT_EQ(windowClientRect(big, false, display, {1920, 1080}), Recti(-40, -60, 1960, 1140));
    Vec2i fs(1280, 720);
    // In full screen the rect is not centred; the requested size sits at (0, 0).
    EXPECT_EQ(windowClientRect(fs, true, display, {1920, 1080}), Recti(0, 0, 1280, 720));
    Vec2i second(640, 480);
    // On a display at x = 1920, the centring uses the given size 1280×1024 and adds the display's
    // origin: 1920 + (1280 − 640) / 2 = 2240 and (1024 − 480) / 2 = 272.
    EXPECT_EQ(windowClientRect(second, false, Recti(1920, 0, 3200, 1024), {1280, 1024}),
              Recti(2240, 272, 2880, 752));
}

TEST(DefaultProjection, CameraFor1280x720)
{
    const DefaultProjection p = defaultProjection(1280, 720);
    // 623.5 is half the height, 360, divided by tan 30°. The near plane is a tenth of it and the
    // far plane ten times it.
    EXPECT_NEAR(p.eyeDistance, 623.5, 0.1);
    EXPECT_NEAR(p.nearPlane, 62.35, 0.01);
    EXPECT_NEAR(p.farPlane, 6235.4, 0.1);
    // The matrices are read column-major: element 11 set to −1 makes clip w equal −z, and elements
    // 12 and 13 hold the view translation.
    EXPECT_FLOAT_EQ(p.projection[11], -1.0f);
    // The view moves the window centre (640, 360) to the origin.
    EXPECT_FLOAT_EQ(p.view[12], -640.0f);
    EXPECT_FLOAT_EQ(p.view[13], -360.0f);

    // A window point (x, y, 0) lands on pixel (x, y): apply view, y flip and shift, projection.
    auto project = [&](float x, float y) {
        float wy = -(y - 720.0f) * 1.0f; // glScalef(1,-1,1) then glTranslatef(0,-h,0): y' = -(y - h)
        // The eye-space z is taken from view[14]; it is the same for every window point at depth
        // 0.
        float vx = x + p.view[12], vy = wy + p.view[13], vz = p.view[14];
        float cx = p.projection[0] * vx + p.projection[8] * vz;
        float cy = p.projection[5] * vy + p.projection[9] * vz;
        float cw = -vz;
        // Divides by w to get normalised coordinates, maps them to pixels, and flips y back so
        // that row 0 is the top.
        return Vec2f((cx / cw * 0.5f + 0.5f) * 1280.0f, (1.0f - (cy / cw * 0.5f + 0.5f)) * 720.0f);
    };
    const Vec2f a = project(10.0f, 20.0f);
    EXPECT_NEAR(a.x, 10.0f, 0.01f);
    EXPECT_NEAR(a.y, 20.0f, 0.01f);
    // The far corner allows a wider tolerance than (10, 20) because float error grows with the
    // coordinates.
    const Vec2f b = project(1280.0f, 720.0f);
    EXPECT_NEAR(b.x, 1280.0f, 0.05f);
    EXPECT_NEAR(b.y, 720.0f, 0.05f);
}

TEST(Display, MainDisplayIsSwappedToTheFront)
{
    auto a = std::make_shared<Display>(Recti(1920, 0, 3840, 1080), 32, 0);
    auto b = std::make_shared<Display>(Recti(-1280, 0, 0, 1024), 32, 1);
    auto main = std::make_shared<Display>(Recti(0, 0, 1920, 1080), 24, 2);
    std::vector<DisplayRef> list{a, b, main};
    // Only the first entry and the main display trade places. b keeps its middle position, which a
    // rotation would not do.
    putMainDisplayFirst(list);
    EXPECT_EQ(list, (std::vector<DisplayRef>{main, b, a}));
}
