// Many filled circles drawn as one batch: the triangle fans of fillCircle in one vertex array that
// is kept from frame to frame, drawn with one call.
#pragma once

#include "core/Vector.h"

#include <epoxy/gl.h>

#include <vector>

namespace qv {
namespace gl {

// A batch of filled circles of one radius. Fill it with begin and add, then draw it; its arrays
// keep their room, so a batch filled anew every frame allocates only on the first. Every circle
// has exactly the vertices fillCircle gives it, so the batch draws the same pixels as fillCircle
// called for each circle in the same order.
class CircleFans {
public:
    // Empties the batch for circles of `radius` with `segments` as fillCircle takes them
    // (0 or less picks one per pixel of rim).
    void begin(float radius, int segments = 0);
    // Adds a circle centred at `center`.
    void add(const Vec2f& center);
    // Circles added since begin.
    int count() const { return static_cast<int>(mFirst.size()); }
    // Draws the circles in the order they were added, in the current colour.
    void draw() const;

private:
    float mRadius = 0.0f;
    int mSegments = 0;
    std::vector<float> mRimCos, mRimSin; // rim directions for mSegments, kept while it stays
    std::vector<GLfloat> mVertices;      // x, y of each fan: the centre, then the closed rim
    std::vector<GLint> mFirst;
    std::vector<GLsizei> mCount;
};

} // namespace gl
} // namespace qv
