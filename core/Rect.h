// Axis-aligned rectangles: Rectf (window pixels, y down) and Recti (texture areas, glyph cells).
#pragma once

#include "core/Vector.h"

#include <cstdint>

namespace qv {

struct Recti {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    constexpr Recti() = default;
    constexpr Recti(int32_t a, int32_t b, int32_t c, int32_t d) : x1(a), y1(b), x2(c), y2(d) {}
    constexpr int32_t width() const { return x2 - x1; }
    constexpr int32_t height() const { return y2 - y1; }
    constexpr bool operator==(const Recti& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
    constexpr bool operator!=(const Recti& o) const { return !(*this == o); }
};

struct Rectf {
    float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
    constexpr Rectf() = default;
    // Corners are stored in the order given.
    constexpr Rectf(float a, float b, float c, float d) : x1(a), y1(b), x2(c), y2(d) {}
    // Each integer corner converted to float.
    constexpr explicit Rectf(const Recti& r)
        : x1(float(r.x1)), y1(float(r.y1)), x2(float(r.x2)), y2(float(r.y2)) {}
    constexpr float width() const { return x2 - x1; }
    constexpr float height() const { return y2 - y1; }
    // Moves all four coordinates by d.
    void offsetBy(const Vec2f& d) { x1 += d.x; x2 += d.x; y1 += d.y; y2 += d.y; }
    // Multiplies all four coordinates by s (about the origin, not the centre).
    void scaleBy(float s) { x1 *= s; y1 *= s; x2 *= s; y2 *= s; }
    constexpr bool operator==(const Rectf& o) const { return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2; }
    constexpr bool operator!=(const Rectf& o) const { return !(*this == o); }
};

} // namespace qv
