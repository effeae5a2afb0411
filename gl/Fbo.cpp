// Renderbuffer and framebuffer set-up, completeness check, multisample resolve and release.
#include "gl/Fbo.h"

#include "gl/Gl.h"

#include <algorithm>
#include <stdexcept>

namespace qv {
namespace gl {

namespace {

// Whether the driver offers coverage-sampled renderbuffers (asked once per process).
bool coverageSamplingSupported()
{
    // -1 means the driver has not been asked yet; the answer is kept in this function-local
    // static, so the first call needs a current GL context.
    static int supported = -1;
    if (supported < 0)
        supported = epoxy_has_gl_extension("GL_NV_framebuffer_multisample_coverage") ? 1 : 0;
    return supported == 1;
}

// Makes the bound framebuffer draw into its first `count` colour attachments.
void drawIntoColorAttachments(int32_t count)
{
    // For a count of 0 or less, glDrawBuffers is not called, so the bound framebuffer keeps
    // whatever draw buffer it had.
    std::vector<GLenum> drawBuffers;
    for (int32_t i = 0; i < count; ++i)
        drawBuffers.push_back(GL_COLOR_ATTACHMENT0_EXT + GLenum(i));
    if (!drawBuffers.empty())
        glDrawBuffers(GLsizei(drawBuffers.size()), drawBuffers.data());
}

// Attaches the colour textures to the bound framebuffer, one colour attachment each, and draws into all of them.
void attachColorTextures(const FboFormat& f, const std::vector<Texture>& textures)
{
    // Needs at least f.numColorBuffers textures; attachment i gets texture i at mipmap level 0.
    for (int32_t i = 0; i < f.numColorBuffers; ++i)
        glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + GLenum(i), f.target,
                                  textures[std::size_t(i)].name(), 0);
    drawIntoColorAttachments(f.numColorBuffers);
}

} // namespace

// Holds the GL renderbuffer and its settings. It cannot be copied, and the handle reaches it
// through a shared pointer, so the name is deleted once, when the last holder lets go.
struct Renderbuffer::Obj {
    int32_t width = 0, height = 0;
    GLuint name = 0;
    GLenum internalFormat = 0;
    int32_t samples = 0, coverageSamples = 0;

    Obj() = default;
    Obj(const Obj&) = delete;
    Obj& operator=(const Obj&) = delete;
    ~Obj()
    {
        // Name 0 means nothing was generated; without a current context no GL call is made and the
        // name is left as it is.
        if (name != 0 && hasCurrentContext())
            glDeleteRenderbuffersEXT(1, &name);
    }
};

Renderbuffer::Renderbuffer(int32_t width, int32_t height, GLenum internalFormat, int32_t samples,
                           int32_t coverageSamples)
    : mObj(std::make_shared<Obj>())
{
    mObj->width = width;
    mObj->height = height;
    mObj->internalFormat = internalFormat;
    mObj->samples = samples;
    mObj->coverageSamples = coverageSamples;
    const bool coverage = coverageSamplingSupported();
    glGenRenderbuffersEXT(1, &mObj->name);
    // Samples are clamped to what the driver allows: asking for 16 where maxSamples is 8 stores 8,
    // and where maxSamples is 0, with no coverage samples, the storage is single-sample.
    if (Fbo::maxSamples() < mObj->samples)
        mObj->samples = Fbo::maxSamples();
    // Without driver support the coverage count is dropped, so the branch below falls back to
    // plain multisample storage.
    if (!coverage)
        mObj->coverageSamples = 0;
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, mObj->name);
    if (mObj->coverageSamples != 0)
        glRenderbufferStorageMultisampleCoverageNV(GL_RENDERBUFFER_EXT, mObj->coverageSamples, mObj->samples,
                                                   internalFormat, width, height);
    else if (mObj->samples != 0)
        glRenderbufferStorageMultisampleEXT(GL_RENDERBUFFER_EXT, mObj->samples, internalFormat, width, height);
    else
        glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, internalFormat, width, height);
}

int32_t Renderbuffer::width() const { return mObj->width; }
int32_t Renderbuffer::height() const { return mObj->height; }
GLuint Renderbuffer::name() const { return mObj->name; }
GLenum Renderbuffer::internalFormat() const { return mObj->internalFormat; }
int32_t Renderbuffer::samples() const { return mObj->samples; }
int32_t Renderbuffer::coverageSamples() const { return mObj->coverageSamples; }

