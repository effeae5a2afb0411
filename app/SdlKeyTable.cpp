// The SDL keycode to virtual-key table (SDL's keycode constants only; no window system needed).
#include "app/SdlKeyTable.h"

#include "app/KeyCodes.h"

#include <SDL_keycode.h>

namespace qv::app {

uint32_t virtualKeyForSdlKeycode(int32_t key, bool numLock)
{
    // This switch runs before the digit ranges, so with num lock off the keypad keys never reach
    // them: SDLK_KP_8 gives vk::Up and SDLK_KP_5 gives vk::Clear.
    if (!numLock) {
        switch (key) {
        case SDLK_KP_0: return vk::Insert;
        case SDLK_KP_1: return vk::End;
        case SDLK_KP_2: return vk::Down;
        case SDLK_KP_3: return vk::Next;
        case SDLK_KP_4: return vk::Left;
        case SDLK_KP_5: return vk::Clear;
        case SDLK_KP_6: return vk::Right;
        case SDLK_KP_7: return vk::Home;
        case SDLK_KP_8: return vk::Up;
        case SDLK_KP_9: return vk::Prior;
        case SDLK_KP_PERIOD:
        // Both keypad period keycodes become Delete here. With num lock on they fall through to
        // vk::Decimal below.
        case SDLK_KP_DECIMAL: return vk::Delete;
        default: break;
        }
    }
    // SDL letter keycodes are lower case, but the virtual keys are the upper-case codes: SDLK_c
    // gives 0x43.
    if (key >= SDLK_a && key <= SDLK_z)
        return vk::KeyA + uint32_t(key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return vk::Key0 + uint32_t(key - SDLK_0);
    // The range starts at SDLK_KP_1, so SDLK_KP_0 is matched separately in the switch below. For
    // example, SDLK_KP_4 gives Numpad0 + 4, which is 0x64.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return vk::Numpad0 + 1 + uint32_t(key - SDLK_KP_1);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return vk::F1 + uint32_t(key - SDLK_F1);
    // F13 to F24 form their own range and continue after F12: SDLK_F13 gives vk::F1 + 12, which is
    // 0x7C.
    if (key >= SDLK_F13 && key <= SDLK_F24)
        return vk::F1 + 12 + uint32_t(key - SDLK_F13);
    switch (key) {
    case SDLK_KP_0: return vk::Numpad0;
    case SDLK_CANCEL: return vk::Cancel;
    case SDLK_BACKSPACE: return vk::Back;
    case SDLK_TAB: return vk::Tab;
    case SDLK_CLEAR: return vk::Clear;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    // The main Return, the second Return and keypad Enter all give one virtual key, so they cannot
    // be told apart afterwards.
    case SDLK_KP_ENTER: return vk::Return;
    case SDLK_PAUSE: return vk::Pause;
    case SDLK_CAPSLOCK: return vk::Capital;
    case SDLK_ESCAPE: return vk::Escape;
    case SDLK_SPACE: return vk::Space;
    case SDLK_PAGEUP: return vk::Prior;
    case SDLK_PAGEDOWN: return vk::Next;
    case SDLK_END: return vk::End;
    case SDLK_HOME: return vk::Home;
    case SDLK_LEFT: return vk::Left;
    case SDLK_UP: return vk::Up;
    case SDLK_RIGHT: return vk::Right;
    case SDLK_DOWN: return vk::Down;
    case SDLK_SELECT: return vk::Select;
    case SDLK_EXECUTE: return vk::Execute;
    case SDLK_PRINTSCREEN: return vk::Snapshot;
    case SDLK_INSERT: return vk::Insert;
    case SDLK_DELETE: return vk::Delete;
    case SDLK_HELP: return vk::Help;
    case SDLK_LGUI: return vk::LWin;
    case SDLK_RGUI: return vk::RWin;
    case SDLK_APPLICATION:
    // Both the Application and Menu keycodes give vk::Apps.
    case SDLK_MENU: return vk::Apps;
    case SDLK_KP_MULTIPLY: return vk::Multiply;
    case SDLK_KP_PLUS: return vk::Add;
    case SDLK_KP_MINUS: return vk::Subtract;
    case SDLK_KP_PERIOD:
    case SDLK_KP_DECIMAL: return vk::Decimal;
    case SDLK_KP_DIVIDE: return vk::Divide;
    case SDLK_NUMLOCKCLEAR: return vk::NumLock;
    case SDLK_SCROLLLOCK: return vk::Scroll;
    case SDLK_LSHIFT: return vk::LShift;
    case SDLK_RSHIFT: return vk::RShift;
    case SDLK_LCTRL: return vk::LControl;
    case SDLK_RCTRL: return vk::RControl;
    case SDLK_LALT: return vk::LMenu;
    // SDL's Alt keys map to vk::LMenu and vk::RMenu.
    case SDLK_RALT: return vk::RMenu;
    case SDLK_SEMICOLON: return vk::Oem1;
    case SDLK_EQUALS: return vk::OemPlus;
    case SDLK_COMMA: return vk::OemComma;
    case SDLK_MINUS: return vk::OemMinus;
    case SDLK_PERIOD: return vk::OemPeriod;
    case SDLK_SLASH: return vk::Oem2;
    case SDLK_BACKQUOTE: return vk::Oem3;
    case SDLK_LEFTBRACKET: return vk::Oem4;
    case SDLK_BACKSLASH: return vk::Oem5;
    case SDLK_RIGHTBRACKET: return vk::Oem6;
    case SDLK_QUOTE: return vk::Oem7;
    // SDLK_LESS gives vk::Oem102, which characterForVirtualKey turns into '<', or '>' with shift.
    case SDLK_LESS: return vk::Oem102;
    // Unlisted keycodes give 0, and table entry 0 gives key code 0.
    default: return 0;
    }
}

} // namespace qv::app
