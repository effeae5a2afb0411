// Fixed-function GL helpers, the extension query with its process-wide cache, and the state guards.
#include "gl/Gl.h"

#include "gl/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace qv {
namespace gl {

// Pushes projection, then modelview, and leaves GL_MODELVIEW as the current mode, so later
// transforms change the modelview matrix; each call needs one matching restoreMatrices.
void saveMatrices()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

// Pops in the same projection-then-modelview order and again leaves GL_MODELVIEW current.
void restoreMatrices()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void translateBy(const Vec2f& v)
{
    glTranslatef(v.x, v.y, 0.0f);
}

void translateBy(const Vec3f& v)
{
    glTranslatef(v.x, v.y, v.z);
}

void scaleBy(const Vec3f& v)
{
    glScalef(v.x, v.y, v.z);
}

// glRotatef post-multiplies, so a vertex is turned about z first, then y, then x.
void rotateByAngles(const Vec3f& degrees)
{
    glRotatef(degrees.x, 1.0f, 0.0f, 0.0f);
    glRotatef(degrees.y, 0.0f, 1.0f, 0.0f);
    glRotatef(degrees.z, 0.0f, 0.0f, 1.0f);
}

namespace {

// The rotation matrix of glRotate without normalising the axis (column-major).
void multiplyUnnormalisedRotation(float radians, float x, float y, float z)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float t = 1.0f - c;
    const GLfloat m[16] = {
        x * x * t + c,     y * x * t + z * s, x * z * t - y * s, 0.0f,
        x * y * t - z * s, y * y * t + c,     y * z * t + x * s, 0.0f,
        x * z * t + y * s, y * z * t - x * s, z * z * t + c,     0.0f,
        0.0f,              0.0f,              0.0f,              1.0f,
    };
    glMultMatrixf(m);
}

} // namespace

// The angle is 2 * acos(w), and the axis is (x, y, z) divided by sqrt(1 - w*w), which is sin(angle
// / 2). For example, (0, 0, 0.7071, 0.7071) gives angle 1.5708, s 1.414 and axis (0, 0, 1), so
// glRotatef(90, 0, 0, 1). When |w| > 1, s is NaN and the function also returns here.
void rotateByQuat(const Quatf& q)
{
    const float angle = 2.0f * std::acos(q.w);
    const float s = 1.0f / std::sqrt(1.0f - q.w * q.w);
    // |w| = 1 is a turn by 0 or 360 degrees: no rotation at all (the axis would be 0 * infinity).
    if (!std::isfinite(s))
        return;
    // Very small turns are skipped, and the negated comparison also skips a NaN angle.
    if (!(std::fabs(angle) > 4.37114e-05f))
        return;
    const float ax = q.x * s, ay = q.y * s, az = q.z * s;
    if (ax == 0.0f && ay == 0.0f && az == 0.0f) {
        // A zero axis: GL drivers disagree on it, so the matrix is applied here, which negates
        // x, y and z for the half turn of the quaternion (0, 0, 0, 0).
        multiplyUnnormalisedRotation(angle, ax, ay, az);
        return;
    }
    // glRotatef takes degrees; the factor is 180 / pi.
    glRotatef(angle * 57.29578f, ax, ay, az);
}

