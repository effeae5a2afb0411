// SIGINT and SIGTERM caught into a flag while a job runs.
#include "record/InterruptCatcher.h"

#include <csignal>
#include <stdexcept>

namespace qv {
namespace record {

namespace {

// A signal handler can only leave a note: the first signal caught, and whether a catcher is active.
volatile std::sig_atomic_t sCaught = 0;
bool sActive = false;
struct sigaction sPreviousInt;
struct sigaction sPreviousTerm;

extern "C" void noteSignal(int signal)
{
    if (sCaught == 0)
        sCaught = signal;
}

} // namespace

InterruptCatcher::InterruptCatcher()
{
    if (sActive)
        throw std::logic_error("InterruptCatcher: one is active already");
    sActive = true;
    sCaught = 0;
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &sPreviousInt);
    sigaction(SIGTERM, &action, &sPreviousTerm);
}

InterruptCatcher::~InterruptCatcher()
{
    sigaction(SIGINT, &sPreviousInt, nullptr);
    sigaction(SIGTERM, &sPreviousTerm, nullptr);
    sActive = false;
}

int InterruptCatcher::caughtSignal() const
{
    return sCaught;
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "a signal";
    }
}

} // namespace record
} // namespace qv
