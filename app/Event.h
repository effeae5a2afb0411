// The framework's input events: key, mouse, resize, file drop and touch, with their modifier bits.
#pragma once

#include "core/Vector.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qv::app {

// Bits of KeyEvent::modifiers() and MouseEvent::state(); key events use only the last four.
enum ModifierBits : uint32_t {
    LeftDown = 0x01,
    RightDown = 0x02,
    MiddleDown = 0x04,
    ShiftDown = 0x08,
    AltDown = 0x10,
    CtrlDown = 0x20,
    MetaDown = 0x40,
};

// Base of every event; events are passed to handlers and callbacks by value.
class Event {
public:
    virtual ~Event() = default;
};

// Key codes carried by KeyEvent::code() (see KeyCodes.h for the table that makes them).
namespace key {
constexpr int32_t Unknown = 0;
constexpr int32_t Backspace = 8, Tab = 9, Clear = 12, Return = 13, Pause = 19, Escape = 27, Space = 32;
constexpr int32_t Quote = 39, Comma = 44, Period = 46, Slash = 47;
constexpr int32_t Num0 = 48, Num9 = 57; // digits 0-9 are 48-57
constexpr int32_t Semicolon = 59, Less = 60, Equals = 61;
constexpr int32_t LeftBracket = 91, Backslash = 92, RightBracket = 93, Backquote = 96;
constexpr int32_t A = 97, Z = 122; // letters a-z are 97-122
constexpr int32_t Delete = 127;
constexpr int32_t Kp0 = 256, Kp9 = 265; // numeric pad 0-9 are 256-265
constexpr int32_t KpPeriod = 266, KpDivide = 267, KpMultiply = 268, KpMinus = 269, KpPlus = 270;
constexpr int32_t Up = 273, Down = 274, Right = 275, Left = 276, Insert = 277, Home = 278, End = 279;
constexpr int32_t PageUp = 280, PageDown = 281;
constexpr int32_t F1 = 282, F15 = 296; // F1-F15 are 282-296
constexpr int32_t NumLock = 300, CapsLock = 301, ScrollLock = 302;
constexpr int32_t RShift = 303, LShift = 304, RCtrl = 305, LCtrl = 306, RAlt = 307, LAlt = 308;
constexpr int32_t LSuper = 311, RSuper = 312, Help = 315, Print = 316, Break = 318, Menu = 319;
} // namespace key

// A key pressed or released.
class KeyEvent : public Event {
public:
    KeyEvent() = default;
    KeyEvent(int32_t code, char character, uint32_t modifiers, uint32_t nativeKeyCode)
        : mCode(code), mChar(character), mModifiers(modifiers), mNativeKeyCode(nativeKeyCode)
    {}

    // Key code (namespace key); 0 for keys without one.
    int32_t code() const { return mCode; }
    // The character the key types on the keyboard layout in use, control ignored: one of the
    // first 256 code points (Latin-1) as a byte; 0 when it types none or one beyond those.
    char character() const { return mChar; }
    // ShiftDown, AltDown, CtrlDown and MetaDown bits.
    uint32_t modifiers() const { return mModifiers; }
    // The key's virtual-key number (vk:: in KeyCodes.h), from which code() was looked up.
    uint32_t nativeKeyCode() const { return mNativeKeyCode; }

    bool isShiftDown() const { return (mModifiers & ShiftDown) != 0; }
    bool isAltDown() const { return (mModifiers & AltDown) != 0; }
    bool isCtrlDown() const { return (mModifiers & CtrlDown) != 0; }
    bool isMetaDown() const { return (mModifiers & MetaDown) != 0; }

private:
    int32_t mCode = 0;
    char mChar = 0;
    uint32_t mModifiers = 0;
    uint32_t mNativeKeyCode = 0;
};

// A mouse button press or release, a move, a drag or a wheel turn.
class MouseEvent : public Event {
public:
    // Values of initiator().
    static constexpr int32_t LeftButton = 1, RightButton = 2, MiddleButton = 4;

    MouseEvent() = default;
    MouseEvent(int32_t initiator, int32_t x, int32_t y, uint32_t state, float wheelIncrement,
               uint32_t nativeModifiers)
        : mInitiator(initiator), mX(x), mY(y), mState(state), mWheelIncrement(wheelIncrement),
          mNativeModifiers(nativeModifiers)
    {}

