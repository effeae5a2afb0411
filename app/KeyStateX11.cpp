// Keys held down right now as the X server knows them, including keys pressed before the window existed.
#include "app/AppImplSdl.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

namespace qv::app::platform {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)
// The X key symbol of an SDL key: Latin-1 characters are their own symbols, the rest by table.
KeySym keySymFor(SDL_Keycode key)
{
    // SDL keycodes for printable ASCII and Latin-1 are the characters themselves, and X gives
    // those characters the same keysym values. For example, SDLK_a (0x61) is XK_a.
    if ((key >= 0x20 && key <= 0x7E) || (key >= 0xA0 && key <= 0xFF))
        return KeySym(key);
    switch (key) {
    case SDLK_RETURN: return XK_Return;
    case SDLK_KP_ENTER: return XK_KP_Enter;
    case SDLK_ESCAPE: return XK_Escape;
    case SDLK_BACKSPACE: return XK_BackSpace;
    case SDLK_TAB: return XK_Tab;
    case SDLK_DELETE: return XK_Delete;
    case SDLK_INSERT: return XK_Insert;
    case SDLK_UP: return XK_Up;
    case SDLK_DOWN: return XK_Down;
    case SDLK_LEFT: return XK_Left;
    case SDLK_RIGHT: return XK_Right;
    case SDLK_PAGEUP: return XK_Prior;
    case SDLK_PAGEDOWN: return XK_Next;
    case SDLK_HOME: return XK_Home;
    case SDLK_END: return XK_End;
    case SDLK_LSHIFT: return XK_Shift_L;
    case SDLK_RSHIFT: return XK_Shift_R;
    case SDLK_LCTRL: return XK_Control_L;
    case SDLK_RCTRL: return XK_Control_R;
    case SDLK_LALT: return XK_Alt_L;
    case SDLK_RALT: return XK_Alt_R;
    case SDLK_LGUI: return XK_Super_L;
    case SDLK_RGUI: return XK_Super_R;
    case SDLK_CAPSLOCK: return XK_Caps_Lock;
    default: break;
    }
    // Both numbering schemes run F1 to F12 in order: SDLK_F3 gives XK_F1 + 2.
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return KeySym(XK_F1 + (key - SDLK_F1));
    // Keys with no mapping here give NoSymbol, and the caller treats them as not held.
    return NoSymbol;
}
#endif

std::vector<SDL_Keycode> heldInSdlState(const std::vector<SDL_Keycode>& keys)
{
    std::vector<SDL_Keycode> held;
    // SDL's array only reflects key events SDL itself received, so keys pressed before the window
    // existed do not show up in this fallback.
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    for (SDL_Keycode key : keys) {
        const SDL_Scancode scancode = SDL_GetScancodeFromKey(key);
        // The scancode indexes SDL's state array. Unknown scancodes and indexes past the count SDL
        // reported are skipped, and a null array makes every key count as not held.
        if (state && scancode > SDL_SCANCODE_UNKNOWN && int(scancode) < count && state[scancode])
            held.push_back(key);
    }
    return held;
}

} // namespace

std::vector<SDL_Keycode> keysHeldNow(SDL_Window* window, const std::vector<SDL_Keycode>& keys)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL requires the version field to be filled in before SDL_GetWindowWMInfo will answer.
    SDL_VERSION(&info.version);
    // The subsystem is checked because an SDL built with X11 support can still be running on
    // another window system.
    if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        ::Display* display = info.info.x11.display;
        char keymap[32] = {};
        // The reply holds 256 bits, one per X keycode, for keys held on the server right now.
        XQueryKeymap(display, keymap);
        std::vector<SDL_Keycode> held;
        for (SDL_Keycode key : keys) {
            const KeySym symbol = keySymFor(key);
            const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
            // Keycode 0 means the symbol is not on the keyboard. Otherwise the bit is code % 8 of
            // byte code / 8: keycode 38 is bit 6 of byte 4.
            if (code != 0 && (keymap[code / 8] & (1 << (code % 8))) != 0)
                held.push_back(key);
        }
        return held;
    }
#endif
    // This path is reached without X11, on another subsystem, or when the window information
    // cannot be read.
    return heldInSdlState(keys);
}

} // namespace qv::app::platform
