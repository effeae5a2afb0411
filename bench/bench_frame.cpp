// Frame benchmark: the show's picture drawn with the toolkit (feedback framebuffer, ball ring, window pass).
// Usage: bench_frame WIDTH HEIGHT FRAMES. Prints name=value lines, the last one per_frame_ms=<median>.
#include "BenchSupport.h"

#include "app/DefaultMatricesGl.h"
#include "app/Resources.h"
#include "gl/Fbo.h"
#include "gl/Gl.h"
#include "gl/Texture.h"
#include "gl/TextureFont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace qv;

namespace {

// State shared by drawBallRing and main's feedback pass: feedback.z, written by the ring, becomes
// the scale of the next frame's feedback.
struct Scene {
    Quatf rotation{0, 0, 0, 0};
    Vec3f position;
    Vec3f feedback;
    float ballSize = 15.0f;
};

void drawBallRing(Scene& scene, float a, int w, int h)
{
    // Written before the ring is drawn but read by the feedback pass of the following frame; at a
    // = 1.2 it comes to about 0.43.
    scene.feedback.z = float(std::sin(double(a) * 0.98) * std::cos(std::cos(double(a) * 0.4) + double(a) * std::tan(double(a) * 0.14)));
    gl::enableBlending(false);
    gl::rotateByQuat(scene.rotation);
    gl::translateBy(Vec3f(scene.position.x, scene.position.y, 0.0f));
    for (int i = 0; i < 200; ++i) {
        const float t = float(i) * a;
        // Ball i sits at angle i * a on an ellipse with half-axes w/2 and h/2 around the
        // translated origin.
        const float x = float(-double(std::cos(t)) * w * 0.5);
        const float y = float(double(std::sin(t)) * h * 0.5);
        glColor4f(1, 1, 1, 0.1f);
        // w / h is integer division: 640 x 480 gives 1 and a radius of 15, while any height
        // greater than the width gives 0.
        const float r = float(w / h) * scene.ballSize;
        gl::fillCircle(Vec2f(x, y), r, 64);
    }
    gl::disableBlending();
}

} // namespace

int main(int argc, char** argv)
{
    // A missing or bad size or frame count ends the process here with status 2.
    const bench::FrameArguments arguments = bench::readFrameArguments(argc, argv, "bench_frame WIDTH HEIGHT FRAMES");
    const int w = arguments.width, h = arguments.height, frames = arguments.frames;
    bench::BenchWindow window("bench_frame", w, h);
    app::loadDefaultMatrices(w, h);

    bench::FrameTimer timer;
    bench::PictureHash picture;
    {
        Scene scene;
        // Integer halves as well: a width of 641 gives -320.
        scene.position = Vec3f(-float(w / 2), -float(h / 2), 0.0f);
        // The feedback framebuffer, cleared once, and the copy of the previous picture it draws from.
        gl::Fbo feedbackFbo(w, h, true, true, true);
        {
            // The guard's scope limits this FBO binding to the single clear; the loop never clears
            // the FBO again, so earlier pictures stay for the feedback.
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
            timer.frameStarts();
            // Time advances 1/60 s per frame however long a frame really took, so frame 0 always
            // draws at a = 1.2 and equal frame counts give equal pictures, which keeps
            // picture_hash comparable with bench_frame_bare.
            const double elapsed = 12.0 + frame / 60.0; // a picture well under way
            const float a = float(elapsed * 0.1);

            feedbackFbo.bind();
            {
                gl::TextureBindingGuard guard(GL_TEXTURE_2D);
                glBindTexture(GL_TEXTURE_2D, previous.name());
                // With feedbackFbo bound for reading, this copies the last frame's FBO picture
                // into previous before anything new is drawn over it.
                glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
            }
            gl::saveMatrices();
            gl::disableBlending();
            glColor4f(1, 1, 1, 1);
            gl::translateBy(Vec2f(cx + scene.feedback.x, cy + scene.feedback.y));
            // The previous picture is redrawn turned by cos(a) * 180 degrees and scaled by
            // feedback.z about the centre; blending is off, so it replaces what was there.
            gl::rotateByAngles(Vec3f(0, 0, float(double(std::cos(a)) * 180.0)));
            gl::scaleBy(Vec3f(scene.feedback.z, scene.feedback.z, 0));
            gl::translateBy(Vec2f(-cx - scene.feedback.x, -cy - scene.feedback.y));
            gl::drawTexture(previous, Rectf(0, 0, float(w), float(h)));
            gl::restoreMatrices();
            gl::disableBlending();

            gl::saveMatrices();
            drawBallRing(scene, a, w, h);
            gl::restoreMatrices();
            // Back to the default framebuffer, where the FBO's colour texture is drawn over the
            // whole window next.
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

            // glFinish waits for the GPU, so each interval holds the frame's GPU work and not only
            // its issuing.
            glFinish();
            window.present();
        }
        // One mark after the loop closes the last frame's interval: one interval per frame, so
        // times is never empty for frames of at least 1.
        timer.frameStarts();
        // Hashed inside the block, while the FBO and its textures still exist.
        picture = bench::hashPicture(w, h);
    }

    const std::vector<double>& times = timer.intervalsMs();
    // The same figure names and order as bench_frame_bare prints, so the two outputs compare line
    // by line.
    bench::printFigure("width", w);
    bench::printFigure("height", h);
    bench::printFigure("frames", frames);
    bench::printPicture(picture);
    bench::printFigure("min_frame_ms", *std::min_element(times.begin(), times.end()));
    bench::printFigure("per_frame_ms", bench::median(times));
    return 0;
}
