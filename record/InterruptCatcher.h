// Catching SIGINT and SIGTERM for the length of a job, so that it can end cleanly instead of dying.
#pragma once

namespace qv {
namespace record {

// While it exists, SIGINT and SIGTERM only set a flag the job polls; the handlers found before
// come back when it goes. One at a time per process.
class InterruptCatcher {
public:
    InterruptCatcher();
    ~InterruptCatcher();
    InterruptCatcher(const InterruptCatcher&) = delete;
    InterruptCatcher& operator=(const InterruptCatcher&) = delete;

    // The first signal caught (SIGINT or SIGTERM), 0 while none was.
    int caughtSignal() const;
};

// The signal's usual name ("SIGINT", "SIGTERM").
const char* signalName(int signal);

} // namespace record
} // namespace qv
