// The main loop's order and frame pacing, in real time or under an offline driver, independent of the window system.
#pragma once

namespace qv::app {

class App;
class FrameDriver;

// What the loop needs from the window layer.
class LoopHost {
public:
    virtual ~LoopHost() = default;
    // Dispatches every pending window-system event (handlers and callbacks run here).
    virtual void pumpEvents() = 0;
    // Paints one frame: renderer begin, application draw, renderer end (buffer swap).
    virtual void paint() = 0;
    // Draws one frame without presenting it: renderer begin and application draw.
    virtual void drawUnpresented() = 0;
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

// Runs an offline run's passes under a driver: for frame 0, 1, 2, ... the driver begins the
// frame (false ends the run), the events are pumped, the update runs, the frame is drawn without
// being presented and handed to the driver. Ends when the driver says so or the host asks to quit
// (tested before each frame, so the frame that asked is still handed over), then calls endRun.
void runDrivenFrameLoop(App& app, LoopHost& host, FrameDriver& driver);

} // namespace qv::app
