// The show's picture drawn by a bare SDL2 + OpenGL program (no framework), as the yardstick for
// bench_show: same window size and sample count, same passes, same driven time steps.
//
// Usage: bench_show_bare WIDTH HEIGHT FRAMES [SAMPLES]
// Prints samples=<the window's sample count> and, last, per_frame_ms=<median>.
#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    GLuint fbo = 0;
    GLuint color = 0;
    GLuint depth = 0;
    GLuint previous = 0;
    float zoom = 0.0f;
    std::vector<float> fan;
};

GLuint makeTexture(int width, int height)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

void makePicture(Picture& p)
{
    p.color = makeTexture(p.width, p.height);
    p.previous = makeTexture(p.width, p.height);
    glGenTextures(1, &p.depth);
    glBindTexture(GL_TEXTURE_2D, p.depth);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, p.width, p.height, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &p.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, p.color, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, p.depth, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        std::fprintf(stderr, "bench_show_bare: framebuffer incomplete\n");
        std::exit(1);
    }
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    p.fan.resize((64 + 2) * 2);
}

void texturedQuad(GLuint texture, float w, float h)
{
    const float positions[] = {w, 0, 0, 0, w, h, 0, h};
    const float coords[] = {1, 0, 0, 0, 1, 1, 0, 1};
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, positions);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, coords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
}

void circle(Picture& p, float cx, float cy, float r)
{
    const int segments = 64;
    float* v = p.fan.data();
    v[0] = cx;
    v[1] = cy;
    for (int i = 0; i <= segments; ++i) {
        const float t = (float(i) / float(segments)) * 2.0f * 3.14159f;
        v[(i + 1) * 2] = std::cos(t) * r + cx;
        v[(i + 1) * 2 + 1] = std::sin(t) * r + cy;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, v);
    glDrawArrays(GL_TRIANGLE_FAN, 0, segments + 2);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void drawFrame(Picture& p, double seconds)
{
    const float w = float(p.width), h = float(p.height);
    const float a = float(seconds * 0.1);

    glBindFramebuffer(GL_FRAMEBUFFER, p.fbo);
    glBindTexture(GL_TEXTURE_2D, p.previous);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, p.width, p.height);
    glBindTexture(GL_TEXTURE_2D, 0);

    // Feedback pass.
    glPushMatrix();
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    glTranslatef(float(p.width / 2), float(p.height / 2), 0);
    glRotatef(float(std::cos(a) * 180.0), 0, 0, 1);
    glScalef(p.zoom, p.zoom, 0);
    glTranslatef(-float(p.width / 2), -float(p.height / 2), 0);
    texturedQuad(p.previous, w, h);
    glPopMatrix();

    // Ring pass, with the show's starting rotation: x and y negated.
    const double ad = a;
    p.zoom = float(std::sin(ad * 0.98) * std::cos(std::cos(ad * 0.4) + ad * std::tan(ad * 0.14)));
    glPushMatrix();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glScalef(-1, -1, -1);
    glTranslatef(-float(p.width / 2), -float(p.height / 2), 0);
    const float radius = float(p.width / p.height) * 15.0f;
    for (int i = 0; i < 200; ++i) {
        const float t = float(i) * a;
        glColor4f(1, 1, 1, 0.1f);
        circle(p, float(-std::cos(t) * w * 0.5), float(std::sin(t) * h * 0.5), radius);
    }
    glDisable(GL_BLEND);
    glPopMatrix();

    // Show pass.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glColor4f(1, 1, 1, 1);
    texturedQuad(p.color, w, h);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_show_bare WIDTH HEIGHT FRAMES [SAMPLES]\n");
        return 2;
    }
    Picture p;
    p.width = std::atoi(argv[1]);
    p.height = std::atoi(argv[2]);
    const int frames = std::atoi(argv[3]);
    const int samples = argc > 4 ? std::atoi(argv[4]) : 0;
    if (p.width < 1 || p.height < 1 || frames < 2) {
        std::fprintf(stderr, "bench_show_bare: bad size or frame count\n");
        return 2;
    }

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_show_bare: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    if (samples > 0) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    }
    SDL_Window* window = SDL_CreateWindow("bench_show_bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                          p.width, p.height, SDL_WINDOW_OPENGL);
    if (window == nullptr) {
        std::fprintf(stderr, "bench_show_bare: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        std::fprintf(stderr, "bench_show_bare: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    int gotSamples = 0;
    glGetIntegerv(GL_SAMPLES, &gotSamples);
    std::printf("samples=%d\n", gotSamples);

    glViewport(0, 0, p.width, p.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, p.width, p.height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    makePicture(p);

    // Frames at the show's pace of 60 per second, timed from one frame start to the next.
    std::vector<double> frameMs;
    auto last = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        drawFrame(p, 0.5 + f / 60.0);
        SDL_GL_SwapWindow(window);
        const auto now = std::chrono::steady_clock::now();
        if (f > 0) {
            frameMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        }
        last = now;
    }
    std::sort(frameMs.begin(), frameMs.end());
    std::printf("per_frame_ms=%.3f\n", frameMs[frameMs.size() / 2]);

    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
