// Quit signals through the framework on SDL's offscreen driver: the loop ends cleanly, the
// exit-time objects go, and only then does the process die of the signal. Each case runs in a
// child process of its own, which the signal kills.
#include "app/AppBasic.h"
#include "app/QuitSignals.h"
#include "app/RendererGl.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace qv::app;

namespace {

// Made after catchQuitSignals and destroyed at exit, as the audio output is.
struct ExitTimeObject {
    ~ExitTimeObject() { std::fprintf(stderr, "exit-time object destroyed\n"); }
};

// Logs its lifecycle to stderr as it happens (the process may die in the middle of it).
class SignalledApp : public AppBasic {
public:
    int firstSignal = 0;  // raised in the second frame's update
    int secondSignal = 0; // raised in cleanup
    ~SignalledApp() override { std::fprintf(stderr, "destroyed\n"); }
    void update() override
    {
        std::fprintf(stderr, "update %u\n", elapsedFrames());
        if (elapsedFrames() == 1 && firstSignal != 0)
            raise(firstSignal);
        if (elapsedFrames() == 3)
            requestQuit(); // the end of a run no signal ended
    }
    void draw() override { std::fprintf(stderr, "draw %u\n", elapsedFrames()); }
    void cleanup() override
    {
        std::fprintf(stderr, "cleanup\n");
        if (secondSignal != 0)
            raise(secondSignal);
    }
};

// The program as a child process runs it: quit signals caught first, then the run, then exit.
[[noreturn]] void runProgram(int first, int second, int ignoredAtStart)
{
    if (ignoredAtStart != 0)
        signal(ignoredAtStart, SIG_IGN);
    catchQuitSignals();
    static ExitTimeObject exitTime;
    auto app = std::make_unique<SignalledApp>();
    app->firstSignal = first;
    app->secondSignal = second;
    app->setClock(std::make_shared<DrivenClock>());
    launchApp(std::move(app), std::make_shared<RendererGl>(0), "signals");
    std::fprintf(stderr, "launchApp returned\n");
    std::exit(0);
}

} // namespace

TEST(QuitSignalsDeathTest, ASignalEndsTheFrameAndTheRunCleanlyThenKillsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The signal comes in frame 1's update: that frame completes, the next pass sees the
    // signal and may still run its due frame, then the window closes and cleanup runs.
    const char* const cleanEnd = "update 1\ndraw 2\n(update 2\ndraw 3\n)?cleanup\ndestroyed\nlaunchApp returned\n"
                                 "exit-time object destroyed\n$";
    struct Case {
        const char* what;
        int first, second, ignored;
        int killedBy; // 0: exits with 0
        const char* stderrPattern;
    };
    const Case cases[] = {
        {"SIGINT", SIGINT, 0, 0, SIGINT, cleanEnd},
        {"SIGTERM", SIGTERM, 0, 0, SIGTERM, cleanEnd},
        {"SIGHUP", SIGHUP, 0, 0, SIGHUP, cleanEnd},
        {"a second signal while quitting ends at once", SIGINT, SIGINT, 0, SIGINT, "update 1\n.*cleanup\n$"},
        {"a different second signal ends at once with it", SIGINT, SIGTERM, 0, SIGTERM, "update 1\n.*cleanup\n$"},
        {"a SIGINT ignored at start stays ignored", SIGINT, 0, SIGINT, 0,
         "update 1\ndraw 2\nupdate 2\ndraw 3\nupdate 3\ndraw 4\ncleanup\ndestroyed\nlaunchApp returned\n"
         "exit-time object destroyed\n$"},
        {"an ignored SIGINT leaves SIGTERM caught", SIGTERM, 0, SIGINT, SIGTERM, cleanEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.killedBy != 0)
            EXPECT_EXIT(runProgram(c.first, c.second, c.ignored), testing::KilledBySignal(c.killedBy),
                        c.stderrPattern);
        else
            EXPECT_EXIT(runProgram(c.first, c.second, c.ignored), testing::ExitedWithCode(0), c.stderrPattern);
    }
}
