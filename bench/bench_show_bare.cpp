// The show's picture with the least work this GL path allows, as the yardstick for bench_show:
// no copy of the picture (the feedback quad goes through a scratch texture and only its pixels
// come back), the ring's 200 fans from one vertex array in one call, nothing allocated and no state
// set per frame that the picture does not need. It draws the show's own picture pixel for pixel
// (same camera, same scene arithmetic), so the two programs print the same picture_hash for the
// same size, frame count and sample count.
//
// Usage: bench_show_bare WIDTH HEIGHT FRAMES [SAMPLES] [--from=SECONDS] [--no-depth]
// SAMPLES is the window's sample count (the show's window has 4 here); the frames are drawn at the
// show's pace from SECONDS into the show (0.5 by default); --no-depth leaves out the depth
// attachment the show's framebuffer carries, to tell what it costs. Frames are timed like
// bench_show: from the start of one frame to the start of the next, the swap included.
// Prints samples=, picture_hash=, picture_lit_pixels= and, last, per_frame_ms=<median>.
#include "BenchSupport.h"

#include "app/DefaultMatricesGl.h"
#include "presentation/SceneMath.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using namespace quelvane;

constexpr int kFanVertices = BALL_SEGMENTS + 2; // the centre, then the rim closed on itself

GLuint makeColorTexture(int width, int height, GLint filter)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    return name;
}

GLuint makeDepthTexture(int width, int height)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return name;
}

// A framebuffer drawing into `color` (and `depth` when not 0), cleared to transparent black.
GLuint makeFramebuffer(GLuint color, GLuint depth)
{
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    glBindFramebuffer(GL_FRAMEBUFFER, name);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    if (depth != 0)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        qv::bench::fail("bench_show_bare", "the feedback framebuffer is incomplete");
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return name;
}

} // namespace

