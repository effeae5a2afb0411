// The tweak bars' input: mouse, wheel, keys and window size, and which of them a bar uses.
#include "params/TweakBar.h"

#include "params/ImGuiLayer.h"
#include "params/TweakBarState.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace qv {
namespace params {

using namespace detail;

namespace {

// overBar uses this for folded bars, because drawBar does not update size while a bar is
// collapsed.
constexpr int kIconifiedHeight = 20; // height a folded bar occupies before it has been drawn

// Uses a half-open rectangle: a bar at (10, 20) of size (200, 320) covers x 10..209 and y 20..339.
// Bars that are hidden or have never been drawn are skipped.
bool overBar(int x, int y)
{
    for (const auto& b : library().bars) {
        if (!b->visible || !b->drawn)
            continue;
        const int height = b->iconified ? kIconifiedHeight : b->size[1];
        if (x >= b->position[0] && x < b->position[0] + b->size[0] && y >= b->position[1] &&
            y < b->position[1] + height)
            return true;
    }
    return false;
}

// The initialised library, with the call counted in its record together with its arguments;
// null when the library is not initialised.
Library* receive(int TwEventRecord::*calls, std::initializer_list<std::pair<int TwEventRecord::*, int>> arguments)
{
    Library& lib = library();
    if (!lib.initialised)
        return nullptr;
    // The pointer-to-member picks which counter to increment. The call is counted and its
    // arguments are stored even when the caller then refuses the event, for example because of an
    // invalid button.
    ++(lib.received.*calls);
    for (const auto& [field, value] : arguments)
        lib.received.*field = value;
    return &lib;
}

// Reports the mouse as used while a value is being edited or while a button pressed on a bar is
// still held.
int mouseUsed() { return (library().editing || library().capturedButtons != 0) ? 1 : 0; }

UiKey uiKeyFor(int key, int modifiers, bool& isKey)
{
    isKey = true;
    switch (key) {
    case TW_KEY_RETURN: return UiKey::Enter;
    case TW_KEY_BACKSPACE: return UiKey::Backspace;
    case TW_KEY_TAB: return UiKey::Tab;
    case TW_KEY_ESCAPE: return UiKey::Escape;
    case TW_KEY_DELETE: return UiKey::Delete;
    case TW_KEY_UP: return UiKey::Up;
    case TW_KEY_DOWN: return UiKey::Down;
    case TW_KEY_LEFT: return UiKey::Left;
    case TW_KEY_RIGHT: return UiKey::Right;
    case TW_KEY_INSERT: return UiKey::Insert;
    case TW_KEY_HOME: return UiKey::Home;
    case TW_KEY_END: return UiKey::End;
    case TW_KEY_PAGE_UP: return UiKey::PageUp;
    case TW_KEY_PAGE_DOWN: return UiKey::PageDown;
    default: break;
    }
    // `key | 0x20` turns 'A' (0x41) into 'a' (0x61), so Ctrl and Ctrl+Shift shortcuts map alike.
    // Any other key sets isKey false and the caller treats it as a character.
    if (modifiers & TW_KMOD_CTRL) {
        switch (key | 0x20) {
        case 'a': return UiKey::A;
        case 'c': return UiKey::C;
        case 'v': return UiKey::V;
        case 'x': return UiKey::X;
        case 'y': return UiKey::Y;
        case 'z': return UiKey::Z;
        default: break;
        }
    }
    isKey = false;
    return UiKey::Count;
}

} // namespace

int TwMouseButton(TwMouseAction action, TwMouseButtonID button)
{
    Library* received = receive(&TwEventRecord::mouseButtonCalls,
                                {{&TwEventRecord::lastAction, int(action)}, {&TwEventRecord::lastButton, int(button)}});
    if (!received)
        return 0;
    Library& lib = *received;
    if ((action != TW_MOUSE_PRESSED && action != TW_MOUSE_RELEASED) || button < TW_MOUSE_LEFT ||
        button > TW_MOUSE_RIGHT)
        return 0;
    // Converts to Dear ImGui's button order: 0 left, 1 right, 2 middle.
    const int uiButton = button == TW_MOUSE_LEFT ? 0 : button == TW_MOUSE_RIGHT ? 1 : 2;
    if (lib.ui)
        lib.ui->mouseButton(uiButton, action == TW_MOUSE_PRESSED);
    // The captured bit is 2 for left, 4 for middle and 8 for right.
    const int bit = 1 << int(button);
    // mouseKnown stays false until the first TwMouseMotion, so a press before any motion is never
    // over a bar.
    const bool over = lib.mouseKnown && overBar(lib.mouseX, lib.mouseY);
    if (action == TW_MOUSE_PRESSED) {
        if (over)
            lib.capturedButtons |= bit;
        return (over || lib.editing) ? 1 : 0;
    }
    // A release reports 1 whenever it ends a capture, even after the pointer has left the bar, so
    // a drag begun on a bar keeps its release.
    const bool wasCaptured = (lib.capturedButtons & bit) != 0;
    lib.capturedButtons &= ~bit;
    return (wasCaptured || over || lib.editing) ? 1 : 0;
}

int TwMouseMotion(int mouseX, int mouseY)
{
    Library* received = receive(&TwEventRecord::mouseMotionCalls,
                                {{&TwEventRecord::lastMouseX, mouseX}, {&TwEventRecord::lastMouseY, mouseY}});
    if (!received)
        return 0;
    Library& lib = *received;
    lib.mouseX = mouseX;
    lib.mouseY = mouseY;
    lib.mouseKnown = true;
    if (lib.ui)
        lib.ui->mousePosition(float(mouseX), float(mouseY));
    return (mouseUsed() || overBar(mouseX, mouseY)) ? 1 : 0;
}

int TwMouseWheel(int pos)
{
    Library* received = receive(&TwEventRecord::mouseWheelCalls, {{&TwEventRecord::lastWheelPos, pos}});
    if (!received)
        return 0;
    Library& lib = *received;
    // The first call compares with 0, the initial wheelPosition. Positions 3 then 5 give a delta
    // of 2. The position is stored even when the wheel is not forwarded, so later deltas do not
    // jump.
    const int delta = pos - lib.wheelPosition;
    lib.wheelPosition = pos;
    const bool over = lib.mouseKnown && overBar(lib.mouseX, lib.mouseY);
    if (lib.ui && delta != 0 && (over || lib.editing))
        lib.ui->mouseWheel(float(delta));
    return (over || mouseUsed()) ? 1 : 0;
}

int TwKeyPressed(int key, int modifiers)
{
    Library* received = receive(&TwEventRecord::keyPressedCalls,
                                {{&TwEventRecord::lastKey, key}, {&TwEventRecord::lastModifiers, modifiers}});
    if (!received)
        return 0;
    Library& lib = *received;
    // Keys are used only while a value was active at the end of the last draw.
    if (!lib.editing || !lib.ui || key == 0)
        return 0;
    // For example, -23 (0xE9 sign-extended) becomes 0xE9.
    if (key < 0)
        key &= 0xFF; // a sign-extended 8-bit character
    const bool shift = (modifiers & TW_KMOD_SHIFT) != 0;
    const bool ctrl = (modifiers & TW_KMOD_CTRL) != 0;
    const bool alt = (modifiers & TW_KMOD_ALT) != 0;
    // Modifiers are set only around this one key and are reset to none afterwards, so they do not
    // carry over to the next event.
    lib.ui->modifiers(shift, ctrl, alt);
    bool isKey = false;
    const UiKey uiKey = uiKeyFor(key, modifiers, isKey);
    if (isKey) {
        // Each TwKeyPressed is a whole keystroke, so the key is pressed and released within the
        // same call.
        lib.ui->key(uiKey, true);
        lib.ui->key(uiKey, false);
    } else if (key >= 32 && key < 0x110000 && key != TW_KEY_DELETE) {
        lib.ui->character(uint32_t(key));
    }
    lib.ui->modifiers(false, false, false);
    return 1;
}

int TwWindowSize(int width, int height)
{
    Library* received = receive(&TwEventRecord::windowSizeCalls,
                                {{&TwEventRecord::windowWidth, width}, {&TwEventRecord::windowHeight, height}});
    if (!received)
        return fail("the library is not initialised");
    Library& lib = *received;
    lib.windowWidth = std::max(0, width);
    lib.windowHeight = std::max(0, height);
    // Sizes are clamped to 0, but GL objects are released only when both are 0 or less. (0, 600)
    // stores a width of 0, which makes TwDraw refuse to draw while keeping the GL objects.
    if (width <= 0 && height <= 0 && lib.ui)
        lib.ui->releaseGlObjects();
    return 1;
}

} // namespace params
} // namespace qv
