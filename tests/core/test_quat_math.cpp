// Quaternion maths: the order of the Hamilton product and vectors turned by unit quaternions.
#include "core/QuatMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qv;

namespace {

const float kHalf = std::sqrt(0.5f); // sin and cos of 45 degrees: quarter turns below

void expectNear(const Vec3f& got, const Vec3f& want)
{
    EXPECT_NEAR(got.x, want.x, 1e-6f);
    EXPECT_NEAR(got.y, want.y, 1e-6f);
    EXPECT_NEAR(got.z, want.z, 1e-6f);
}

} // namespace

TEST(QuatMath, QuarterTurnsMoveTheAxes)
{
    const Quatf aboutZ(0, 0, kHalf, kHalf), aboutX(kHalf, 0, 0, kHalf);
    struct Case { const char* what; Quatf q; Vec3f v; Vec3f want; };
    const Case cases[] = {
        {"identity", Quatf(), {1, 2, 3}, {1, 2, 3}},
        {"z turns x to y", aboutZ, {1, 0, 0}, {0, 1, 0}},
        {"x turns y to z", aboutX, {0, 1, 0}, {0, 0, 1}},
        {"x, then z: y to z stays z", quatMultiply(aboutZ, aboutX), {0, 1, 0}, {0, 0, 1}},
        {"z, then x: x to y to z", quatMultiply(aboutX, aboutZ), {1, 0, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectNear(quatRotate(c.q, c.v), c.want);
    }
}
