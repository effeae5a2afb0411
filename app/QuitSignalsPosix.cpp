// Quit signals on POSIX: a handler that only records the signal, and its re-raise at process exit.
#include "app/QuitSignals.h"

#include <signal.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace qv::app {

namespace {

constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The process-wide signal state: what a handler may touch is a lock-free flag.
volatile std::sig_atomic_t gCaught = 0;
bool gCatching[sizeof kQuitSignals / sizeof kQuitSignals[0]] = {};
bool gInstalled = false;

void setDisposition(int signal, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

void onQuitSignal(int signal)
{
    if (gCaught != 0) {
        // A second signal while quitting: the default action, as soon as this handler returns.
        setDisposition(signal, SIG_DFL);
        raise(signal);
        return;
    }
    gCaught = signal;
}

// At exit: from here on any quit signal has its default action; one caught before is raised again.
void endOfCaughtSignal()
{
    for (std::size_t i = 0; i < sizeof kQuitSignals / sizeof kQuitSignals[0]; ++i)
        if (gCatching[i])
            setDisposition(kQuitSignals[i], SIG_DFL);
    const int signal = gCaught;
    if (signal == 0)
        return;
    std::fflush(nullptr); // the process ends without the rest of exit's work
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
}

} // namespace

void catchQuitSignals()
{
    if (gInstalled)
        return;
    gInstalled = true;
    // Registered before anything the program makes, so its exit-time objects go first.
    std::atexit(endOfCaughtSignal);
    for (std::size_t i = 0; i < sizeof kQuitSignals / sizeof kQuitSignals[0]; ++i) {
        struct sigaction current {};
        if (sigaction(kQuitSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        gCatching[i] = true;
        setDisposition(kQuitSignals[i], onQuitSignal);
    }
}

int quitSignal() { return gCaught; }

} // namespace qv::app
