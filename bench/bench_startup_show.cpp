// Start-up time of the show: from process start to the first presented frame, the launch dialog
// skipped. Every start is a new process, timed from just before it is spawned.
//
// Usage: bench_startup_show [RUNS]
// Each figure is the median of RUNS starts (default 5), the programs run in turns:
// - default_mode_first_frame_ms: itself as a child running the show at the default 1920 x 1080
//   mode (as when no row is chosen);
// - samples, to_setup_ms, setup_ms, first_draw_ms: itself as a child running the show at mode 0
//   (320 x 200) windowed: the sample count its multisample search ended at, then where the time
//   goes: process start to setup (libraries, SDL video, GL library, the search, the context),
//   setup (caption font atlas, feedback framebuffer, panel, soundtrack start), and setup to the
//   first frame on screen;
// - first_frame_ms: the quelvane program with --mode 0 --windowed; bare_plain_first_frame_ms: a
//   bare SDL2 + GL program opening a window of the same size; bare_first_frame_ms: the same with
//   the show's sample count. These three are timed to the return of their first
//   SDL_GL_SwapWindow, reported by first_swap_notice preloaded into them;
// - first_frame_cpu_ms, bare_cpu_ms: processor time (user and system, all threads) of the whole
//   quelvane and sample-matched bare runs, start to exit: steadier than wall time on a busy machine;
// - ratio_plain and, last, ratio: first_frame_ms against each bare figure.
#include "app/Clock.h"
#include "app/RendererGl.h"
#include "presentation/RaveRivadApp.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

const char* const kFdVariable = "QV_FIRST_SWAP_FD";

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The show, reporting when its setup began and ended and when its first frame was presented:
// the second update runs right after the first frame's swap (the driven clock never waits).
class FirstFrameShow : public quelvane::RaveRivadApp {
public:
    FirstFrameShow(int fd, int32_t width, int32_t height, const quelvane::ShowOptions& options)
        : RaveRivadApp(width, height, options), mFd(fd)
    {}
    void setup() override
    {
        mSetupBegin = nowNs();
        RaveRivadApp::setup();
        mSetupEnd = nowNs();
    }
    void update() override
    {
        if (elapsedFrames() == 1) {
            const int samples = qv::app::RendererGl::multisampleFound()
                                    ? qv::app::RendererGl::samplesForLevel(qv::app::RendererGl::multisampleLevel())
                                    : 0;
            const std::string line = "presented_ns=" + std::to_string(nowNs()) +
                                     " setup_begin_ns=" + std::to_string(mSetupBegin) +
                                     " setup_end_ns=" + std::to_string(mSetupEnd) +
                                     " samples=" + std::to_string(samples) + "\n";
            if (write(mFd, line.data(), line.size()) < 0)
                std::perror("bench_startup_show");
            requestQuit();
        }
        RaveRivadApp::update();
    }

private:
    int mFd;
    int64_t mSetupBegin = 0, mSetupEnd = 0;
};

int runChild(int32_t width, int32_t height, bool windowed)
{
    const char* fd = std::getenv(kFdVariable);
    if (!fd)
        return 1;
    quelvane::ShowOptions options;
    options.windowed = windowed;
    auto show = std::make_unique<FirstFrameShow>(std::atoi(fd), width, height, options);
    show->setClock(std::make_shared<qv::app::DrivenClock>());
    qv::app::launchApp(std::move(show), std::make_shared<qv::app::RendererGl>(8), "Quelvane");
    return 0;
}

// What one start reported, as milliseconds after the spawn; empty when it failed.
using StartFigures = std::map<std::string, double>;

