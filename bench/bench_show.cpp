// Frame time of the real show: RaveRivadApp with its real renderer (anti-alias level 8, as the
// program asks), set up, then update and draw per frame on a driven clock, vsync off, headless.
// In turn with it runs bench_show_bare (next to this program) with the same size, frame count and
// sample count, so both figures come from one run and both programs show they drew the same picture.
//
// Usage: bench_show WIDTH HEIGHT FRAMES [ROUNDS] [--from=SECONDS] [--show-only]
// ROUNDS (default 3) show/bare pairs run one after the other; each figure is the median of its
// rounds' medians. The frames are drawn at the show's pace from SECONDS into the show (0.5 by
// default, where the analysis has started; the feedback zoom is small in the first seconds and
// close to 1 around 45.5). --show-only runs the show once and nothing else (for a profiler).
// Prints window=, samples=, the rounds, the pictures, bare_per_frame_ms=, ratio= and, last,
// per_frame_ms=<median>.
#include "BenchSupport.h"

#include "app/Clock.h"
#include "app/RendererGl.h"
#include "presentation/RaveRivadApp.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// What one run of the show measured.
struct ShowRun {
    std::vector<double> frameMs;
    int samples = 0;
    std::string window;
    qv::bench::PictureHash picture;
};

// The show, timed from the start of one frame (its update) to the start of the next, which takes
// in the draw, the buffer swap and the loop's own work; the last picture is hashed before its swap.
// A frame is one update and one draw: the repaint the framework makes when the window is first
// exposed (a draw with no update) is left out, so the show draws the frames bench_show_bare draws.
class TimedShow : public quelvane::RaveRivadApp {
public:
    TimedShow(int32_t width, int32_t height, int frames, double from, ShowRun& run,
              std::shared_ptr<qv::app::DrivenClock> clock)
        : RaveRivadApp(width, height), mFrames(frames), mFrom(from), mRun(run), mClock(std::move(clock))
    {
    }

    void setup() override
    {
        RaveRivadApp::setup();
        SDL_GL_SetSwapInterval(0);
        GLint samples = 0;
        glGetIntegerv(GL_SAMPLES, &samples);
        mRun.samples = samples;
        mRun.window = std::to_string(windowWidth()) + "x" + std::to_string(windowHeight());
    }
    void update() override
    {
        mTimer.frameStarts();
        mClock->set(mFrom + mDrawn / 60.0);
        RaveRivadApp::update();
        mUpdated = true;
    }
    void draw() override
    {
        if (!mUpdated)
            return;
        mUpdated = false;
        RaveRivadApp::draw();
        if (++mDrawn >= mFrames) {
            mRun.picture = qv::bench::hashPicture(windowWidth(), windowHeight());
            mRun.frameMs = mTimer.intervalsMs();
            requestQuit();
        }
    }

private:
    int mFrames;
    double mFrom;
    int mDrawn = 0;
    bool mUpdated = false;
    ShowRun& mRun;
    std::shared_ptr<qv::app::DrivenClock> mClock;
    qv::bench::FrameTimer mTimer;
};

ShowRun runShow(int width, int height, int frames, double from)
{
    ShowRun run;
    auto clock = std::make_shared<qv::app::DrivenClock>();
    auto show = std::make_unique<TimedShow>(width, height, frames, from, run, clock);
    show->setClock(clock);
    qv::app::launchApp(std::move(show), std::make_shared<qv::app::RendererGl>(8), "Quelvane");
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    const qv::bench::FrameArguments arguments =
        qv::bench::readFrameArguments(argc, argv, "bench_show WIDTH HEIGHT FRAMES [ROUNDS] [--from=SECONDS] [--show-only]", 2);
    const int width = arguments.width, height = arguments.height, frames = arguments.frames;
    int rounds = 3;
    bool showOnly = false;
    std::string from = "0.5";
    for (const std::string& option : arguments.options) {
        if (option == "--show-only")
            showOnly = true;
        else if (option.rfind("--from=", 0) == 0)
            from = option.substr(7);
        else
            rounds = std::max(1, std::atoi(option.c_str()));
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    if (showOnly) {
        const ShowRun run = runShow(width, height, frames, std::atof(from.c_str()));
        qv::bench::printFigure("window", run.window);
        qv::bench::printFigure("samples", run.samples);
        qv::bench::printPicture(run.picture);
        qv::bench::printFigure("per_frame_ms", qv::bench::median(run.frameMs));
        return 0;
    }

    // The machine is shared, so the show and the bare program take turns under the same load.
    const std::string self = argv[0];
    const std::string bare = self.substr(0, self.find_last_of('/') + 1) + "bench_show_bare";
    std::vector<double> showRounds, bareRounds, ratios;
    ShowRun run;
    std::map<std::string, std::string> bareFigures;
    for (int round = 0; round < rounds; ++round) {
        run = runShow(width, height, frames, std::atof(from.c_str()));
        const std::string command = bare + " " + std::to_string(width) + " " + std::to_string(height) + " " +
                                    std::to_string(frames) + " " + std::to_string(run.samples) + " --from=" + from;
        bareFigures.clear();
        if (!qv::bench::readFigures(command, bareFigures) || bareFigures.count("per_frame_ms") == 0)
            qv::bench::fail("bench_show", "bench_show_bare did not run");
        showRounds.push_back(qv::bench::median(run.frameMs));
        bareRounds.push_back(std::atof(bareFigures["per_frame_ms"].c_str()));
        ratios.push_back(showRounds.back() / bareRounds.back());
    }
    const double showMs = qv::bench::median(showRounds);
    const double bareMs = qv::bench::median(bareRounds);
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(run.picture.hash));
    qv::bench::printFigure("window", run.window);
    qv::bench::printFigure("samples", run.samples);
    for (int round = 0; round < rounds; ++round) {
        const std::string prefix = "round" + std::to_string(round);
        qv::bench::printFigure((prefix + "_show_ms").c_str(), showRounds[std::size_t(round)]);
        qv::bench::printFigure((prefix + "_bare_ms").c_str(), bareRounds[std::size_t(round)]);
    }
    qv::bench::printFigure("show_picture_hash", std::string(hash));
    qv::bench::printFigure("bare_picture_hash", bareFigures["picture_hash"]);
    qv::bench::printFigure("same_picture", bareFigures["picture_hash"] == hash ? 1 : 0);
    qv::bench::printFigure("ratio_min", *std::min_element(ratios.begin(), ratios.end()));
    qv::bench::printFigure("ratio_max", *std::max_element(ratios.begin(), ratios.end()));
    qv::bench::printFigure("bare_per_frame_ms", bareMs);
    qv::bench::printFigure("ratio", showMs / bareMs);
    qv::bench::printFigure("per_frame_ms", showMs);
    return 0;
}
