// Window-system-neutral input translation: mouse capture and drags, focus loss, wheel, key, file-drop and touch events.
#pragma once

#include "app/Event.h"
#include "app/KeyCodes.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qv::app {

class AppBasic;

// Turns raw input reports of the window layer into framework events and dispatches them
// to the application. Keeps the state the translation needs: held buttons and capture,
// the last mouse position, the files of a drop in progress, and the live touches.
class EventTranslator {
public:
    // One touch report of a touch message.
    struct TouchReport {
        enum class Phase { Down, Move, Up };
        uint32_t id = 0;
        Vec2f point;             // window pixels
        Phase phase = Phase::Move;
        const void* native = nullptr; // the window system's record, valid during dispatch
    };

    // One key going down or up, as the window layer reports it.
    struct KeyReport {
        uint32_t virtualKey = 0;      // from the key table
        uint32_t physicalKey = 0;     // the window system's number for the key's place on the keyboard
        uint32_t layoutCharacter = 0; // the key's own (unshifted) character on the layout in use; 0 when none
        ModifierState mods;
    };

    explicit EventTranslator(AppBasic& app) : mApp(app) {}

    // A key went down. Its character comes from the text the window system types for it,
    // which arrives as a separate report just after the key: so the press is held until
    // text() pairs it with its text, or until the next key report or deliverHeldKey() sends
    // it without (see characterWithoutText). Keys that type a control character are sent at
    // once.
    void keyDown(const KeyReport& key);
    // A key went up; the release carries the character its press carried.
    void keyUp(const KeyReport& key);
    // Text typed on the layout in use (UTF-8): the character of the held key press. Text
    // with no press waiting for it (an input method's later commit, the rest of a
    // composition) belongs to no key event and is dropped.
    void text(const std::string& utf8);
    // Sends a held key press without text. The window layer calls this before every report
    // other than text and once it has read all it has, so events keep their order and a
    // press waits for its text no longer than the window system's current batch of input.
    void deliverHeldKey();

    // A button (MouseEvent::LeftButton, RightButton or MiddleButton) went down or up at pos;
    // native is the window layer's raw flag word.
    void mouseDown(int32_t button, Vec2i pos, const ModifierState& mods, uint32_t native);
    void mouseUp(int32_t button, Vec2i pos, const ModifierState& mods, uint32_t native);
    // The pointer moved; a drag while a button is held since a press, else a move.
    void mouseMotion(Vec2i pos, uint32_t buttonsHeld, const ModifierState& mods, uint32_t native);
    // The wheel turned by notches (positive away from the user) with the pointer at pos.
    void mouseWheel(float notches, Vec2i pos, const ModifierState& mods, uint32_t native);
    // The window lost the keyboard focus: a held button is released (one release event).
    void focusLost(const ModifierState& mods);

    // A drop of several files begins; the files then arrive one by one.
    void dropBegin();
    // One dropped file; outside a begin/complete pair it is a drop of its own at pos.
    void dropFile(const std::string& path, Vec2i pos);
    // The drop is complete: one event with every file, at the drop point.
    void dropComplete(Vec2i pos);

    // One touch message: reports in order, dispatched as began, moved and ended lists.
    void touches(const std::vector<TouchReport>& reports);

    // True while a button is held since a press (moves are drags, the pointer is captured).
    bool mouseCaptured() const { return mMouseCaptured; }
    // Held buttons as LeftDown, RightDown and MiddleDown bits.
    uint32_t buttonsHeld() const { return mButtons; }
    // Last pointer position seen.
    Vec2i lastMousePosition() const { return mLastPos; }
    // Forgets the live touches (the window was replaced).
    void clearTouches() { mTouchPositions.clear(); }

private:
    static uint32_t buttonBit(int32_t button);
    MouseEvent mouseEvent(int32_t initiator, Vec2i pos, uint32_t buttons, const ModifierState& mods, float wheel,
                          uint32_t native) const;

    void pressKey(const KeyReport& key, char character);

    AppBasic& mApp;
    std::optional<KeyReport> mHeldKey;              // a press waiting for its text
    std::map<uint32_t, char> mPressCharacters;      // per physical key held down: its press's character
    bool mMouseCaptured = false;
    uint32_t mButtons = 0;
    Vec2i mLastPos;
    bool mDropOpen = false;
    std::vector<std::string> mDropFiles;
    std::map<uint32_t, Vec2f> mTouchPositions;
};

} // namespace qv::app