    // 1 left, 2 right, 4 middle; 0 for moves, drags and the wheel.
    int32_t initiator() const { return mInitiator; }
    int32_t x() const { return mX; }
    int32_t y() const { return mY; }
    // Position in window pixels, origin upper left.
    Vec2i pos() const { return {mX, mY}; }
    // Button and modifier bits (ModifierBits).
    uint32_t state() const { return mState; }
    // Wheel notches, positive away from the user; 0 for other kinds.
    float wheelIncrement() const { return mWheelIncrement; }
    // The window layer's raw flag word: SDL button mask in the low byte, SDL key modifiers from bit 16.
    uint32_t nativeModifiers() const { return mNativeModifiers; }

    bool isLeft() const { return mInitiator == LeftButton; }
    bool isRight() const { return mInitiator == RightButton; }
    bool isMiddle() const { return mInitiator == MiddleButton; }
    bool isLeftDown() const { return (mState & LeftDown) != 0; }
    bool isRightDown() const { return (mState & RightDown) != 0; }
    bool isMiddleDown() const { return (mState & MiddleDown) != 0; }
    bool isShiftDown() const { return (mState & ShiftDown) != 0; }
    bool isAltDown() const { return (mState & AltDown) != 0; }
    bool isCtrlDown() const { return (mState & CtrlDown) != 0; }
    bool isMetaDown() const { return (mState & MetaDown) != 0; }

private:
    int32_t mInitiator = 0;
    int32_t mX = 0, mY = 0;
    uint32_t mState = 0;
    float mWheelIncrement = 0.0f;
    uint32_t mNativeModifiers = 0;
};

// The window's client area changed size.
class ResizeEvent : public Event {
public:
    ResizeEvent() = default;
    ResizeEvent(int32_t width, int32_t height) : mWidth(width), mHeight(height) {}
    int32_t width() const { return mWidth; }
    int32_t height() const { return mHeight; }
    Vec2i size() const { return {mWidth, mHeight}; }
    float aspectRatio() const { return mHeight != 0 ? float(mWidth) / float(mHeight) : 0.0f; }

private:
    int32_t mWidth = 0, mHeight = 0;
};

// Files dropped on the window, in drop order, with the drop point in window pixels.
class FileDropEvent : public Event {
public:
    FileDropEvent() = default;
    FileDropEvent(int32_t x, int32_t y, std::vector<std::string> files)
        : mX(x), mY(y), mFiles(std::move(files))
    {}
    int32_t x() const { return mX; }
    int32_t y() const { return mY; }
    Vec2i pos() const { return {mX, mY}; }
    const std::vector<std::string>& files() const { return mFiles; }
    std::size_t numFiles() const { return mFiles.size(); }
    // Path of file i (throws std::out_of_range past the end).
    const std::string& file(std::size_t i) const { return mFiles.at(i); }

private:
    int32_t mX = 0, mY = 0;
    std::vector<std::string> mFiles;
};

// One touch point of a TouchEvent.
class Touch {
public:
    Touch() = default;
    Touch(const Vec2f& position, const Vec2f& previousPosition, uint32_t id, double time, const void* native)
        : mPosition(position), mPreviousPosition(previousPosition), mId(id), mTime(time), mNative(native)
    {}
    Vec2f position() const { return mPosition; }
    Vec2f previousPosition() const { return mPreviousPosition; }
    // Touch identifier, stable while the finger stays down (the window system's finger id plus one; never 0).
    uint32_t id() const { return mId; }
    // elapsedSeconds() when the touch was handled.
    double time() const { return mTime; }
    // The platform's touch record; valid only during dispatch.
    const void* native() const { return mNative; }

private:
    Vec2f mPosition, mPreviousPosition;
    uint32_t mId = 0;
    double mTime = 0.0;
    const void* mNative = nullptr;
};

// Touches that began, moved or ended together.
class TouchEvent : public Event {
public:
    TouchEvent() = default;
    explicit TouchEvent(std::vector<Touch> touches) : mTouches(std::move(touches)) {}
    const std::vector<Touch>& touches() const { return mTouches; }

private:
    std::vector<Touch> mTouches;
};

} // namespace qv::app
