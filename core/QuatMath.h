// Quaternion maths on Quatf: the Hamilton product and the rotation of a vector.
#pragma once

#include "core/Vector.h"

namespace qv {

// The Hamilton product a·b: the rotation b followed by the rotation a.
inline Quatf quatMultiply(const Quatf& a, const Quatf& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// v rotated by the unit quaternion q (q·v·q*).
inline Vec3f quatRotate(const Quatf& q, const Vec3f& v)
{
    const Quatf r = quatMultiply(quatMultiply(q, Quatf(v.x, v.y, v.z, 0.0f)), Quatf(-q.x, -q.y, -q.z, q.w));
    return {r.x, r.y, r.z};
}

} // namespace qv