int main(int argc, char** argv)
{
    const qv::bench::FrameArguments arguments =
        qv::bench::readFrameArguments(argc, argv, "bench_show_bare WIDTH HEIGHT FRAMES [SAMPLES] [--from=SECONDS] [--no-depth]", 2);
    const int width = arguments.width, height = arguments.height, frames = arguments.frames;
    int samples = 0;
    bool depth = true;
    double from = 0.5;
    for (const std::string& option : arguments.options) {
        if (option == "--no-depth")
            depth = false;
        else if (option.rfind("--from=", 0) == 0)
            from = std::atof(option.c_str() + 7);
        else
            samples = std::atoi(option.c_str());
    }
    qv::bench::BenchWindow window("bench_show_bare", width, height, samples);

    // The state every pass shares, set once: the show's camera and its smoothing hints.
    qv::app::loadDefaultMatrices(width, height);
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnableClientState(GL_VERTEX_ARRAY);

    // The picture (with the show's depth attachment) and the scratch picture the feedback quad is
    // drawn into before its pixels are put back (nearest sampling: an exact copy of each pixel).
    const GLuint picture = makeColorTexture(width, height, GL_LINEAR);
    const GLuint pictureFramebuffer = makeFramebuffer(picture, depth ? makeDepthTexture(width, height) : 0);
    const GLuint scratch = makeColorTexture(width, height, GL_NEAREST);
    const GLuint scratchFramebuffer = makeFramebuffer(scratch, 0);
    // The show pass maps picture pixels one to one onto the window: nearest sampling reads the
    // texels linear sampling would, with less work.
    GLuint nearest = 0;
    glGenSamplers(1, &nearest);
    glSamplerParameteri(nearest, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(nearest, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // One quad covers the whole picture; texture row 0 lands on the top row of pixels.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const GLfloat quadPositions[8] = {w, 0.0f, 0.0f, 0.0f, w, h, 0.0f, h};
    const GLfloat quadCoords[8] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
    const float cx = static_cast<float>(width / 2), cy = static_cast<float>(height / 2);

    // The ring: 200 fans in one array; the rim's directions are the same every frame.
    std::array<float, BALL_SEGMENTS + 1> rimCos{}, rimSin{};
    for (int k = 0; k <= BALL_SEGMENTS; ++k) {
        const float t = (static_cast<float>(k) / static_cast<float>(BALL_SEGMENTS)) * 2.0f * 3.14159f;
        rimCos[std::size_t(k)] = std::cos(t);
        rimSin[std::size_t(k)] = std::sin(t);
    }
    std::vector<GLfloat> ring(std::size_t(BALL_COUNT) * kFanVertices * 2);
    std::vector<GLint> fanFirst(BALL_COUNT);
    std::vector<GLsizei> fanCount(BALL_COUNT, kFanVertices);
    for (int i = 0; i < BALL_COUNT; ++i)
        fanFirst[std::size_t(i)] = i * kFanVertices;
    const float radius = ballRadius(width, height, 15.0f);
    // The show's starting rotation (the zero quaternion) turns x, y and z over.
    const GLfloat turnOver[16] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};

    qv::bench::FrameTimer timer;
    qv::bench::PictureHash shown;
    float zoom = 0.0f; // the feedback zoom the ring pass leaves for the next frame
    for (int frame = 0; frame < frames; ++frame) {
        timer.frameStarts();
        const float phase = scenePhase(from + frame / 60.0);
        const float turn = feedbackTurnDegrees(phase);

        // Feedback pass: last frame's picture, turned and zoomed about the centre, into the scratch
        // picture; then the same quad takes its pixels from there into the picture, each corner
        // reading the place it lands on.
        glBindFramebuffer(GL_FRAMEBUFFER, scratchFramebuffer);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, picture);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, quadPositions);
        glTexCoordPointer(2, GL_FLOAT, 0, quadCoords);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glPushMatrix();
        glTranslatef(cx, cy, 0.0f);
        glRotatef(turn, 0.0f, 0.0f, 1.0f);
        glScalef(zoom, zoom, 0.0f);
        glTranslatef(-cx, -cy, 0.0f);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        const double radians = static_cast<double>(turn) * 3.14159265358979323846 / 180.0;
        const double c = std::cos(radians), s = std::sin(radians);
        GLfloat landing[8];
        for (int k = 0; k < 4; ++k) {
            const double x = (quadPositions[2 * k] - cx) * zoom, y = (quadPositions[2 * k + 1] - cy) * zoom;
            landing[2 * k] = static_cast<GLfloat>((cx + c * x - s * y) / width);
            landing[2 * k + 1] = static_cast<GLfloat>(1.0 - (cy + s * x + c * y) / height);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, pictureFramebuffer);
        glBindTexture(GL_TEXTURE_2D, scratch);
        glTexCoordPointer(2, GL_FLOAT, 0, landing);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glPopMatrix();

        // Ring pass: 200 faint balls blended over it.
        zoom = feedbackZoom(phase);
        for (int i = 0; i < BALL_COUNT; ++i) {
            const qv::Vec2f centre = ballCentre(i, phase, width, height);
            GLfloat* v = &ring[std::size_t(i) * kFanVertices * 2];
            v[0] = centre.x;
            v[1] = centre.y;
            for (int k = 0; k <= BALL_SEGMENTS; ++k) {
                v[2 + 2 * k] = rimCos[std::size_t(k)] * radius + centre.x;
                v[3 + 2 * k] = rimSin[std::size_t(k)] * radius + centre.y;
            }
        }
        glDisable(GL_TEXTURE_2D);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glEnable(GL_BLEND);
        glColor4f(1.0f, 1.0f, 1.0f, 0.1f);
        glPushMatrix();
        glMultMatrixf(turnOver);
        glTranslatef(-cx, -cy, 0.0f);
        glVertexPointer(2, GL_FLOAT, 0, ring.data());
        glMultiDrawArrays(GL_TRIANGLE_FAN, fanFirst.data(), fanCount.data(), BALL_COUNT);
        glPopMatrix();
        glDisable(GL_BLEND);

        // Show pass: the picture on the window.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, picture);
        glBindSampler(0, nearest);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, quadPositions);
        glTexCoordPointer(2, GL_FLOAT, 0, quadCoords);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glBindSampler(0, 0);

        if (frame + 1 == frames)
            shown = qv::bench::hashPicture(width, height); // before its swap, as bench_show reads it
        else
            window.present();
    }
    qv::bench::printFigure("samples", window.samples());
    qv::bench::printPicture(shown);
    qv::bench::printFigure("per_frame_ms", qv::bench::median(timer.intervalsMs()));
    return 0;
}
