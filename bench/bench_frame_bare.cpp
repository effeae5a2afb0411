// Frame benchmark baseline: the show's picture drawn with raw SDL2 and GL calls, no toolkit.
// Usage: bench_frame_bare WIDTH HEIGHT FRAMES. Prints name=value lines, the last one per_frame_ms=<median>.
#include "BenchSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Sets up a pixel space with the origin at the top-left, y growing downwards and one unit per
// pixel on the plane z = 0.
void setDefaultMatrices(int w, int h)
{
    glViewport(0, 0, w, h);
    const float fov = 60.0f;
    const float halfW = float(w) * 0.5f, halfH = float(h) * 0.5f;
    // The camera stands where a 60 degree vertical view spans exactly h pixels: h = 480 gives
    // halfH 240 and dist 240 / tan 30 degrees, about 415.7.
    const float dist = halfH / std::tan(fov * 3.14159f / 360.0f);
    const float aspect = float(w) / float(h);
    // Near and far bracket the camera distance by a factor of ten each way: about 41.6 and 4157
    // for h = 480.
    const float nearZ = dist / 10.0f, farZ = dist * 10.0f;
    const float top = nearZ * std::tan(fov * 0.017453292f * 0.5f);
    const float right = top * aspect;
    GLfloat projection[16] = {0};
    // A symmetric frustum in column-major order: [0] and [5] reduce to near/right and near/top, so
    // [5] is 1/tan 30 degrees, about 1.732, at any size; [10], [11] and [14] map depth and put -z
    // into w.
    projection[0] = 2.0f * nearZ / (2.0f * right);
    projection[5] = 2.0f * nearZ / (2.0f * top);
    projection[10] = -(farZ + nearZ) / (farZ - nearZ);
    projection[11] = -1.0f;
    projection[14] = -2.0f * farZ * nearZ / (farZ - nearZ);
    // Column-major, so entries 12 to 14 are the translation that moves the camera over the middle
    // of the w x h rectangle at distance dist.
    const GLfloat view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -halfW, -halfH, -dist, 1};
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view);
    // Flipping y and then shifting by -h maps y = 0 to the top edge and y = h to the bottom.
    glScalef(1.0f, -1.0f, 1.0f);
    glTranslatef(0.0f, -float(h), 0.0f);
}

GLuint makeTexture(int w, int h)
{
    GLuint name = 0;
    // Leaves the new texture bound to GL_TEXTURE_2D; its storage has no pixel data until the FBO
    // or a copy fills it.
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return name;
}

// A full textured quad over (0, 0, w, h), texture row 0 at the top.
void drawQuad(GLuint texture, float w, float h)
{
    // With the flipped matrices y = 0 is the top edge, and texture t = 0 goes with it.
    static const GLfloat coords[8] = {1, 0, 0, 0, 1, 1, 0, 1};
    // Strip order (w,0), (0,0), (w,h), (0,h) covers the rectangle with two triangles.
    const GLfloat positions[8] = {w, 0, 0, 0, w, h, 0, h};
    // Texturing and client arrays are on only for this draw, so the ball ring drawn afterwards is
    // untextured.
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, positions);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
}

} // namespace

