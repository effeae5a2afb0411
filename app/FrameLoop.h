// The main loop's order and frame pacing, independent of the window system.
#pragma once

namespace qv::app {

class App;

// What the loop needs from the window layer.
class LoopHost {
public:
    virtual ~LoopHost() = default;
    // Dispatches every pending window-system event (handlers and callbacks run here).
    virtual void pumpEvents() = 0;
    // Paints one frame: renderer begin, application draw, renderer end (buffer swap).
    virtual void paint() = 0;
    // Waits in real time until an event arrives or the clock of the app reaches dueSeconds.
    virtual void waitForEvents(double dueSeconds) = 0;
    // True once the loop must end.
    virtual bool quitRequested() const = 0;
    // Frames per second.
    virtual float framesPerSecond() const = 0;
};

// Runs passes until the host asks to quit (tested before the first and after every pass).
// Each pass pumps the events and reads the clock; when the next frame is due it schedules
// the following one one period after now (lateness is not caught up), runs the update and
// paints. Otherwise it waits for an event or the due time on a real-time clock, or lets a
// driven clock jump to the due time.
void runFrameLoop(App& app, LoopHost& host);

} // namespace qv::app
