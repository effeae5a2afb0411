// Virtual-key numbers, the virtual-key to key-code table, and the character and modifier rules of key events.
#pragma once

#include "app/Event.h"

#include <cstdint>
#include <string>

namespace qv::app {

// Virtual-key numbers carried in KeyEvent::nativeKeyCode().
namespace vk {
constexpr uint32_t Cancel = 0x03, Back = 0x08, Tab = 0x09, Clear = 0x0C, Return = 0x0D;
constexpr uint32_t Shift = 0x10, Control = 0x11, Menu = 0x12, Pause = 0x13, Capital = 0x14, Escape = 0x1B;
constexpr uint32_t Space = 0x20, Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24;
constexpr uint32_t Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28;
constexpr uint32_t Select = 0x29, Print = 0x2A, Execute = 0x2B, Snapshot = 0x2C, Insert = 0x2D, Delete = 0x2E, Help = 0x2F;
constexpr uint32_t Key0 = 0x30, Key9 = 0x39, KeyA = 0x41, KeyZ = 0x5A;
constexpr uint32_t LWin = 0x5B, RWin = 0x5C, Apps = 0x5D;
constexpr uint32_t Numpad0 = 0x60, Numpad9 = 0x69;
constexpr uint32_t Multiply = 0x6A, Add = 0x6B, Separator = 0x6C, Subtract = 0x6D, Decimal = 0x6E, Divide = 0x6F;
constexpr uint32_t F1 = 0x70, F24 = 0x87;
constexpr uint32_t NumLock = 0x90, Scroll = 0x91;
constexpr uint32_t LShift = 0xA0, RShift = 0xA1, LControl = 0xA2, RControl = 0xA3, LMenu = 0xA4, RMenu = 0xA5;
constexpr uint32_t Oem1 = 0xBA, OemPlus = 0xBB, OemComma = 0xBC, OemMinus = 0xBD, OemPeriod = 0xBE, Oem2 = 0xBF;
constexpr uint32_t Oem3 = 0xC0, Oem4 = 0xDB, Oem5 = 0xDC, Oem6 = 0xDD, Oem7 = 0xDE, Oem8 = 0xDF, Oem102 = 0xE2;
} // namespace vk

// Which modifier keys are down (and whether caps lock is on) when a key or mouse event happens.
struct ModifierState {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool meta = false;
    bool capsLock = false;
};

// Key code of a virtual key; 0 for a number of 256 or more or one the table does not list.
int32_t keyCodeForVirtualKey(uint32_t virtualKey);

// The character a virtual key produces on a US layout: shift (or caps lock, for letters)
// gives upper case and the shifted symbols; control is ignored. 0 when the key gives none.
char characterForVirtualKey(uint32_t virtualKey, bool shift, bool capsLock);

// The 8-bit character of the text one key press typed on the layout in use: its only
// character when that is one of the first 256 code points (Latin-1, so the byte read as
// unsigned is the code point), else 0: several characters, one beyond 8 bits, a control
// character, or text that is not UTF-8.
char characterForText(const std::string& utf8);

// The character of a key press that typed no text. Backspace, Tab, Return and Escape give
// their control characters. With control held (a letter with control is a control
// character, which the window system does not type) a key gives what it would without
// control: its own character on the layout in use (layoutCharacter, a code point, 0 when it
// has none), a letter in upper case when shift or caps lock says so, or failing that its
// character on a US layout; shifted symbols other than letters are not known without the
// text, so the key's unshifted one stands for them. Otherwise 0 (a dead key, a key an input
// method took, a key that types nothing).
char characterWithoutText(uint32_t virtualKey, uint32_t layoutCharacter, const ModifierState& mods);

// True for keys whose character is a control character (Backspace, Tab, Return, Escape):
// they type no text, so their press needs no text to wait for.
bool typesControlCharacter(uint32_t virtualKey);

// ShiftDown, AltDown, CtrlDown and MetaDown bits of a modifier state.
uint32_t modifierBits(const ModifierState& mods);

// The key event for a virtual key pressed or released with the given character and modifiers.
KeyEvent makeKeyEvent(uint32_t virtualKey, char character, const ModifierState& mods);

} // namespace qv::app
