// The default pixel-aligned perspective for a window.
#include "app/DefaultProjection.h"

#include <cmath>

namespace qv::app {

// Builds a symmetric 60-degree frustum and a view that puts the eye over the window centre, at the
// distance where the window height exactly fills the field of view.
DefaultProjection defaultProjection(int32_t width, int32_t height)
{
    const float fov = 60.0f;
    const float halfW = float(width) * 0.5f;
    const float halfH = float(height) * 0.5f;
    // For a height of 600: 300 / tan(30°) ≈ 519.6, so near ≈ 52 and far ≈ 5196.
    const float dist = halfH / std::tan(fov * 3.14159f / 360.0f);
    const float aspect = float(width) / float(height);
    const float nearZ = dist / 10.0f;
    const float farZ = dist * 10.0f;
    const float top = nearZ * std::tan(fov * 0.017453292f * 0.5f);
    const float bottom = -top;
    const float right = top * aspect;
    const float left = -right;

    DefaultProjection p;
    p.eyeDistance = dist;
    p.nearPlane = nearZ;
    p.farPlane = farZ;
    auto& m = p.projection;
    m[0] = 2.0f * nearZ / (right - left);
    m[5] = 2.0f * nearZ / (top - bottom);
    // Zero here, because the frustum's left and right, and its top and bottom, are symmetric.
    m[8] = (right + left) / (right - left);
    m[9] = (top + bottom) / (top - bottom);
    m[10] = -(farZ + nearZ) / (farZ - nearZ);
    m[11] = -1.0f;
    m[14] = -2.0f * farZ * nearZ / (farZ - nearZ);

    auto& v = p.view;
    v[0] = v[5] = v[10] = v[15] = 1.0f;
    v[12] = -halfW;
    v[13] = -halfH;
    v[14] = -dist;
    return p;
}

} // namespace qv::app
