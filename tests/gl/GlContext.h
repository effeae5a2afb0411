// Test fixture: a hidden SDL window with a compatibility GL context and the default pixel projection.
#pragma once

#include <epoxy/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qv {
namespace test {

// An RGBA picture read back from GL, rows top first (window pixels, y down).
struct Pixels {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int32_t x, int32_t y) const { return &rgba[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4]; }
    uint8_t red(int32_t x, int32_t y) const { return at(x, y)[0]; }
    uint8_t alpha(int32_t x, int32_t y) const { return at(x, y)[3]; }
};

// Opens a window and its context, makes it current and sets the framework's default matrices:
// a perspective camera under which a point (x, y, 0) given in window pixels (y down) lands on that pixel.
class GlContext {
public:
    GlContext(int32_t width, int32_t height);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    int32_t width() const { return mWidth; }
    int32_t height() const { return mHeight; }
    // Makes the context current (true) or leaves the thread without a current context (false).
    void makeCurrent(bool current);
    // Viewport and matrices for a drawing area of w x h pixels (the window or a framebuffer).
    static void setPixelMatrices(int32_t w, int32_t h);
    // Reads the bound read framebuffer's area of w x h pixels, rows top first.
    static Pixels readPixels(int32_t w, int32_t h);
    // Reads level 0 of a 2D texture, rows top first (row 0 = texture row 0).
    static Pixels readTexture(GLuint name, int32_t w, int32_t h);

private:
    int32_t mWidth, mHeight;
    SDL_Window* mWindow = nullptr;
    SDL_GLContext mContext = nullptr;
};

// A fixture holding one context of 256 x 256 pixels for each test.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    GlContext& context() { return *mContext; }
    int32_t width() const { return mContext->width(); }
    int32_t height() const { return mContext->height(); }

private:
    GlContext* mContext = nullptr;
};

} // namespace test
} // namespace qv
