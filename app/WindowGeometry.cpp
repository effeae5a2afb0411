// The sizing and centring rules of window creation.
#include "app/WindowGeometry.h"

namespace qv::app {

Recti windowClientRect(Vec2i& size, bool fullScreen, const Recti& display, Vec2i screenSize)
{
    if (size.x < 1)
        size = screenSize;
    if (fullScreen)
        return Recti(display.x1, display.y1, display.x1 + size.x, display.y1 + size.y);
    // Centred within the display; the display's own origin is added so that a window asked
    // for on a second monitor opens on it.
    const int32_t left = display.x1 + (display.width() - size.x) / 2;
    const int32_t top = display.y1 + (display.height() - size.y) / 2;
    return Recti(left, top, left + size.x, top + size.y);
}

} // namespace qv::app
