// Frame pacing of the real main loop, headless: 600 frames at 60 fps with an empty draw.
#include "app/AppBasic.h"
#include "app/RendererGl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

using namespace qv::app;

namespace {

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double wallSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Times every buffer swap, to tell slow swaps from late wake-ups.
class SwapTimingRenderer : public RendererGl {
public:
    explicit SwapTimingRenderer(std::vector<double>& swaps) : RendererGl(0), mSwaps(swaps) {}
    void endFrame() override
    {
        const double t0 = wallSeconds();
        RendererGl::endFrame();
        mSwaps.push_back(wallSeconds() - t0);
    }

private:
    std::vector<double>& mSwaps;
};

// Records the start of every frame and quits after the last.
class LoopApp : public AppBasic {
public:
    LoopApp(std::vector<double>& starts, int frames) : mStarts(starts), mFrames(frames) {}
    void configureSettings(Settings* s) override
    {
        s->setWindowSize(640, 480);
        s->setFrameRate(60.0f);
    }
    void update() override
    {
        mStarts.push_back(elapsedSeconds());
        if (int(mStarts.size()) >= mFrames)
            requestQuit();
    }
    void draw() override {}

private:
    std::vector<double>& mStarts;
    int mFrames;
};

// The same schedule without the framework: a bare sleep until each due time, the next due
// one period after the wake-up. Its mean interval is the floor this machine allows.
double referenceMeanInterval(int frames)
{
    const double period = double(1.0f / 60.0f);
    double previous = wallSeconds(), sum = 0.0;
    for (int i = 0; i < frames; ++i) {
        const double due = previous + period;
        for (double now = wallSeconds(); now < due; now = wallSeconds()) {
            const double rest = due - now;
            timespec ts{time_t(rest), long((rest - double(time_t(rest))) * 1e9)};
            nanosleep(&ts, nullptr);
        }
        const double now = wallSeconds();
        sum += now - previous;
        previous = now;
    }
    return sum / double(frames);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const int frames = argc > 1 ? std::max(2, std::atoi(argv[1])) : 600;
    std::vector<double> starts;
    starts.reserve(std::size_t(frames));

    const double cpu0 = cpuSeconds(), wall0 = wallSeconds();
    std::vector<double> swaps;
    swaps.reserve(std::size_t(frames));
    launchApp(std::make_unique<LoopApp>(starts, frames), std::make_shared<SwapTimingRenderer>(swaps), "bench_loop");
    const double cpu = cpuSeconds() - cpu0, wall = wallSeconds() - wall0;

    // Pacing figures over the frames; CPU over the whole run (start-up and shutdown included).
    double sum = 0.0, maxInterval = 0.0;
    for (std::size_t i = 1; i < starts.size(); ++i) {
        const double d = starts[i] - starts[i - 1];
        sum += d;
        maxInterval = std::max(maxInterval, d);
    }
    const double mean = sum / double(starts.size() - 1);
    std::vector<double> sorted;
    for (std::size_t i = 1; i < starts.size(); ++i)
        sorted.push_back(starts[i] - starts[i - 1]);
    std::sort(sorted.begin(), sorted.end());
    std::printf("frames=%zu\n", starts.size());
    std::printf("mean_interval_ms=%.4f\n", mean * 1000.0);
    std::printf("max_interval_ms=%.4f\n", maxInterval * 1000.0);
    std::printf("median_interval_ms=%.4f\n", sorted[sorted.size() / 2] * 1000.0);
    std::printf("p95_interval_ms=%.4f\n", sorted[sorted.size() * 95 / 100] * 1000.0);
    std::printf("mean_error_percent=%.3f\n", (mean * 60.0 - 1.0) * 100.0);
    std::printf("cpu_per_wall=%.4f\n", cpu / wall);
    // Where lateness came from: the swaps, or the wake-ups (everything else past the due time).
    double swapSum = 0.0, swapMax = 0.0;
    for (double d : swaps) {
        swapSum += d;
        swapMax = std::max(swapMax, d);
    }
    const double period = double(1.0f / 60.0f);
    double lateSum = 0.0;
    for (std::size_t i = 1; i < starts.size(); ++i)
        lateSum += std::max(0.0, starts[i] - starts[i - 1] - period);
    std::printf("mean_swap_ms=%.4f\n", swaps.empty() ? 0.0 : swapSum / double(swaps.size()) * 1000.0);
    std::printf("max_swap_ms=%.4f\n", swapMax * 1000.0);
    std::printf("mean_lateness_ms=%.4f\n", lateSum / double(starts.size() - 1) * 1000.0);
    std::printf("reference_mean_interval_ms=%.4f\n", referenceMeanInterval(300) * 1000.0);
    return 0;
}