// Non-copyable state behind an Fbo. name is the framebuffer drawn into; resolveName is the
// single-sample framebuffer that receives resolved pixels on the multisample path, and 0
// otherwise.
struct Fbo::Obj {
    int32_t width = 0, height = 0;
    FboFormat format;
    GLuint name = 0;
    GLuint resolveName = 0;
    std::vector<Renderbuffer> multisampleColorRenderbuffers;
    Renderbuffer multisampleDepthRenderbuffer;
    std::vector<Texture> colorTextures;
    Texture depthTexture;
    Renderbuffer depthRenderbuffer;
    // bind sets needsResolve and needsMipmapUpdate; resolveSamples and colorTexture clear them.
    bool needsResolve = false;
    bool needsMipmapUpdate = false;
    std::vector<bool> staleMipmaps; // per colour texture: drawn into since its mipmaps were last made

    Obj() = default;
    Obj(const Obj&) = delete;
    Obj& operator=(const Obj&) = delete;
    ~Obj()
    {
        // Framebuffer names go first, then the attachments they referenced; resetting each member
        // to an empty handle releases it here instead of in member-destruction order.
        const bool current = hasCurrentContext();
        if (current && name != 0)
            glDeleteFramebuffersEXT(1, &name);
        if (current && resolveName != 0)
            glDeleteFramebuffersEXT(1, &resolveName);
        depthRenderbuffer = Renderbuffer();
        // The depth texture is wrapped as not owned; its name is released here with the framebuffer.
        if (depthTexture && current) {
            const GLuint depthName = depthTexture.name();
            glDeleteTextures(1, &depthName);
        }
        depthTexture = Texture();
        colorTextures.clear();
        multisampleDepthRenderbuffer = Renderbuffer();
        multisampleColorRenderbuffers.clear();
    }
};

Fbo::Fbo(int32_t width, int32_t height, const FboFormat& format) : mObj(std::make_shared<Obj>())
{
    mObj->width = width;
    mObj->height = height;
    mObj->format = format;
    init();
}

Fbo::Fbo(int32_t width, int32_t height, bool alpha, bool color, bool depth) : mObj(std::make_shared<Obj>())
{
    mObj->width = width;
    mObj->height = height;
    mObj->format.colorInternalFormat = alpha ? GL_RGBA8 : GL_RGB8;
    mObj->format.numColorBuffers = color ? 1 : 0;
    mObj->format.depthBuffer = depth;
    init();
}

void Fbo::init()
{
    FramebufferBindingGuard bindingGuard;
    Obj& o = *mObj;
    FboFormat& f = o.format;
    // Coverage sampling needs driver support and more coverage samples than colour samples:
    // samples 4 with coverageSamples 8 takes this path, while samples 4 with coverageSamples 0
    // does not.
    const bool useCoverage = coverageSamplingSupported() && f.samples < f.coverageSamples;
    // Any other request for samples takes the plain multisample path, including coverage samples
    // the driver cannot use.
    const bool useMultisample = (f.coverageSamples > 0 || f.samples > 0) && !useCoverage;

    glGenFramebuffersEXT(1, &o.name);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, o.name);

    TextureFormat textureFormat;
    textureFormat.target = f.target;
    textureFormat.internalFormat = GLint(f.colorInternalFormat);
    textureFormat.wrapS = f.wrapS;
    textureFormat.wrapT = f.wrapT;
    textureFormat.minFilter = f.minFilter;
    textureFormat.magFilter = f.magFilter;
    textureFormat.mipmapping = f.mipmapping;
    // The colour textures are made before the path is chosen, because both paths end with pixels
    // in them: attached directly, or as the resolve target.
    for (int32_t i = 0; i < f.numColorBuffers; ++i)
        o.colorTextures.push_back(Texture(o.width, o.height, textureFormat));

    // With no colour attachment the draw and read buffers must name none, or GL reports the
    // framebuffer incomplete for a missing draw or read buffer.
    if (f.numColorBuffers == 0) {
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
    }

    // initMultisample checks completeness itself; on this path depth lives only in a multisample
    // renderbuffer and no depth texture is made.
    if ((useCoverage || useMultisample) && initMultisample()) {
        o.needsResolve = false;
        o.needsMipmapUpdate = false;
        return;
    }

    // Single-sample set-up: the textures are the framebuffer's own attachments.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, o.name);
    attachColorTextures(f, o.colorTextures);

    if (f.depthBuffer) {
        if (f.depthBufferAsTexture) {
            // The depth texture is made with raw GL calls: float depth storage with no initial
            // data, then the format's filter and wrap settings.
            GLuint depthName = 0;
            glGenTextures(1, &depthName);
            glBindTexture(f.target, depthName);
            glTexImage2D(f.target, 0, GLint(f.depthInternalFormat), o.width, o.height, 0, GL_DEPTH_COMPONENT,
                         GL_FLOAT, nullptr);
            glTexParameteri(f.target, GL_TEXTURE_MIN_FILTER, GLint(f.minFilter));
            glTexParameteri(f.target, GL_TEXTURE_MAG_FILTER, GLint(f.magFilter));
            glTexParameteri(f.target, GL_TEXTURE_WRAP_S, GLint(f.wrapS));
            glTexParameteri(f.target, GL_TEXTURE_WRAP_T, GLint(f.wrapT));
            // Sampling the depth texture returns depth in its red, green and blue components.
            glTexParameteri(f.target, GL_DEPTH_TEXTURE_MODE, GL_LUMINANCE);
            o.depthTexture = Texture(f.target, depthName, o.width, o.height, true);
            glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, f.target, depthName, 0);
        } else {
            o.depthRenderbuffer = Renderbuffer(o.width, o.height, f.depthInternalFormat);
            glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                         o.depthRenderbuffer.name());
        }
    }

    // An incomplete framebuffer throws out of the constructor; the Obj is then destroyed, and its
    // destructor deletes the names made so far.
    FboExceptionInvalidSpecification failure;
    if (!checkCompleteness(failure))
        throw failure;
    o.needsResolve = false;
    o.needsMipmapUpdate = false;
}

