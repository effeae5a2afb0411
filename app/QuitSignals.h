// Interrupt and termination signals as a clean quit: the running loop ends as on a close
// request, and once the program has shut down the process ends of the signal it was sent.
#pragma once

namespace qv::app {

// Catches SIGINT, SIGTERM and SIGHUP, each unless it was already ignored when this is called
// (a background job keeps ignoring the interrupt key). Call it once, first thing in main.
// A caught signal asks the loop that runs (the show's, a dialog's) to end after its current
// pass; the program then shuts down as usual and, at exit, after the objects made since this
// call have been destroyed (the audio output halts there), the default handler is put back
// and the signal raised again, so the parent sees the process killed by it (status 130, 143
// or 129 in a shell). A second signal while the program quits ends it at once.
void catchQuitSignals();

// The first quit signal caught, or 0 when none was (always 0 without catchQuitSignals).
int quitSignal();

} // namespace qv::app
