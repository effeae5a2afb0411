// GL texture creation, upload, size queries and release.
#include "gl/Texture.h"

#include "gl/Gl.h"

namespace qv {
namespace gl {

struct Texture::Obj {
    // A value of -1 means not yet known; the size getters then read it from GL once.
    int32_t width = -1, height = -1;
    int32_t usedWidth = -1, usedHeight = -1;
    GLint internalFormat = GL_RGBA;
    GLenum target = GL_TEXTURE_2D;
    GLuint name = 0;
    bool notOwned = false;

    Obj() = default;
    Obj(const Obj&) = delete;
    Obj& operator=(const Obj&) = delete;
    // Handles share one Obj through shared_ptr and Obj cannot be copied, so each owned name is
    // deleted exactly once. This happens only when the texture is owned and a context is current.
    ~Obj()
    {
        if (name != 0 && !notOwned && hasCurrentContext())
            glDeleteTextures(1, &name);
    }
};

namespace {

// Generates, configures and fills the texture; it stays bound to its target.
void upload(GLenum target, GLuint* name, const TextureFormat& format, GLint internalFormat, int32_t width,
            int32_t height, GLenum dataFormat, GLenum type, GLint rowLength, const void* data)
{
    glGenTextures(1, name);
    glBindTexture(target, *name);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GLint(format.wrapS));
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GLint(format.wrapT));
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GLint(format.minFilter));
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GLint(format.magFilter));
    // Setting GL_GENERATE_MIPMAP before glTexImage2D makes GL build the lower levels from the
    // level-0 upload.
    if (format.mipmapping)
        glTexParameteri(target, GL_GENERATE_MIPMAP, GL_TRUE);
    // Rows are given as a pixel count through GL_UNPACK_ROW_LENGTH, so byte alignment 1 adds no
    // extra padding on top of it.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glTexImage2D(target, 0, internalFormat, width, height, 0, dataFormat, type, data);
    // Row length goes back to 0 so later uploads elsewhere read tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

// Data format and type of a channel order; false for the orders GL cannot take.
bool dataFormatFor(ChannelOrder order, GLenum* dataFormat, GLenum* type)
{
    switch (order) {
    case ChannelOrder::RGBA:
    // The X byte is passed where alpha goes. Whether it is kept depends on the internal format
    // chosen by the caller.
    case ChannelOrder::RGBX: *dataFormat = GL_RGBA; *type = GL_UNSIGNED_BYTE; return true;
    case ChannelOrder::BGRA:
    case ChannelOrder::BGRX: *dataFormat = GL_BGRA; *type = GL_UNSIGNED_BYTE; return true;
    // The packed type reads each pixel as one 32-bit word with B in the top byte. On a
    // little-endian host this matches the byte order A, R, G, B.
    case ChannelOrder::ARGB: *dataFormat = GL_BGRA; *type = GL_UNSIGNED_INT_8_8_8_8; return true;
    case ChannelOrder::RGB: *dataFormat = GL_RGB; *type = GL_UNSIGNED_BYTE; return true;
    case ChannelOrder::BGR: *dataFormat = GL_BGR; *type = GL_UNSIGNED_BYTE; return true;
    default: return false;
    }
}

} // namespace

Texture::Texture(int32_t width, int32_t height, const TextureFormat& format) : mObj(std::make_shared<Obj>())
{
    mObj->width = mObj->usedWidth = width;
    mObj->height = mObj->usedHeight = height;
    mObj->target = format.target;
    mObj->internalFormat = format.internalFormat == -1 ? GL_RGBA : format.internalFormat;
    // A null data pointer allocates storage without filling it.
    upload(mObj->target, &mObj->name, format, mObj->internalFormat, width, height, GL_RGBA, GL_UNSIGNED_BYTE, 0,
           nullptr);
}

Texture::Texture(const Surface8u& surface, const TextureFormat& format)
{
    GLenum dataFormat = GL_RGBA, type = GL_UNSIGNED_BYTE;
    // The channel order is checked before any GL name is generated, so a throw leaves nothing to
    // delete.
    if (!dataFormatFor(surface.channelOrder(), &dataFormat, &type))
        throw TextureDataExc("Invalid channel order");
    mObj = std::make_shared<Obj>();
    mObj->width = mObj->usedWidth = surface.width();
    mObj->height = mObj->usedHeight = surface.height();
    mObj->target = format.target;
    if (format.internalFormat == -1)
        mObj->internalFormat = surface.hasAlpha() ? GL_RGBA : GL_RGB;
    else
        mObj->internalFormat = format.internalFormat;
    upload(mObj->target, &mObj->name, format, mObj->internalFormat, surface.width(), surface.height(), dataFormat,
           type, surface.rowBytes() / surface.pixelInc(), surface.data());
}

Texture::Texture(GLenum target, GLuint name, int32_t width, int32_t height, bool notOwned)
    : mObj(std::make_shared<Obj>())
{
    mObj->target = target;
    mObj->name = name;
    mObj->width = mObj->usedWidth = width;
    mObj->height = mObj->usedHeight = height;
    // Nothing is generated here. Width or height may be -1 and are then queried on first use.
    mObj->notOwned = notOwned;
}

void Texture::bindEnabled() const
{
    // Enabling the target is needed for fixed-function drawing to sample the texture.
    glEnable(mObj->target);
    glBindTexture(mObj->target, mObj->name);
}

void Texture::bind(unsigned unit) const
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(mObj->target, mObj->name);
    glActiveTexture(GL_TEXTURE0);
}

void Texture::queryWidth() const
{
    // The guard restores whatever was bound to the target before bind(0) replaced it for the
    // query.
    TextureBindingGuard guard(mObj->target);
    bind(0);
    GLint value = 0;
    glGetTexLevelParameteriv(mObj->target, 0, GL_TEXTURE_WIDTH, &value);
    // The used size is set together with the allocated size, so both become known after one query.
    mObj->width = mObj->usedWidth = value;
}

void Texture::queryHeight() const
{
    TextureBindingGuard guard(mObj->target);
    bind(0);
    GLint value = 0;
    glGetTexLevelParameteriv(mObj->target, 0, GL_TEXTURE_HEIGHT, &value);
    mObj->height = mObj->usedHeight = value;
}

int32_t Texture::width() const
{
    if (mObj->width == -1)
        queryWidth();
    return mObj->width;
}

int32_t Texture::height() const
{
    if (mObj->height == -1)
        queryHeight();
    return mObj->height;
}

int32_t Texture::usedWidth() const
{
    if (mObj->usedWidth == -1)
        queryWidth();
    return mObj->usedWidth;
}

int32_t Texture::usedHeight() const
{
    if (mObj->usedHeight == -1)
        queryHeight();
    return mObj->usedHeight;
}

GLenum Texture::target() const { return mObj->target; }
GLuint Texture::name() const { return mObj->name; }
GLint Texture::internalFormat() const { return mObj->internalFormat; }
bool Texture::notOwned() const { return mObj->notOwned; }

Rectf Texture::texCoordsForArea(const Recti& area) const
{
    if (mObj->target == GL_TEXTURE_2D) {
        const double w = width(), h = height();
        // Division is done in double and then narrowed. For example, x1 = 32 on a 256-wide texture
        // gives 0.125.
        return Rectf(float(area.x1 / w), float(area.y1 / h), float(area.x2 / w), float(area.y2 / h));
    }
    // Non-2D targets such as rectangle textures are addressed in texels, so the area is only
    // converted to float.
    return Rectf(area);
}

} // namespace gl
} // namespace qv