// The multisample layout puts the colour textures on the resolve framebuffer and multisample
// renderbuffers on the main one. It returns false, with everything undone, if either framebuffer
// is incomplete.
bool Fbo::initMultisample()
{
    Obj& o = *mObj;
    FboFormat& f = o.format;
    glGenFramebuffersEXT(1, &o.resolveName);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, o.resolveName);
    attachColorTextures(f, o.colorTextures);

    FboExceptionInvalidSpecification ignored;
    // The textures are tested alone first, before any renderbuffer is made for them.
    bool ok = checkCompleteness(ignored);
    if (ok) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, o.name);
        // The clamp is applied to the stored format too, so format().samples reports the count
        // actually used.
        if (maxSamples() < f.samples)
            f.samples = maxSamples();
        const int32_t coverage = f.coverageSamples;
        for (int32_t i = 0; i < f.numColorBuffers; ++i) {
            o.multisampleColorRenderbuffers.push_back(
                Renderbuffer(o.width, o.height, f.colorInternalFormat, f.samples, coverage));
            glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + GLenum(i),
                                         GL_RENDERBUFFER_EXT, o.multisampleColorRenderbuffers.back().name());
        }
        drawIntoColorAttachments(f.numColorBuffers);
        if (f.depthBuffer) {
            o.multisampleDepthRenderbuffer = Renderbuffer(o.width, o.height, f.depthInternalFormat, f.samples, coverage);
            glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                         o.multisampleDepthRenderbuffer.name());
        }
        ok = checkCompleteness(ignored);
    }
    // Detaches the renderbuffers from the main framebuffer before they are released, then drops
    // the resolve framebuffer; init goes on with the single-sample set-up.
    if (!ok) {
        // Fall back to drawing straight into the textures: nothing of the multisample path stays.
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, o.name);
        for (int32_t i = 0; i < f.numColorBuffers; ++i)
            glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT + GLenum(i),
                                         GL_RENDERBUFFER_EXT, 0);
        glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 0);
        glDeleteFramebuffersEXT(1, &o.resolveName);
        o.resolveName = 0;
        o.multisampleColorRenderbuffers.clear();
        o.multisampleDepthRenderbuffer = Renderbuffer();
    }
    return ok;
}

int32_t Fbo::width() const { return mObj->width; }
int32_t Fbo::height() const { return mObj->height; }
const FboFormat& Fbo::format() const { return mObj->format; }
GLuint Fbo::name() const { return mObj->name; }
GLuint Fbo::resolveName() const { return mObj->resolveName; }
Texture Fbo::depthTexture() const { return mObj->depthTexture; }
Renderbuffer Fbo::depthRenderbuffer() const { return mObj->depthRenderbuffer; }
const std::vector<Renderbuffer>& Fbo::multisampleColorRenderbuffers() const
{
    return mObj->multisampleColorRenderbuffers;
}

// Binding is taken to mean that drawing follows: a multisample framebuffer is marked for
// resolving, and with mipmapping every colour texture is marked for new mipmaps.
void Fbo::bind()
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, mObj->name);
    if (mObj->resolveName != 0)
        mObj->needsResolve = true;
    if (mObj->format.mipmapping) {
        mObj->needsMipmapUpdate = true;
        mObj->staleMipmaps.assign(mObj->colorTextures.size(), true);
    }
}

