// The monitors of the machine: bounds and colour depth, main display first.
#pragma once

#include "core/Rect.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qv::app {

class Display;
using DisplayRef = std::shared_ptr<Display>;

// One monitor, in desktop pixels.
class Display {
public:
    Display(const Recti& bounds, int32_t bitsPerPixel, int32_t index)
        : mBounds(bounds), mBitsPerPixel(bitsPerPixel), mIndex(index)
    {}
    // Monitor rectangle: left, top, right, bottom.
    const Recti& bounds() const { return mBounds; }
    int32_t width() const { return mBounds.width(); }
    int32_t height() const { return mBounds.height(); }
    int32_t bitsPerPixel() const { return mBitsPerPixel; }
    // The window system's index of this monitor.
    int32_t index() const { return mIndex; }

    // Every monitor, enumerated once per process; the main display (the one holding the
    // desktop origin) is first. Starts the window system's video layer when needed.
    static const std::vector<DisplayRef>& displays();
    // The first entry of displays(); null only when the window system reports no monitor.
    static DisplayRef mainDisplay();

private:
    Recti mBounds;
    int32_t mBitsPerPixel;
    int32_t mIndex;
};

// Swaps the display holding the desktop origin (0, 0) with the first entry.
void putMainDisplayFirst(std::vector<DisplayRef>& displays);

} // namespace qv::app
