// CircleFans: the rim directions computed once per segment count, one vertex array, one draw call.
#include "gl/CircleFans.h"

#include "gl/Gl.h"

#include <cmath>

namespace qv {
namespace gl {

void CircleFans::begin(float radius, int segments)
{
    segments = circleSegmentCount(radius, segments);
    if (segments != mSegments || mRimCos.empty()) {
        // The directions fillCircle computes for each rim vertex, in the same float arithmetic.
        mSegments = segments;
        mRimCos.resize(std::size_t(segments) + 1);
        mRimSin.resize(std::size_t(segments) + 1);
        for (int i = 0; i <= segments; ++i) {
            const float t = (float(i) / float(segments)) * 2.0f * 3.14159f;
            mRimCos[std::size_t(i)] = std::cos(t);
            mRimSin[std::size_t(i)] = std::sin(t);
        }
    }
    mRadius = radius;
    mVertices.clear();
    mFirst.clear();
    mCount.clear();
}

void CircleFans::add(const Vec2f& center)
{
    const GLsizei fanVertices = mSegments + 2;
    const std::size_t at = mVertices.size();
    mFirst.push_back(static_cast<GLint>(at / 2));
    mCount.push_back(fanVertices);
    mVertices.resize(at + 2 * std::size_t(fanVertices));
    GLfloat* v = &mVertices[at];
    v[0] = center.x;
    v[1] = center.y;
    for (int i = 0; i <= mSegments; ++i) {
        v[2 * i + 2] = mRimCos[std::size_t(i)] * mRadius + center.x;
        v[2 * i + 3] = mRimSin[std::size_t(i)] * mRadius + center.y;
    }
}

void CircleFans::draw() const
{
    if (mFirst.empty())
        return;
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, mVertices.data());
    glMultiDrawArrays(GL_TRIANGLE_FAN, mFirst.data(), mCount.data(), static_cast<GLsizei>(mFirst.size()));
    glDisableClientState(GL_VERTEX_ARRAY);
}

} // namespace gl
} // namespace qv
