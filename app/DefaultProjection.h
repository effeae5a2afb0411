// The default pixel-aligned perspective for a window: a 60-degree camera looking at the window plane.
#pragma once

#include <array>
#include <cstdint>

namespace qv::app {

// Matrices (column-major) and camera values for a window of a given size.
struct DefaultProjection {
    std::array<float, 16> projection{}; // frustum
    std::array<float, 16> view{};       // translation to the eye above the window centre
    float eyeDistance = 0.0f;           // half height / tan(30 degrees)
    float nearPlane = 0.0f;             // eyeDistance / 10
    float farPlane = 0.0f;              // eyeDistance * 10
};

// The camera for a width × height window (both at least 1): a point (x, y, 0) in window
// pixels lands on that pixel once the view is followed by a flip of y and a shift by height.
DefaultProjection defaultProjection(int32_t width, int32_t height);

} // namespace qv::app
