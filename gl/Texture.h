// GL textures: creation options, shared texture handles, uploads from 8-bit surfaces.
#pragma once

#include "core/Exception.h"
#include "core/Rect.h"
#include "core/Surface.h"

#include <epoxy/gl.h>

#include <memory>

namespace qv {
namespace gl {

// Creation options of a texture.
struct TextureFormat {
    GLenum target = GL_TEXTURE_2D;
    GLenum wrapS = GL_CLAMP_TO_EDGE;
    GLenum wrapT = GL_CLAMP_TO_EDGE;
    GLenum minFilter = GL_LINEAR;
    GLenum magFilter = GL_LINEAR;
    bool mipmapping = false;
    GLint internalFormat = -1; // -1: chosen from the data

    TextureFormat& setTarget(GLenum t) { target = t; return *this; }
    TextureFormat& setWrap(GLenum s, GLenum t) { wrapS = s; wrapT = t; return *this; }
    TextureFormat& setMinFilter(GLenum f) { minFilter = f; return *this; }
    TextureFormat& setMagFilter(GLenum f) { magFilter = f; return *this; }
    TextureFormat& enableMipmapping(bool on = true) { mipmapping = on; return *this; }
    TextureFormat& setInternalFormat(GLint f) { internalFormat = f; return *this; }
};

// Texture data the texture cannot take (for example a channel order GL has no format for).
class TextureDataExc : public MessageException<16001> {
public:
    explicit TextureDataExc(const char* message) { setMessage(message); }
};

// A shared handle to a GL texture; the name is deleted with the last handle unless not owned.
class Texture {
public:
    // A null handle.
    Texture() = default;
    // An empty RGBA texture of the given size (internal format GL_RGBA unless the format names one).
    Texture(int32_t width, int32_t height, const TextureFormat& format = TextureFormat());
    // A texture holding an 8-bit surface; throws TextureDataExc "Invalid channel order" for layouts GL cannot take.
    explicit Texture(const Surface8u& surface, const TextureFormat& format = TextureFormat());
    // Wraps an existing texture name; nothing is uploaded. notOwned keeps the name alive past the last handle.
    Texture(GLenum target, GLuint name, int32_t width, int32_t height, bool notOwned);

    explicit operator bool() const { return bool(mObj); }
    bool operator==(const Texture& o) const { return mObj == o.mObj; }
    bool operator!=(const Texture& o) const { return mObj != o.mObj; }

    // glEnable(target) and binds the texture to it.
    void bindEnabled() const;
    // Binds the texture on a texture unit, leaving unit 0 active.
    void bind(unsigned unit = 0) const;

    // Allocated and used sizes in texels; unknown sizes are read from GL once and kept.
    int32_t width() const;
    int32_t height() const;
    int32_t usedWidth() const;
    int32_t usedHeight() const;

    GLenum target() const;
    GLuint name() const;
    GLint internalFormat() const;
    bool notOwned() const;

    // Texture coordinates of an area in texels: normalised for GL_TEXTURE_2D, texels otherwise.
    Rectf texCoordsForArea(const Recti& area) const;

private:
    struct Obj;
    void queryWidth() const;
    void queryHeight() const;
    std::shared_ptr<Obj> mObj;
};

} // namespace gl
} // namespace qv
