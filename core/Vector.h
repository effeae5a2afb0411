// Small value types shared by every subsystem: 2/3-component vectors, the rotation quaternion and RGBA colour.
#pragma once

#include <cstdint>

namespace qv {

// Plain value type; equality compares floats exactly, so 0.0f equals -0.0f and a NaN component
// makes a vector unequal even to itself.
struct Vec2f {
    float x = 0.0f, y = 0.0f;
    constexpr Vec2f() = default;
    constexpr Vec2f(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2f operator+(const Vec2f& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2f operator-(const Vec2f& o) const { return {x - o.x, y - o.y}; }
    // Scaling takes the scalar on the right only: v * 2.0f compiles, 2.0f * v does not.
    constexpr Vec2f operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2f& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2f& o) const { return !(*this == o); }
};

// Same exact float comparison and right-hand scalar rule as Vec2f.
struct Vec3f {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    constexpr Vec3f() = default;
    constexpr Vec3f(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vec3f operator+(const Vec3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3f operator-(const Vec3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3f operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3f& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vec3f& o) const { return !(*this == o); }
};

// Integer pair with equality only and no arithmetic operators.
struct Vec2i {
    int32_t x = 0, y = 0;
    constexpr Vec2i() = default;
    constexpr Vec2i(int32_t x_, int32_t y_) : x(x_), y(y_) {}
    constexpr bool operator==(const Vec2i& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2i& o) const { return !(*this == o); }
};

// Rotation quaternion; memory order is x, y, z, w (vector part first) and is relied on
// by the parameter panel, which edits the four floats in place.
struct Quatf {
    // The default is the identity rotation: a zero vector part and w = 1.
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    constexpr Quatf() = default;
    constexpr Quatf(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quatf& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    constexpr bool operator!=(const Quatf& o) const { return !(*this == o); }
};

struct ColorA {
    // The default, and a constructor call without alpha, both give an opaque colour (a = 1).
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
    constexpr ColorA() = default;
    constexpr ColorA(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const ColorA& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const ColorA& o) const { return !(*this == o); }
};

// These checks fail the build if the compiler pads either type, keeping each one exactly the size
// of its float members so that it can be read as consecutive floats.
static_assert(sizeof(Quatf) == 4 * sizeof(float), "Quatf must be four packed floats");
static_assert(sizeof(Vec3f) == 3 * sizeof(float), "Vec3f must be three packed floats");

} // namespace qv
