// Asynchronous read-back through pixel buffer objects, leaving the GL state as it was.
#include "gl/PixelReadback.h"

#include "gl/Gl.h"

#include <stdexcept>

namespace qv {
namespace gl {

namespace {

// Saves the pixel-pack state, the pack buffer and the read framebuffer and buffer, and restores them.
class ReadStateGuard {
public:
    ReadStateGuard()
    {
        // GL 3.0 has a separate read-framebuffer binding. Older contexts have only the EXT
        // framebuffer binding, which serves both drawing and reading, so restoring it also
        // restores the draw binding.
        mSeparateRead = epoxy_gl_version() >= 30;
        glGetIntegerv(mSeparateRead ? GL_READ_FRAMEBUFFER_BINDING : GL_FRAMEBUFFER_BINDING_EXT, &mFramebuffer);
        // The framebuffer binding is saved before the read buffer because the read buffer belongs
        // to whichever framebuffer is bound.
        glGetIntegerv(GL_READ_BUFFER, &mReadBuffer);
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &mPackBuffer);
        for (int i = 0; i < 4; ++i)
            glGetIntegerv(kPackNames[i], &mPack[i]);
    }
    ~ReadStateGuard()
    {
        // The framebuffer is rebound before glReadBuffer, so the saved read buffer lands on the
        // framebuffer it was read from and not on the default one set by readFromWindow.
        for (int i = 0; i < 4; ++i)
            glPixelStorei(kPackNames[i], mPack[i]);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(mPackBuffer));
        bindReadFramebuffer(GLuint(mFramebuffer));
        glReadBuffer(GLenum(mReadBuffer));
    }
    ReadStateGuard(const ReadStateGuard&) = delete;
    ReadStateGuard& operator=(const ReadStateGuard&) = delete;

    // Reads from the window's back buffer with tightly packed rows.
    void readFromWindow()
    {
        // Name 0 is the default framebuffer, the window. Pack alignment 4 with zero row length and
        // skips gives rows of exactly width × 4 bytes, which is always a multiple of 4 for BGRA
        // bytes.
        bindReadFramebuffer(0);
        glReadBuffer(GL_BACK);
        const GLint packed[4] = {4, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
            glPixelStorei(kPackNames[i], packed[i]);
    }

private:
    static constexpr GLenum kPackNames[4] = {GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS,
                                             GL_PACK_SKIP_PIXELS};

    void bindReadFramebuffer(GLuint name)
    {
        if (mSeparateRead)
            glBindFramebuffer(GL_READ_FRAMEBUFFER, name);
        else
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, name);
    }

    bool mSeparateRead = false;
    GLint mFramebuffer = 0;
    GLint mReadBuffer = GL_BACK;
    GLint mPackBuffer = 0;
    GLint mPack[4] = {4, 0, 0, 0};
};

} // namespace

PixelReadback::PixelReadback(int32_t width, int32_t height, uint32_t depth)
    : mWidth(width), mHeight(height), mBuffers(depth, 0), mTags(depth, 0)
{
    // The vectors are already sized, but no GL buffer exists yet when these checks throw.
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("PixelReadback: the area must have a width and a height");
    if (depth < 2)
        throw std::invalid_argument("PixelReadback: a ring needs two buffers at least");
    GLint previous = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &previous);
    glGenBuffers(GLsizei(depth), mBuffers.data());
    for (GLuint buffer : mBuffers) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        // Each buffer gets storage for one whole read and no contents: for example 640 × 480 needs
        // 2560 × 480 = 1,228,800 bytes.
        glBufferData(GL_PIXEL_PACK_BUFFER, GLsizeiptr(rowBytes() * std::size_t(height)), nullptr, GL_STREAM_READ);
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(previous));
}

PixelReadback::~PixelReadback()
{
    // Without a current context the delete call would have nothing to act on, so the names are
    // left to the context.
    if (hasCurrentContext())
        glDeleteBuffers(GLsizei(mBuffers.size()), mBuffers.data());
}

void PixelReadback::read(uint64_t tag, const Sink& sink)
{
    // The oldest read must leave before its slot is reused. With depth 3, head 0 and count 3,
    // handOver moves head to 1 and count to 2, so the slot below is (1 + 2) % 3 = 0.
    if (mCount == mBuffers.size())
        handOver(sink);
    const uint32_t slot = (mHead + mCount) % uint32_t(mBuffers.size());
    ReadStateGuard keep;
    keep.readFromWindow();
    glBindBuffer(GL_PIXEL_PACK_BUFFER, mBuffers[slot]);
    // With a pack buffer bound, the null pointer is offset 0 in that buffer, so the call queues
    // the copy and does not wait for the pixels.
    glReadPixels(0, 0, mWidth, mHeight, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    mTags[slot] = tag;
    ++mCount;
}

void PixelReadback::drain(const Sink& sink)
{
    while (mCount > 0)
        handOver(sink);
}

void PixelReadback::handOver(const Sink& sink)
{
    const uint32_t slot = mHead;
    // Head and count advance before mapping, so a failed map or a throwing sink drops this read
    // instead of handing it over again.
    mHead = (mHead + 1) % uint32_t(mBuffers.size());
    --mCount;
    GLint previous = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &previous);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, mBuffers[slot]);
    // Mapping waits if the GPU has not finished this transfer yet.
    const void* pixels = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
    if (!pixels) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(previous));
        throw std::runtime_error("PixelReadback: the driver could not map a pixel buffer");
    }
    try {
        sink(mTags[slot], static_cast<const uint8_t*>(pixels), rowBytes());
    } catch (...) {
        // The buffer is unmapped before rethrowing because a mapped buffer cannot take the next
        // glReadPixels.
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(previous));
        throw;
    }
    glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(previous));
}

} // namespace gl
} // namespace qv
