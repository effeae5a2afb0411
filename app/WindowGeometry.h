// Where a new window goes and how big it is: the sizing and centring rules of window creation.
#pragma once

#include "core/Rect.h"
#include "core/Vector.h"

namespace qv::app {

// The client rectangle of a new window. A width below 1 takes the screen size. Full screen:
// (0, 0) to the size, placed at the display's origin; windowed: centred on the display
// (integer halves, truncating toward zero).
Recti windowClientRect(Vec2i& size, bool fullScreen, const Recti& displayBounds, Vec2i screenSize);

} // namespace qv::app
