// Synthetic SDL input events for tests that drive a real SDL window through its event queue.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace qv::test {

// A mouse event for a window: a motion (with the buttons `held`, an SDL button mask), a left
// button press or release, or one wheel notch away from the user, at (x, y).
inline void pushMouse(uint32_t window, uint32_t type, int x, int y, uint32_t held = 0)
{
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = window;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = held;
    } else if (type == SDL_MOUSEWHEEL) {
        e.wheel.windowID = window;
        e.wheel.y = 1;
        e.wheel.preciseY = 1.0f;
        e.wheel.mouseX = x;
        e.wheel.mouseY = y;
    } else {
        e.button.windowID = window;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

// One key event as SDL delivers it; `repeat` marks the window system's repeats of a held key.
inline void pushKeyEvent(uint32_t window, uint32_t type, SDL_Keycode key, bool repeat = false)
{
    SDL_Event e{};
    e.type = type;
    e.key.windowID = window;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&e);
}

// The text SDL types just after a key press, on the keyboard layout in use (UTF-8, cut to 31 bytes).
inline SDL_Event textEvent(uint32_t window, const char* utf8)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    return e;
}

// A key press and its release.
inline void pushKey(uint32_t window, SDL_Keycode key)
{
    pushKeyEvent(window, SDL_KEYDOWN, key);
    pushKeyEvent(window, SDL_KEYUP, key);
}

} // namespace qv::test
