// Frame time of the real show: RaveRivadApp with its real renderer, set up, then update and draw
// per frame on a driven clock, vsync off, headless. In turn with it runs bench_show_bare (next to
// this program) with the same size, frame count and sample count, so both figures come from one run.
//
// Usage: bench_show WIDTH HEIGHT FRAMES
// Prints window=, samples=, bare_per_frame_ms=, ratio= and, last, per_frame_ms=<median>.
#include "app/Clock.h"
#include "app/RendererGl.h"
#include "presentation/RaveRivadApp.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The show, timed: each frame's duration is the time from one draw's end to the next one's,
// which takes in the buffer swap, the update and the draw.
class TimedShow : public quelvane::RaveRivadApp {
public:
    TimedShow(int32_t width, int32_t height, int frames, std::shared_ptr<qv::app::DrivenClock> clock)
        : RaveRivadApp(width, height), mFrames(frames), mClock(std::move(clock))
    {
    }

    void setup() override
    {
        RaveRivadApp::setup();
        SDL_GL_SetSwapInterval(0);
        GLint samples = 0;
        glGetIntegerv(GL_SAMPLES, &samples);
        mSamples = samples;
        mWindow = std::to_string(windowWidth()) + "x" + std::to_string(windowHeight());
    }
    void update() override
    {
        // Start where the soundtrack is playing and the analysis runs, at the show's pace.
        mClock->set(0.5 + mDrawn / 60.0);
        RaveRivadApp::update();
    }
    void draw() override
    {
        RaveRivadApp::draw();
        const auto now = std::chrono::steady_clock::now();
        if (mDrawn > 0)
            frameMs->push_back(std::chrono::duration<double, std::milli>(now - mLast).count());
        mLast = now;
        if (++mDrawn >= mFrames)
            requestQuit();
    }

    std::vector<double>* frameMs = nullptr;
    int* samplesOut = nullptr;
    std::string* windowOut = nullptr;
    ~TimedShow() override
    {
        if (samplesOut)
            *samplesOut = mSamples;
        if (windowOut)
            *windowOut = mWindow;
    }

private:
    int mFrames;
    int mDrawn = 0;
    int mSamples = 0;
    std::string mWindow;
    std::shared_ptr<qv::app::DrivenClock> mClock;
    std::chrono::steady_clock::time_point mLast;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Runs the bare program and returns its per_frame_ms, or a negative value when it failed.
double runBare(const std::string& self, int width, int height, int frames, int samples)
{
    std::string dir = self.substr(0, self.find_last_of('/') + 1);
    const std::string cmd = dir + "bench_show_bare " + std::to_string(width) + " " + std::to_string(height) + " " +
                            std::to_string(frames) + " " + std::to_string(samples);
    FILE* pipe = popen(cmd.c_str(), "r");
    if (pipe == nullptr)
        return -1.0;
    double result = -1.0;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        double v = 0.0;
        if (std::sscanf(line, "per_frame_ms=%lf", &v) == 1)
            result = v;
    }
    if (pclose(pipe) != 0)
        return -1.0;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_show WIDTH HEIGHT FRAMES\n");
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    const int frames = std::atoi(argv[3]);
    if (width < 1 || height < 1 || frames < 2) {
        std::fprintf(stderr, "bench_show: bad size or frame count\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    // The machine is shared, so the show and the bare program take turns: three rounds each,
    // and each figure is the median of its rounds' medians.
    const int rounds = 3;
    std::vector<double> showRounds, bareRounds;
    int samples = 0;
    std::string window;
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> frameMs;
        auto clock = std::make_shared<qv::app::DrivenClock>();
        auto show = std::make_unique<TimedShow>(width, height, frames, clock);
        show->frameMs = &frameMs;
        show->samplesOut = &samples;
        show->windowOut = &window;
        show->setClock(clock);
        qv::app::launchApp(std::move(show), std::make_shared<qv::app::RendererGl>(8), "Quelvane");
        showRounds.push_back(median(frameMs));
        const double bareMs = runBare(argv[0], width, height, frames, samples);
        if (bareMs <= 0.0) {
            std::fprintf(stderr, "bench_show: bench_show_bare did not run\n");
            return 1;
        }
        bareRounds.push_back(bareMs);
    }
    const double showMs = median(showRounds);
    const double bareMs = median(bareRounds);
    std::printf("window=%s\n", window.c_str());
    std::printf("samples=%d\n", samples);
    for (int round = 0; round < rounds; ++round)
        std::printf("round%d_show_ms=%.3f round%d_bare_ms=%.3f\n", round, showRounds[size_t(round)], round,
                    bareRounds[size_t(round)]);
    std::printf("bare_per_frame_ms=%.3f\n", bareMs);
    std::printf("ratio=%.3f\n", showMs / bareMs);
    std::printf("per_frame_ms=%.3f\n", showMs);
    return 0;
}
