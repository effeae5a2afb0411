// Fixed-function GL helpers (matrices, blending, circles, textured quads), extension query and state guards.
#pragma once

#include "core/Rect.h"
#include "core/Vector.h"

#include <epoxy/gl.h>

#include <string>

namespace qv {
namespace gl {

class Texture;

// Pushes the projection and the modelview matrix; leaves the matrix mode at modelview.
void saveMatrices();
// Pops the projection and the modelview matrix.
void restoreMatrices();
// Multiplies a translation by (v.x, v.y, 0) onto the current matrix.
void translateBy(const Vec2f& v);
// Multiplies a translation by v onto the current matrix.
void translateBy(const Vec3f& v);
// Multiplies a scale by v onto the current matrix.
void scaleBy(const Vec3f& v);
// Rotates about x, then y, then z by the given angles in degrees.
void rotateByAngles(const Vec3f& degrees);
// Rotates by a quaternion (x, y, z, w); a zero axis applies the unnormalised rotation matrix.
void rotateByQuat(const Quatf& q);
// Enables blending with (SRC_ALPHA or ONE, ONE_MINUS_SRC_ALPHA).
void enableBlending(bool premultiplied = false);
// Disables blending.
void disableBlending();
// The number of segments fillCircle draws for a radius and a requested count (0 = automatic).
int circleSegmentCount(float radius, int segments);
// Draws a filled triangle fan in the current colour; segments <= 0 picks one per pixel of rim.
void fillCircle(const Vec2f& center, float radius, int segments = 0);
// Draws the source area of a texture (texture pixels) stretched over dest, modulated by the current colour.
void drawTexture(const Texture& texture, const Recti& srcArea, const Rectf& dest);
// Draws the texture's whole used area stretched over dest.
void drawTexture(const Texture& texture, const Rectf& dest);
// True when name is one of the words of the driver's extension string (cached per process).
bool hasExtension(const std::string& name);
// True when name is one of the space-separated words of list (whole words, case-sensitive).
bool extensionListContains(const char* list, const std::string& name);
// True when some GL context is current on this thread; GL names are only deleted then.
bool hasCurrentContext();

// Restores the texture bound to one target when it goes.
class TextureBindingGuard {
public:
    // Accepts GL_TEXTURE_1D, 2D, 3D, RECTANGLE and CUBE_MAP; any other target throws std::invalid_argument.
    explicit TextureBindingGuard(GLenum target);
    ~TextureBindingGuard();
    TextureBindingGuard(const TextureBindingGuard&) = delete;
    TextureBindingGuard& operator=(const TextureBindingGuard&) = delete;

private:
    GLenum mTarget;
    GLint mOldId = -1;
};

// Restores whether a capability is enabled when it goes.
class EnableGuard {
public:
    explicit EnableGuard(GLenum capability);
    ~EnableGuard();
    EnableGuard(const EnableGuard&) = delete;
    EnableGuard& operator=(const EnableGuard&) = delete;

private:
    GLenum mCapability;
    GLboolean mWasEnabled = GL_FALSE;
};

// Restores whether a client array is enabled when it goes.
class ClientStateGuard {
public:
    explicit ClientStateGuard(GLenum array);
    ~ClientStateGuard();
    ClientStateGuard(const ClientStateGuard&) = delete;
    ClientStateGuard& operator=(const ClientStateGuard&) = delete;

private:
    GLenum mArray;
    GLboolean mWasEnabled = GL_FALSE;
};

// Restores the framebuffer binding when it goes.
class FramebufferBindingGuard {
public:
    FramebufferBindingGuard();
    ~FramebufferBindingGuard();
    FramebufferBindingGuard(const FramebufferBindingGuard&) = delete;
    FramebufferBindingGuard& operator=(const FramebufferBindingGuard&) = delete;

private:
    GLint mOldId = 0;
};

} // namespace gl
} // namespace qv