// One start of a program as a new process, told in QV_FIRST_SWAP_FD where to report; `preload`
// goes into LD_PRELOAD when given. Every "<name>_ns=" figure it reports becomes "<name>" in
// milliseconds after the spawn; other figures are kept as they are. "cpu" is the processor time
// of the whole run in milliseconds.
StartFigures timeOneStart(const std::string& path, std::vector<std::string> args, const std::string& preload)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    std::vector<char*> childArgv{const_cast<char*>(path.c_str())};
    for (std::string& a : args)
        childArgv.push_back(a.data());
    childArgv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0 && std::strncmp(*e, "QV_FIRST_SWAP_FD=", 17) != 0)
            environment.push_back(*e);
    environment.push_back(std::string(kFdVariable) + "=" + std::to_string(fds[1]));
    if (!preload.empty())
        environment.push_back("LD_PRELOAD=" + preload);
    std::vector<char*> childEnv;
    for (std::string& e : environment)
        childEnv.push_back(e.data());
    childEnv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const int64_t start = nowNs();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, childArgv.data(), childEnv.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return {};
    }
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};

    StartFigures figures;
    figures["cpu"] = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos)
            continue;
        std::string name = word.substr(0, equals);
        const double value = std::atof(word.c_str() + equals + 1);
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "_ns") == 0) {
            name.resize(name.size() - 3);
            figures[name] = (value - double(start)) / 1e6;
        } else {
            figures[name] = value;
        }
    }
    return figures.count("presented") ? figures : StartFigures();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0)
        return runChild(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]) != 0);

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string self = "/proc/self/exe";
    // The program ends itself right after its first frame: its clock has passed 0.05 s by then.
    const std::vector<std::string> showArgs{"--mode", "0", "--windowed", "--seconds", "0.05"};

    std::vector<double> defaultMode, toSetup, setup, firstDraw, show, barePlain, bare, showCpu, bareCpu;
    int samples = -1;
    for (int i = 0; i < runs; ++i) {
        const StartFigures d = timeOneStart(self, {"--child", "1920", "1080", "0"}, "");
        const StartFigures p = timeOneStart(self, {"--child", "320", "200", "1"}, "");
        if (d.empty() || p.empty()) {
            std::fprintf(stderr, "bench_startup_show: the show did not reach its first frame\n");
            return 1;
        }
        samples = int(p.at("samples"));
        const StartFigures b = timeOneStart(QV_BARE_PROGRAM, {"320", "200"}, QV_FIRST_SWAP_NOTICE);
        const StartFigures bm =
            timeOneStart(QV_BARE_PROGRAM, {"320", "200", std::to_string(samples)}, QV_FIRST_SWAP_NOTICE);
        const StartFigures s = timeOneStart(QV_QUELVANE_PROGRAM, showArgs, QV_FIRST_SWAP_NOTICE);
        if (b.empty() || bm.empty() || s.empty()) {
            std::fprintf(stderr, "bench_startup_show: a program did not reach its first frame\n");
            return 1;
        }
        defaultMode.push_back(d.at("presented"));
        toSetup.push_back(p.at("setup_begin"));
        setup.push_back(p.at("setup_end") - p.at("setup_begin"));
        firstDraw.push_back(p.at("presented") - p.at("setup_end"));
        barePlain.push_back(b.at("presented"));
        bare.push_back(bm.at("presented"));
        show.push_back(s.at("presented"));
        bareCpu.push_back(bm.at("cpu"));
        showCpu.push_back(s.at("cpu"));
    }
    std::printf("runs=%d\n", runs);
    std::printf("default_mode_first_frame_ms=%.1f\n", median(defaultMode));
    std::printf("samples=%d\n", samples);
    std::printf("to_setup_ms=%.1f\n", median(toSetup));
    std::printf("setup_ms=%.1f\n", median(setup));
    std::printf("first_draw_ms=%.1f\n", median(firstDraw));
    std::printf("first_frame_ms=%.1f\n", median(show));
    std::printf("bare_plain_first_frame_ms=%.1f\n", median(barePlain));
    std::printf("bare_first_frame_ms=%.1f\n", median(bare));
    std::printf("first_frame_cpu_ms=%.1f\n", median(showCpu));
    std::printf("bare_cpu_ms=%.1f\n", median(bareCpu));
    std::printf("ratio_plain=%.3f\n", median(show) / median(barePlain));
    std::printf("ratio=%.3f\n", median(show) / median(bare));
    return 0;
}
