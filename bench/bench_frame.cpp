// Frame benchmark: the show's picture drawn with the toolkit (feedback framebuffer, ball ring, window pass).
// Usage: bench_frame WIDTH HEIGHT FRAMES. Prints name=value lines, the last one per_frame_ms=<median>.
#include "app/DefaultMatricesGl.h"
#include "app/Resources.h"
#include "gl/Fbo.h"
#include "gl/Gl.h"
#include "gl/Texture.h"
#include "gl/TextureFont.h"

#include <epoxy/gl.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace qv;

namespace {

struct Scene {
    Quatf rotation{0, 0, 0, 0};
    Vec3f position;
    Vec3f feedback;
    float ballSize = 15.0f;
};

void drawBallRing(Scene& scene, float a, int w, int h)
{
    scene.feedback.z = float(std::sin(double(a) * 0.98) * std::cos(std::cos(double(a) * 0.4) + double(a) * std::tan(double(a) * 0.14)));
    gl::enableBlending(false);
    gl::rotateByQuat(scene.rotation);
    gl::translateBy(Vec3f(scene.position.x, scene.position.y, 0.0f));
    for (int i = 0; i < 200; ++i) {
        const float t = float(i) * a;
        const float x = float(-double(std::cos(t)) * w * 0.5);
        const float y = float(double(std::sin(t)) * h * 0.5);
        glColor4f(1, 1, 1, 0.1f);
        const float r = float(w / h) * scene.ballSize;
        gl::fillCircle(Vec2f(x, y), r, 64);
    }
    gl::disableBlending();
}

// FNV-1a hash of the window's picture and its count of lit pixels, to check that two programs drew the same.
unsigned long long pictureHash(int w, int h, long* lit)
{
    std::vector<unsigned char> pixels(std::size_t(w) * std::size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    unsigned long long hash = 1469598103934665603ull;
    *lit = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        hash = (hash ^ pixels[i]) * 1099511628211ull;
        *lit += (i % 4 == 0 && pixels[i] != 0) ? 1 : 0;
    }
    return hash;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT FRAMES\n", argv[0]);
        return 2;
    }
    const int w = std::atoi(argv[1]), h = std::atoi(argv[2]), frames = std::atoi(argv[3]);
    if (w <= 0 || h <= 0 || frames <= 0) {
        std::fprintf(stderr, "WIDTH, HEIGHT and FRAMES must be positive\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0); // headless unless the caller picks a driver
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("bench_frame", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "GL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(0);
    app::loadDefaultMatrices(w, h);

    std::vector<double> times;
    unsigned long long hash = 0;
    long lit = 0;
    {
        Scene scene;
        scene.position = Vec3f(-float(w / 2), -float(h / 2), 0.0f);
        // The feedback framebuffer, cleared once, and the copy of the previous picture it draws from.
        gl::Fbo feedbackFbo(w, h, true, true, true);
        {
            gl::FramebufferBindingGuard guard;
            feedbackFbo.bind();
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        gl::Texture previous(w, h);
        const Font font(app::loadEmbeddedResource(128, "TTF"), 146.0f);
        const gl::TextureFontRef textFont = gl::TextureFont::create(font);
        gl::TextDrawOptions captionOptions;

        const float cx = float(w / 2), cy = float(h / 2);
        for (int frame = 0; frame < frames; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            const double elapsed = 12.0 + frame / 60.0; // a picture well under way
            const float a = float(elapsed * 0.1);

            feedbackFbo.bind();
            {
                gl::TextureBindingGuard guard(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, previous.name());
                glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
            }
            gl::saveMatrices();
            gl::disableBlending();
            glColor4f(1, 1, 1, 1);
            gl::translateBy(Vec2f(cx + scene.feedback.x, cy + scene.feedback.y));
            gl::rotateByAngles(Vec3f(0, 0, float(double(std::cos(a)) * 180.0)));
            gl::scaleBy(Vec3f(scene.feedback.z, scene.feedback.z, 0));
            gl::translateBy(Vec2f(-cx - scene.feedback.x, -cy - scene.feedback.y));
            gl::drawTexture(previous, Rectf(0, 0, float(w), float(h)));
            gl::restoreMatrices();
            gl::disableBlending();

            gl::saveMatrices();
            drawBallRing(scene, a, w, h);
            gl::restoreMatrices();
            gl::Fbo::unbindScreen();

            gl::saveMatrices();
            glColor4f(1, 1, 1, 1);
            gl::drawTexture(feedbackFbo.colorTexture(0), Rectf(0, 0, float(w), float(h)));
            gl::restoreMatrices();

            gl::saveMatrices();
            const float y = float(h) * 1.8f;
            gl::enableBlending(false);
            gl::scaleBy(Vec3f(0.35f, 0.35f, 0));
            glColor4f(1, 1, 1, 1);
            textFont->drawText("", Vec2f(80.0f, y), captionOptions);
            gl::restoreMatrices();
            gl::disableBlending();

            glFinish();
            SDL_GL_SwapWindow(window);
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        hash = pictureHash(w, h, &lit);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();

    std::sort(times.begin(), times.end());
    std::printf("width=%d\nheight=%d\nframes=%d\n", w, h, frames);
    std::printf("picture_hash=%016llx\npicture_lit_pixels=%ld\n", hash, lit);
    std::printf("min_frame_ms=%.3f\n", times.front());
    std::printf("per_frame_ms=%.3f\n", times[times.size() / 2]);
    return 0;
}
