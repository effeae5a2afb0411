// Renderbuffers and framebuffer objects, with an optional multisample path resolved into textures.
#pragma once

#include "core/Exception.h"
#include "gl/Texture.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace qv {
namespace gl {

// Base of framebuffer failures.
class FboException : public Exception {
public:
    const char* what() const noexcept override { return "Framebuffer failure"; }
};

// A framebuffer that cannot be completed; the message is the driver status in words.
class FboExceptionInvalidSpecification : public FboException {
public:
    FboExceptionInvalidSpecification() { mMessage[0] = '\0'; }
    explicit FboExceptionInvalidSpecification(const char* message) { setMessage(message); }
    const char* what() const noexcept override { return mMessage; }
    void setMessage(const char* message) { std::snprintf(mMessage, sizeof(mMessage), "%s", message ? message : ""); }

private:
    char mMessage[256];
};

// A shared handle to a GL renderbuffer, optionally multisampled or coverage-sampled.
class Renderbuffer {
public:
    Renderbuffer() = default;
    // Samples above maxSamples() are clamped; coverage samples drop to 0 without the NV extension.
    Renderbuffer(int32_t width, int32_t height, GLenum internalFormat, int32_t samples = 0,
                 int32_t coverageSamples = 0);

    explicit operator bool() const { return bool(mObj); }
    int32_t width() const;
    int32_t height() const;
    GLuint name() const;
    GLenum internalFormat() const;
    int32_t samples() const;
    int32_t coverageSamples() const;

private:
    struct Obj;
    std::shared_ptr<Obj> mObj;
};

// Creation options of a framebuffer.
struct FboFormat {
    GLenum target = GL_TEXTURE_2D;
    GLenum colorInternalFormat = GL_RGBA8;
    GLenum depthInternalFormat = GL_DEPTH_COMPONENT24;
    int32_t samples = 0;
    int32_t coverageSamples = 0;
    bool mipmapping = false;
    bool depthBuffer = true;
    bool depthBufferAsTexture = true;
    int32_t numColorBuffers = 1;
    GLenum wrapS = GL_CLAMP_TO_EDGE, wrapT = GL_CLAMP_TO_EDGE;
    GLenum minFilter = GL_LINEAR, magFilter = GL_LINEAR;
};

// A shared handle to a framebuffer object with colour textures and an optional depth buffer.
class Fbo {
public:
    Fbo() = default;
    // Builds a complete framebuffer or throws FboExceptionInvalidSpecification with the driver status.
    Fbo(int32_t width, int32_t height, const FboFormat& format = FboFormat());
    // Default format with an RGBA8 (alpha) or RGB8 colour texture, none without color, and a depth buffer if asked.
    Fbo(int32_t width, int32_t height, bool alpha, bool color, bool depth);

    explicit operator bool() const { return bool(mObj); }
    int32_t width() const;
    int32_t height() const;
    const FboFormat& format() const;
    GLuint name() const;
    // The framebuffer the multisampled picture is resolved into; 0 when drawing goes straight to the textures.
    GLuint resolveName() const;

    // Directs drawing into this framebuffer and marks it as needing a resolve / mipmap update.
    void bind();
    // Directs drawing to the window again.
    static void unbindScreen();
    // Colour texture index (0 .. numColorBuffers - 1), resolved and with fresh mipmaps; other indices throw std::out_of_range.
    Texture colorTexture(int index = 0);
    // The depth texture (null handle when depth is a renderbuffer or absent).
    Texture depthTexture() const;
    // The single-sample depth renderbuffer (null handle when absent).
    Renderbuffer depthRenderbuffer() const;
    // Multisample colour renderbuffers (empty on the single-sample path).
    const std::vector<Renderbuffer>& multisampleColorRenderbuffers() const;
    // Blits the multisampled picture into the colour textures when drawing happened since the last resolve.
    void resolveSamples();

    // Largest sample count of the driver, 0 without multisample framebuffers and blits (cached per process).
    static int32_t maxSamples();
    // Status of the bound framebuffer; false with the status message stored in out.
    static bool checkCompleteness(FboExceptionInvalidSpecification& out);

private:
    struct Obj;
    void init();
    bool initMultisample();
    std::shared_ptr<Obj> mObj;
};

} // namespace gl
} // namespace qv
