// Test fixture: SDL window and GL context set-up, default matrices and read-back.
#include "GlContext.h"

#include "app/DefaultMatricesGl.h"
#include "app/GlContextAttributes.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace qv {
namespace test {

// The attributes are applied before SDL_CreateWindow, and the context is created only after the
// window exists.
GlContext::GlContext(int32_t width, int32_t height) : mWidth(width), mHeight(height)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
    // Single-sampled, with alpha (tests read it back) and a 24-bit depth buffer.
    app::GlContextAttributes attributes;
    attributes.alphaBits = 8;
    attributes.depthBits = 24;
    app::setGlContextAttributes(attributes);
    // Hidden, and placed at (0, 0); the tests only ever read the pixels back.
    mWindow = SDL_CreateWindow("gl test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!mWindow)
        throw std::runtime_error(std::string("SDL window: ") + SDL_GetError());
    mContext = SDL_GL_CreateContext(mWindow);
    // A constructor that throws runs no destructor, so the window has to be destroyed here.
    if (!mContext) {
        SDL_DestroyWindow(mWindow);
        throw std::runtime_error(std::string("GL context: ") + SDL_GetError());
    }
    // Made current before any GL call, because setPixelMatrices and the clear act on the current
    // context.
    SDL_GL_MakeCurrent(mWindow, mContext);
    setPixelMatrices(width, height);
    glClearColor(0, 0, 0, 0);
    // Every channel, alpha included, starts at zero, so a test sees only what it drew.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

GlContext::~GlContext()
{
    // Teardown runs in the reverse order of set-up: the context is released before it is deleted,
    // and the window is destroyed before the video subsystem is quit.
    SDL_GL_MakeCurrent(mWindow, nullptr);
    SDL_GL_DeleteContext(mContext);
    SDL_DestroyWindow(mWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlContext::makeCurrent(bool current)
{
    SDL_GL_MakeCurrent(mWindow, current ? mContext : nullptr);
}

void GlContext::setPixelMatrices(int32_t w, int32_t h)
{
    app::loadDefaultMatrices(w, h);
}

Pixels GlContext::readPixels(int32_t w, int32_t h)
{
    Pixels p;
    p.width = w;
    p.height = h;
    // The product is computed in size_t so that w * h * 4 is not formed in int.
    std::vector<uint8_t> bottomUp(std::size_t(w) * std::size_t(h) * 4);
    // Pack alignment 1 makes every returned row exactly w * 4 bytes, matching the stride the flip
    // below uses.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    p.rgba.resize(bottomUp.size());
    const std::size_t row = std::size_t(w) * 4;
    // glReadPixels returns the bottom row first, so the rows are reversed: with h = 256, output
    // row 0 is source row 255.
    for (int32_t y = 0; y < h; ++y)
        std::copy_n(&bottomUp[std::size_t(h - 1 - y) * row], row, &p.rgba[std::size_t(y) * row]);
    return p;
}

Pixels GlContext::readTexture(GLuint name, int32_t w, int32_t h)
{
    Pixels p;
    p.width = w;
    p.height = h;
    // The caller's w and h must be the size of level 0, because glGetTexImage writes the whole
    // level into this buffer.
    p.rgba.resize(std::size_t(w) * std::size_t(h) * 4);
    GLint old = 0;
    // The previous 2D binding is saved and restored, so reading a texture leaves the caller's
    // binding unchanged.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &old);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.rgba.data());
    glBindTexture(GL_TEXTURE_2D, GLuint(old));
    return p;
}

void GlTest::SetUp()
{
    // Each test gets a fresh 256 x 256 context, and TearDown deletes it.
    mContext = new GlContext(256, 256);
}

void GlTest::TearDown()
{
    delete mContext;
    mContext = nullptr;
}

} // namespace test
} // namespace qv
