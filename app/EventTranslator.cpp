// Window-system-neutral input translation into framework events.
#include "app/EventTranslator.h"

#include "app/AppBasic.h"

#include <set>
#include <utility>

namespace qv::app {

// Any press still held is sent first, so presses stay in order. Keys that type a control character
// go out at once; others wait in mHeldKey for text().
void EventTranslator::keyDown(const KeyReport& key)
{
    deliverHeldKey();
    if (typesControlCharacter(key.virtualKey))
        pressKey(key, characterWithoutText(key.virtualKey, key.layoutCharacter, key.mods));
    else
        mHeldKey = key;
}

void EventTranslator::text(const std::string& utf8)
{
    // Text without a held press is dropped.
    if (!mHeldKey)
        return;
    // Copied before reset, since reset destroys the held report.
    const KeyReport key = *mHeldKey;
    mHeldKey.reset();
    pressKey(key, characterForText(utf8));
}

void EventTranslator::deliverHeldKey()
{
    if (!mHeldKey)
        return;
    const KeyReport key = *mHeldKey;
    mHeldKey.reset();
    pressKey(key, characterWithoutText(key.virtualKey, key.layoutCharacter, key.mods));
}

void EventTranslator::pressKey(const KeyReport& key, char character)
{
    // The release reads this entry, so it reports the same character as its press. A repeated
    // press of the same physical key overwrites the entry.
    mPressCharacters[key.physicalKey] = character;
    mApp.dispatchKeyPress(makeKeyEvent(key.virtualKey, character, key.mods));
}

void EventTranslator::keyUp(const KeyReport& key)
{
    // Flushing first means a release never arrives before its own press.
    deliverHeldKey();
    char character = 0;
    // A release with no recorded press carries character 0.
    const auto pressed = mPressCharacters.find(key.physicalKey);
    if (pressed != mPressCharacters.end()) {
        character = pressed->second;
        mPressCharacters.erase(pressed);
    }
    mApp.dispatchKeyRelease(makeKeyEvent(key.virtualKey, character, key.mods));
}

uint32_t EventTranslator::buttonBit(int32_t button)
{
    // Values other than the three button constants give 0, so they leave mButtons unchanged.
    switch (button) {
    case MouseEvent::LeftButton: return LeftDown;
    case MouseEvent::RightButton: return RightDown;
    case MouseEvent::MiddleButton: return MiddleDown;
    default: return 0;
    }
}

MouseEvent EventTranslator::mouseEvent(int32_t initiator, Vec2i pos, uint32_t buttons, const ModifierState& mods,
                                       float wheel, uint32_t native) const
{
    // Only the three button bits of buttons survive, so 0x41 becomes 0x01. The modifier bits are
    // then ORed in.
    return MouseEvent(initiator, pos.x, pos.y, (buttons & (LeftDown | RightDown | MiddleDown)) | modifierBits(mods),
                      wheel, native);
}

void EventTranslator::mouseDown(int32_t button, Vec2i pos, const ModifierState& mods, uint32_t native)
{
    // The press event's state already includes the button just pressed.
    mButtons |= buttonBit(button);
    mMouseCaptured = true;
    mLastPos = pos;
    mApp.dispatchMousePress(mouseEvent(button, pos, mButtons, mods, 0.0f, native));
}

void EventTranslator::mouseUp(int32_t button, Vec2i pos, const ModifierState& mods, uint32_t native)
{
    // The release event's state no longer includes the released button.
    mButtons &= ~buttonBit(button);
    mMouseCaptured = false;
    mLastPos = pos;
    mApp.dispatchMouseRelease(mouseEvent(button, pos, mButtons, mods, 0.0f, native));
}

void EventTranslator::mouseMotion(Vec2i pos, uint32_t buttonsHeld, const ModifierState& mods, uint32_t native)
{
    // Motion uses the held buttons the window layer reports, not mButtons.
    mLastPos = pos;
    const MouseEvent event = mouseEvent(0, pos, buttonsHeld, mods, 0.0f, native);
    // A press sets capture and a release clears it. That flag alone decides between drag and move.
    if (mMouseCaptured)
        mApp.dispatchMouseDrag(event);
    else
        mApp.dispatchMouseMove(event);
}

void EventTranslator::mouseWheel(float notches, Vec2i pos, const ModifierState& mods, uint32_t native)
{
    // Wheel events carry the buttons tracked from presses and releases.
    mApp.dispatchMouseWheel(mouseEvent(0, pos, mButtons, mods, notches, native));
}

void EventTranslator::focusLost(const ModifierState& mods)
{
    // Focus loss does nothing unless a button is captured.
    if (!mMouseCaptured)
        return;
    // The buttons count as released: the window will not see their release.
    mButtons = 0;
    // A synthetic release with initiator 0, no buttons, native word 0, at the last known position.
    mApp.dispatchMouseRelease(mouseEvent(0, mLastPos, 0, mods, 0.0f, 0));
    mMouseCaptured = false;
}

void EventTranslator::dropBegin()
{
    // Clears files from an earlier drop that never completed.
    mDropOpen = true;
    mDropFiles.clear();
}

void EventTranslator::dropFile(const std::string& path, Vec2i pos)
{
    if (mDropOpen) {
        mDropFiles.push_back(path);
        return;
    }
    mApp.dispatchFilesDropped(FileDropEvent(pos.x, pos.y, {path}));
}

void EventTranslator::dropComplete(Vec2i pos)
{
    if (!mDropOpen)
        return;
    mDropOpen = false;
    // The moved-from vector is left in an unspecified state; clear() makes it empty for the next
    // drop.
    std::vector<std::string> files = std::move(mDropFiles);
    mDropFiles.clear();
    // A completed drop with no files dispatches nothing.
    if (!files.empty())
        mApp.dispatchFilesDropped(FileDropEvent(pos.x, pos.y, std::move(files)));
}

void EventTranslator::touches(const std::vector<TouchReport>& reports)
{
    const double time = mApp.elapsedSeconds();
    std::vector<Touch> began, moved, ended, active;
    std::set<uint32_t> reported;
    for (const TouchReport& r : reports) {
        // Reports with id 0 are ignored.
        if (r.id == 0)
            continue;
        const auto known = mTouchPositions.find(r.id);
        // A touch not yet known gets a default-constructed previous position.
        const Vec2f previous = known != mTouchPositions.end() ? known->second : Vec2f();
        switch (r.phase) {
        case TouchReport::Phase::Up:
            ended.emplace_back(r.point, previous, r.id, time, r.native);
            // Removing the id from reported and from the live map means a touch that goes down and
            // up in one message appears in began and ended but not among the active touches.
            mTouchPositions.erase(r.id);
            reported.erase(r.id);
            break;
        case TouchReport::Phase::Down:
            began.emplace_back(r.point, r.point, r.id, time, r.native);
            mTouchPositions[r.id] = r.point;
            reported.insert(r.id);
            break;
        case TouchReport::Phase::Move:
            moved.emplace_back(r.point, previous, r.id, time, r.native);
            mTouchPositions[r.id] = r.point;
            reported.insert(r.id);
            break;
        }
    }
    // Active: the touches reported down or moving in this message, then the other live ones.
    for (const auto& [id, point] : mTouchPositions) {
        // Touches reported in this message are skipped here. They are added below from began and
        // moved, which keep their native records.
        if (reported.count(id))
            continue;
        active.emplace_back(point, point, id, time, nullptr);
    }
    std::vector<Touch> current;
    // Only touches still live after the whole message are kept.
    for (const Touch& t : began)
        if (mTouchPositions.count(t.id()))
            current.push_back(t);
    for (const Touch& t : moved)
        if (mTouchPositions.count(t.id()))
            current.push_back(t);
    current.insert(current.end(), active.begin(), active.end());
    // The active touches are set before any dispatch, so handlers see them. The events then follow
    // in the order began, moved, ended, and empty lists are skipped.
    mApp.setActiveTouches(std::move(current));

    if (!began.empty())
        mApp.dispatchTouchesBegan(TouchEvent(std::move(began)));
    if (!moved.empty())
        mApp.dispatchTouchesMoved(TouchEvent(std::move(moved)));
    if (!ended.empty())
        mApp.dispatchTouchesEnded(TouchEvent(std::move(ended)));
}

} // namespace qv::app
