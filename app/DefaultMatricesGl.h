// Loading the default pixel-aligned camera into the fixed-function GL matrices.
#pragma once

#include <cstdint>

namespace qv::app {

// Sets the viewport to width × height and loads the default camera for that size: afterwards a
// point (x, y, 0) in window pixels (origin upper left, y down) lands on that pixel. Both sizes
// must be at least 1; leaves the matrix mode at modelview.
void loadDefaultMatrices(int32_t width, int32_t height);

} // namespace qv::app