void Fbo::unbindScreen()
{
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

Texture Fbo::colorTexture(int index)
{
    if (index < 0 || std::size_t(index) >= mObj->colorTextures.size())
        throw std::out_of_range("Fbo::colorTexture: no colour buffer with that index");
    // Resolving comes first, so mipmaps are built from the resolved pixels.
    resolveSamples();
    // Each colour texture gets fresh mipmaps when it is asked for; the others stay marked until then.
    std::vector<bool>& stale = mObj->staleMipmaps;
    if (mObj->needsMipmapUpdate && stale[std::size_t(index)]) {
        TextureBindingGuard guard(mObj->format.target);
        mObj->colorTextures[std::size_t(index)].bind();
        glGenerateMipmapEXT(mObj->format.target);
        stale[std::size_t(index)] = false;
        // The flag stays set while any texture is stale: with two textures, asking for index 0
        // leaves {false, true} and needsMipmapUpdate true.
        mObj->needsMipmapUpdate = std::find(stale.begin(), stale.end(), true) != stale.end();
    }
    return mObj->colorTextures[std::size_t(index)];
}

void Fbo::resolveSamples()
{
    Obj& o = *mObj;
    if (!o.needsResolve)
        return;
    // A single-sample framebuffer has nothing to copy; only the flag is cleared.
    if (o.resolveName != 0) {
        FramebufferBindingGuard guard;
        glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, o.name);
        glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, o.resolveName);
        // Depth is copied only when a depth texture exists.
        const GLbitfield mask = o.depthTexture ? (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT) : GL_COLOR_BUFFER_BIT;
        std::vector<GLenum> drawBuffers;
        for (std::size_t i = 0; i < o.colorTextures.size(); ++i) {
            // One attachment is copied per blit, with the read and draw buffers set to the same
            // index, so colour attachment i lands in texture i.
            glDrawBuffer(GL_COLOR_ATTACHMENT0_EXT + GLenum(i));
            glReadBuffer(GL_COLOR_ATTACHMENT0_EXT + GLenum(i));
            glBlitFramebufferEXT(0, 0, o.width, o.height, 0, 0, o.width, o.height, mask, GL_NEAREST);
            drawBuffers.push_back(GL_COLOR_ATTACHMENT0_EXT + GLenum(i));
        }
        // Rebinds the main framebuffer and sets its draw buffers to every colour attachment.
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, o.name);
        if (!drawBuffers.empty())
            glDrawBuffers(GLsizei(drawBuffers.size()), drawBuffers.data());
    }
    o.needsResolve = false;
}

int32_t Fbo::maxSamples()
{
    // The driver is asked once and the answer cached; it is 0 when either extension is missing,
    // which clamps every sample count in this file to 0.
    static int32_t cached = -1;
    if (cached < 0) {
        if (hasExtension("GL_EXT_framebuffer_multisample") && hasExtension("GL_EXT_framebuffer_blit")) {
            GLint value = 0;
            glGetIntegerv(GL_MAX_SAMPLES_EXT, &value);
            cached = value;
        } else {
            cached = 0;
        }
    }
    return cached;
}

// Checks the framebuffer bound to GL_FRAMEBUFFER_EXT; on failure it writes a readable reason into
// out and returns false.
bool Fbo::checkCompleteness(FboExceptionInvalidSpecification& out)
{
    // The incomplete statuses in words, each keyed by its GL name.
    struct StatusMessage {
        GLenum status;
        const char* message;
    };
    static const StatusMessage messages[] = {
        {GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT, "Framebuffer incomplete: incomplete attachment"},
        {GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT, "Framebuffer incomplete: missing attachment"},
        {GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT, "Framebuffer incomplete: attached images must have same dimensions"},
        {GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT, "Framebuffer incomplete: attached images must have same format"},
        {GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT, "Framebuffer incomplete: missing draw buffer"},
        {GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT, "Framebuffer incomplete: missing read buffer"},
        {GL_FRAMEBUFFER_UNSUPPORTED_EXT, "Unsupported framebuffer format"},
    };
    const GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT)
        return true;
    // A status missing from the table keeps this generic message; a match overwrites it.
    out.setMessage("Framebuffer invalid: unknown reason");
    for (const StatusMessage& m : messages) {
        if (m.status == status)
            out.setMessage(m.message);
    }
    return false;
}

} // namespace gl
} // namespace qv
