// Start-up time from launchApp to the first swapped frame, against a bare SDL2 + GL program; both headless, several runs.
#include "BenchSupport.h"

#include "app/AppBasic.h"
#include "app/RendererGl.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace qv::app;

namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point sStart;
double sFirstFrameMs = -1.0;

// Notes the moment the first frame has been swapped and ends the run.
class TimingRenderer : public RendererGl {
public:
    using RendererGl::RendererGl;
    void endFrame() override
    {
        RendererGl::endFrame();
        if (sFirstFrameMs < 0.0) {
            sFirstFrameMs = std::chrono::duration<double, std::milli>(Clock::now() - sStart).count();
            if (App* app = runningApp())
                app->requestQuit();
        }
    }
};

class EmptyApp : public AppBasic {
public:
    void configureSettings(Settings* s) override { s->setWindowSize(640, 480); }
    void draw() override {}
};

// One run in this process: prints ms= for launchApp to the first swapped frame.
int child(int antiAliasLevel)
{
    auto app = std::make_unique<EmptyApp>();
    auto renderer = std::make_shared<TimingRenderer>(antiAliasLevel);
    sStart = Clock::now();
    launchApp(std::move(app), renderer, "bench_startup");
    qv::bench::printFigure("ms", sFirstFrameMs);
    qv::bench::printFigure("samples", RendererGl::samplesForLevel(renderer->antiAliasLevel()));
    return sFirstFrameMs >= 0.0 ? 0 : 1;
}

// Runs a command and reads the ms= figure it prints (and samples= when given); negative on failure.
double timedRun(const std::string& command, int* samples = nullptr)
{
    std::map<std::string, std::string> figures;
    if (!qv::bench::readFigures(command, figures) || figures.count("ms") == 0)
        return -1.0;
    if (samples && figures.count("samples") != 0)
        *samples = std::atoi(figures["samples"].c_str());
    return std::atof(figures["ms"].c_str());
}

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (argc > 2 && std::string(argv[1]) == "--child")
        return child(std::atoi(argv[2]));

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const std::string self = argv[0];
    // The anti-alias level 8 run (the show's) searches for a multisample format; its bare
    // counterpart asks for the sample count that search ends at.
    int samples = 0;
    if (timedRun(self + " --child 8", &samples) < 0.0) {
        std::fprintf(stderr, "bench_startup: the framework run failed\n");
        return 1;
    }
    const std::string bareAaCommand = std::string(QV_BARE_STARTUP) + " " + std::to_string(samples);
    std::vector<double> framework, frameworkAa, bare, bareAa;
    for (int i = 0; i < runs; ++i) {
        // Interleaved so that a busy moment of the machine hits all alike.
        const double b = timedRun(QV_BARE_STARTUP);
        const double f = timedRun(self + " --child 0");
        const double ba = timedRun(bareAaCommand);
        const double a = timedRun(self + " --child 8");
        if (b < 0.0 || f < 0.0 || a < 0.0 || ba < 0.0) {
            std::fprintf(stderr, "bench_startup: a run failed\n");
            return 1;
        }
        bare.push_back(b);
        framework.push_back(f);
        bareAa.push_back(ba);
        frameworkAa.push_back(a);
    }
    using qv::bench::median;
    using qv::bench::printFigure;
    const double f = median(framework), b = median(bare), a = median(frameworkAa), ba = median(bareAa);
    printFigure("runs", runs);
    printFigure("framework_ms", f);
    printFigure("bare_ms", b);
    printFigure("ratio", f / b);
    printFigure("aa8_samples", samples);
    printFigure("framework_aa8_ms", a);
    printFigure("bare_aa8_ms", ba);
    printFigure("ratio_aa8", a / ba);
    return 0;
}