int main(int argc, char** argv)
{
    const qv::bench::FrameArguments arguments = qv::bench::readFrameArguments(argc, argv, "bench_frame_bare WIDTH HEIGHT FRAMES");
    const int w = arguments.width, h = arguments.height, frames = arguments.frames;
    qv::bench::BenchWindow window("bench_frame_bare", w, h);
    setDefaultMatrices(w, h);

    // Feedback framebuffer: colour and depth textures; a second texture keeps the previous picture.
    const GLuint color = makeTexture(w, h);
    GLuint depth = 0;
    glGenTextures(1, &depth);
    glBindTexture(GL_TEXTURE_2D, depth);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    const GLuint previous = makeTexture(w, h);
    GLuint fbo = 0;
    glGenFramebuffersEXT(1, &fbo);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, color, 0);
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, depth, 0);
    // An incomplete framebuffer ends the run with status 1 before any timing starts.
    if (glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT) {
        std::fprintf(stderr, "framebuffer incomplete\n");
        return 1;
    }
    // Cleared once while the FBO is bound; the loop never clears it again, so earlier pictures
    // remain for the feedback.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

    // Holds the previous frame's scale: 0 on frame 0, so the first feedback pass draws the copied
    // picture at zero size.
    float feedbackZ = 0.0f;
    const float cx = float(w / 2), cy = float(h / 2);
    // Integer w / h as in bench_frame: 1 for 640 x 480, giving circles of radius 15.
    const float radius = float(w / h) * 15.0f;
    // Negates x, y and z and leaves w.
    const GLfloat negate[16] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
    // Room for 66 vertices of x and y: the centre and 65 rim points.
    GLfloat fan[66 * 2];
    qv::bench::FrameTimer timer;
    for (int frame = 0; frame < frames; ++frame) {
        timer.frameStarts();
        const double elapsed = 12.0 + frame / 60.0;
        const float a = float(elapsed * 0.1);

        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
        glBindTexture(GL_TEXTURE_2D, previous);
        // Reads from the bound FBO, copying the last frame's picture into previous before it is
        // drawn over.
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
        glPushMatrix();
        glDisable(GL_BLEND);
        glColor4f(1, 1, 1, 1);
        glTranslatef(cx, cy, 0);
        glRotatef(float(double(std::cos(a)) * 180.0), 0, 0, 1);
        // feedbackZ still holds the value computed during the previous frame.
        glScalef(feedbackZ, feedbackZ, 0);
        glTranslatef(-cx, -cy, 0);
        drawQuad(previous, float(w), float(h));
        glPopMatrix();

        glPushMatrix();
        // Computed before the ring, as drawBallRing does: frame 0, at a = 1.2, gives about 0.43
        // for frame 1's feedback pass.
        feedbackZ = float(std::sin(double(a) * 0.98) * std::cos(std::cos(double(a) * 0.4) + double(a) * std::tan(double(a) * 0.14)));
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glMultMatrixf(negate); // the show's starting rotation turns x, y and z over
        // Moves the ring's origin to (-w/2, -h/2), the toolkit version's scene.position.
        glTranslatef(-float(w / 2), -float(h / 2), 0);
        glColor4f(1, 1, 1, 0.1f);
        glEnableClientState(GL_VERTEX_ARRAY);
        // The pointer is set once; fan is rewritten for each circle only after glDrawArrays has
        // read the client array for the previous one.
        glVertexPointer(2, GL_FLOAT, 0, fan);
        for (int i = 0; i < 200; ++i) {
            const float t = float(i) * a;
            const float x = float(-double(std::cos(t)) * w * 0.5);
            const float y = float(double(std::sin(t)) * h * 0.5);
            fan[0] = x;
            fan[1] = y;
            // k runs to 64 inclusive, so the last rim point lands on the first and closes the fan.
            for (int k = 0; k <= 64; ++k) {
                const float angle = (float(k) / 64.0f) * 2.0f * 3.14159f;
                fan[(k + 1) * 2] = std::cos(angle) * radius + x;
                fan[(k + 1) * 2 + 1] = std::sin(angle) * radius + y;
            }
            // 200 fans of 66 vertices per frame, each at alpha 0.1 blended over the others.
            glDrawArrays(GL_TRIANGLE_FAN, 0, 66);
        }
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisable(GL_BLEND);
        glPopMatrix();
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);

        glColor4f(1, 1, 1, 1);
        // Shows the FBO's colour texture on the default framebuffer.
        drawQuad(color, float(w), float(h));

        // glFinish keeps the frame's GPU work inside the measured interval.
        glFinish();
        window.present();
    }
    // One mark after the loop closes the last frame's interval, so times holds one interval per
    // frame and is never empty.
    timer.frameStarts();
    // Hashed from the default framebuffer before the GL objects are deleted.
    const qv::bench::PictureHash picture = qv::bench::hashPicture(w, h);
    glDeleteFramebuffersEXT(1, &fbo);
    const GLuint textures[3] = {color, depth, previous};
    glDeleteTextures(3, textures);

    const std::vector<double>& times = timer.intervalsMs();
    // The same figure names and order as bench_frame prints, so the two outputs compare line by
    // line.
    qv::bench::printFigure("width", w);
    qv::bench::printFigure("height", h);
    qv::bench::printFigure("frames", frames);
    qv::bench::printPicture(picture);
    qv::bench::printFigure("min_frame_ms", *std::min_element(times.begin(), times.end()));
    qv::bench::printFigure("per_frame_ms", qv::bench::median(times));
    return 0;
}
