// Asynchronous read-back through a ring of pixel buffer objects on a real software context.
#include "GlContext.h"

#include "gl/Fbo.h"
#include "gl/PixelReadback.h"

#include <gtest/gtest.h>

#include <vector>

using qv::gl::PixelReadback;

namespace {

class PixelReadbackTest : public qv::test::GlTest {};

// Paints the window's back buffer: frame k's colour everywhere, and white in the top 8 rows.
void paintFrame(int k, int32_t width, int32_t height)
{
    glDisable(GL_SCISSOR_TEST);
    glClearColor(float(k * 10) / 255.0f, float(200 - k * 10) / 255.0f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, height - 8, width, 8);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

struct Handed {
    uint64_t tag;
    std::vector<uint8_t> bottom; // first pixel of the bottom row, B G R A
    std::vector<uint8_t> top;    // first pixel of the top row
};

} // namespace

TEST_F(PixelReadbackTest, ReadsAreHandedOverInOrderOnceTheRingIsFullWithTheBottomRowFirst)
{
    // An off-screen framebuffer stays bound while drawing: the read-back still takes the window.
    qv::gl::Fbo fbo(16, 16, true, true, false);
    std::vector<Handed> handed;
    const auto sink = [&](uint64_t tag, const uint8_t* rows, std::size_t rowBytes) {
        ASSERT_EQ(rowBytes, std::size_t(width()) * 4);
        const uint8_t* top = rows + rowBytes * std::size_t(height() - 1);
        handed.push_back({tag, {rows, rows + 4}, {top, top + 4}});
    };

    PixelReadback readback(width(), height(), 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 2);
    for (int k = 0; k < 5; ++k) {
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        paintFrame(k, width(), height());
        fbo.bind();
        readback.read(uint64_t(100 + k), sink);
        EXPECT_EQ(readback.inFlight(), std::min(3u, uint32_t(k + 1)));
        EXPECT_EQ(handed.size(), std::size_t(k < 3 ? 0 : k - 2)) << "after frame " << k;
    }
    readback.drain(sink);
    EXPECT_EQ(readback.inFlight(), 0u);

    ASSERT_EQ(handed.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(handed[k].tag, uint64_t(100 + k));
        EXPECT_EQ(handed[k].bottom, (std::vector<uint8_t>{128, uint8_t(200 - k * 10), uint8_t(k * 10), 255})) << k;
        EXPECT_EQ(handed[k].top, (std::vector<uint8_t>{255, 255, 255, 255})) << k;
    }

    // The state is as it was found.
    GLint value = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 2);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &value);
    EXPECT_EQ(value, 0);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &value);
    EXPECT_EQ(GLuint(value), fbo.name());
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

TEST_F(PixelReadbackTest, ARingNeedsTwoBuffersAndAnArea)
{
    EXPECT_THROW(PixelReadback(16, 16, 1), std::invalid_argument);
    EXPECT_THROW(PixelReadback(0, 16, 3), std::invalid_argument);
}
