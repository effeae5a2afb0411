// Window-system-neutral input translation: mouse capture and drags, focus loss, wheel, key, file-drop and touch events.
#pragma once

#include "app/Event.h"
#include "app/KeyCodes.h"

#include <cstdint>
#include <map>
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

    explicit EventTranslator(AppBasic& app) : mApp(app) {}

    // A key went down or up.
    void keyDown(uint32_t virtualKey, const ModifierState& mods);
    void keyUp(uint32_t virtualKey, const ModifierState& mods);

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

    AppBasic& mApp;
    bool mMouseCaptured = false;
    uint32_t mButtons = 0;
    Vec2i mLastPos;
    bool mDropOpen = false;
    std::vector<std::string> mDropFiles;
    std::map<uint32_t, Vec2f> mTouchPositions;
};

} // namespace qv::app