// Premultiplied colours already carry their alpha, so the source is added at full weight;
// otherwise it is weighted by source alpha.
void enableBlending(bool premultiplied)
{
    glEnable(GL_BLEND);
    glBlendFunc(premultiplied ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void disableBlending()
{
    glDisable(GL_BLEND);
}

// With no count given, it uses the whole-pixel perimeter. Radius 10 gives floor(62.83) = 62
// segments; radius 0.2 gives 1, which becomes 2. An explicit count of 1 is also raised to 2.
int circleSegmentCount(float radius, int segments)
{
    if (segments <= 0) {
        const double perimeter = std::floor(double(radius) * 3.141592653589793 * 2.0);
        // A negative or NaN radius gets the minimum; an absurd one a cap that still converts to int.
        segments = perimeter >= 2.0 ? int(std::min(perimeter, 16777216.0)) : 2;
    }
    if (segments < 2)
        segments = 2;
    return segments;
}

// The fan has the centre plus segments + 1 rim points; the last rim point, at i == segments,
// closes the circle near the first one, hence segments + 2 vertices.
void fillCircle(const Vec2f& center, float radius, int segments)
{
    segments = circleSegmentCount(radius, segments);
    std::vector<GLfloat> vertices((std::size_t(segments) + 2) * 2);
    vertices[0] = center.x;
    vertices[1] = center.y;
    for (int i = 0; i <= segments; ++i) {
        const float t = (float(i) / float(segments)) * 2.0f * 3.14159f;
        vertices[std::size_t(i + 1) * 2 + 0] = std::cos(t) * radius + center.x;
        vertices[std::size_t(i + 1) * 2 + 1] = std::sin(t) * radius + center.y;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    glDrawArrays(GL_TRIANGLE_FAN, 0, segments + 2);
    glDisableClientState(GL_VERTEX_ARRAY);
}

// The guards restore the texture binding, the target's enable bit and both client arrays when they
// go out of scope, so the caller's state survives the draw.
void drawTexture(const Texture& texture, const Recti& srcArea, const Rectf& dest)
{
    TextureBindingGuard bindingGuard(texture.target());
    EnableGuard enableGuard(texture.target());
    ClientStateGuard vertexGuard(GL_VERTEX_ARRAY);
    ClientStateGuard coordGuard(GL_TEXTURE_COORD_ARRAY);
    texture.bindEnabled();

    // Strip order (x2,y1), (x1,y1), (x2,y2), (x1,y2) forms two triangles covering dest; the
    // texture coordinates follow the same corner order, so srcArea maps corner to corner.
    const GLfloat positions[8] = {dest.x2, dest.y1, dest.x1, dest.y1, dest.x2, dest.y2, dest.x1, dest.y2};
    const Rectf tc = texture.texCoordsForArea(srcArea);
    const GLfloat coords[8] = {tc.x2, tc.y1, tc.x1, tc.y1, tc.x2, tc.y2, tc.x1, tc.y2};
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, positions);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void drawTexture(const Texture& texture, const Rectf& dest)
{
    drawTexture(texture, Recti(0, 0, texture.usedWidth(), texture.usedHeight()), dest);
}

// Matches whole space-separated words only. For example, "GL_EXT_foo" is not found in
// "GL_EXT_foo_bar GL_ARB_x", because the lengths differ.
bool extensionListContains(const char* list, const std::string& name)
{
    if (!list || name.empty())
        return false;
    const char* p = list;
    while (*p) {
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end && *end != ' ')
            ++end;
        const std::size_t length = std::size_t(end - p);
        if (length == name.size() && std::memcmp(p, name.data(), length) == 0)
            return true;
        p = end;
    }
    return false;
}

namespace {

struct ExtensionCache {
    bool haveList = false;
    // A copy of the driver's string: the driver's own pointer dies with the context that gave it.
    std::string list;
    std::unordered_map<std::string, bool> answers;
};

ExtensionCache& extensionCache()
{
    static ExtensionCache* cache = new ExtensionCache; // lives until process exit
    return *cache;
}

} // namespace

// The first call that has a context copies the list. After that, every name's answer, true or
// false, is memoised, and the list is not read again even if a different context becomes current.
bool hasExtension(const std::string& name)
{
    ExtensionCache& cache = extensionCache();
    if (!cache.haveList) {
        const GLubyte* text = glGetString(GL_EXTENSIONS);
        if (!text)
            return false; // no context yet: nothing is cached
        cache.list = reinterpret_cast<const char*>(text);
        cache.haveList = true;
    }
    const auto found = cache.answers.find(name);
    if (found != cache.answers.end())
        return found->second;
    const bool present = extensionListContains(cache.list.c_str(), name);
    cache.answers.emplace(name, present);
    return present;
}

bool hasCurrentContext()
{
    return SDL_GL_GetCurrentContext() != nullptr;
}

namespace {

// Any other target throws here, before the guard exists, so no binding is restored for it.
GLenum bindingQueryFor(GLenum target)
{
    switch (target) {
    case GL_TEXTURE_1D: return GL_TEXTURE_BINDING_1D;
    case GL_TEXTURE_2D: return GL_TEXTURE_BINDING_2D;
    case GL_TEXTURE_3D: return GL_TEXTURE_BINDING_3D;
    case GL_TEXTURE_RECTANGLE_ARB: return GL_TEXTURE_BINDING_RECTANGLE_ARB;
    case GL_TEXTURE_CUBE_MAP: return GL_TEXTURE_BINDING_CUBE_MAP;
    default: throw std::invalid_argument("TextureBindingGuard: unsupported texture target");
    }
}

} // namespace

TextureBindingGuard::TextureBindingGuard(GLenum target) : mTarget(target)
{
    glGetIntegerv(bindingQueryFor(target), &mOldId);
}

// Rebinds on whichever texture unit is active at destruction, not necessarily the one active at
// construction.
TextureBindingGuard::~TextureBindingGuard()
{
    glBindTexture(mTarget, GLuint(mOldId));
}

EnableGuard::EnableGuard(GLenum capability) : mCapability(capability)
{
    glGetBooleanv(capability, &mWasEnabled);
}

// Restores the recorded state whether or not anything changed it meanwhile.
EnableGuard::~EnableGuard()
{
    if (mWasEnabled)
        glEnable(mCapability);
    else
        glDisable(mCapability);
}

ClientStateGuard::ClientStateGuard(GLenum array) : mArray(array)
{
    glGetBooleanv(array, &mWasEnabled);
}

ClientStateGuard::~ClientStateGuard()
{
    if (mWasEnabled)
        glEnableClientState(mArray);
    else
        glDisableClientState(mArray);
}

// The recorded binding may be 0, and the destructor rebinds it, sending drawing back to the
// window.
FramebufferBindingGuard::FramebufferBindingGuard()
{
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &mOldId);
}

FramebufferBindingGuard::~FramebufferBindingGuard()
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, GLuint(mOldId));
}

} // namespace gl
} // namespace qv
