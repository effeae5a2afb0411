// Start-up time of the show: from process start to the first presented frame, the launch dialog
// skipped (the show starts at the default 1920 x 1080 mode, as when no row is chosen).
//
// Usage: bench_startup_show [RUNS]
// Starts itself RUNS times (default 5) as a child that runs the show and reports the moment its
// first frame has been swapped; prints runs= and, last, first_frame_ms=<median>.
#include "BenchSupport.h"

#include "app/Clock.h"
#include "app/RendererGl.h"
#include "presentation/RaveRivadApp.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The show, reporting when its first frame has been presented: the second update runs right
// after the first frame's swap (the driven clock never waits between frames).
class FirstFrameShow : public quelvane::RaveRivadApp {
public:
    FirstFrameShow(int fd) : RaveRivadApp(1920, 1080), mFd(fd) {}
    void update() override
    {
        if (elapsedFrames() == 1) {
            const std::string line = "presented_ns=" + std::to_string(nowNs()) + "\n";
            if (write(mFd, line.data(), line.size()) < 0)
                std::perror("bench_startup_show");
            requestQuit();
        }
        RaveRivadApp::update();
    }

private:
    int mFd;
};

int runChild(int fd)
{
    auto show = std::make_unique<FirstFrameShow>(fd);
    show->setClock(std::make_shared<qv::app::DrivenClock>());
    qv::app::launchApp(std::move(show), std::make_shared<qv::app::RendererGl>(8), "Quelvane");
    return 0;
}

// One start of the show as a new process; the time from just before the spawn to its first
// presented frame in milliseconds, or a negative value on failure.
double timeOneStart(const char* self)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1.0;
    const std::string fdText = std::to_string(fds[1]);
    char* childArgv[] = {const_cast<char*>(self), const_cast<char*>("--child"), const_cast<char*>(fdText.c_str()),
                         nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const int64_t start = nowNs();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, childArgv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1.0;
    }
    std::string text;
    char buf[128];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long presented = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::sscanf(text.c_str(), "presented_ns=%lld", &presented) != 1)
        return -1.0;
    return double(presented - start) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return runChild(std::atoi(argv[2]));

    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const double t = timeOneStart(argv[0]);
        if (t < 0.0) {
            std::fprintf(stderr, "bench_startup_show: the show did not reach its first frame\n");
            return 1;
        }
        ms.push_back(t);
    }
    qv::bench::printFigure("runs", runs);
    qv::bench::printFigure("min_ms", *std::min_element(ms.begin(), ms.end()));
    qv::bench::printFigure("first_frame_ms", qv::bench::median(ms));
    return 0;
}
