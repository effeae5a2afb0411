// The pacing of an offline run: a driver that starts each frame at a time of its own choosing and takes each drawn frame.
#pragma once

#include <cstdint>

namespace qv::app {

class App;

// Replaces the main loop's real-time pacing when installed on an App (App::setFrameDriver):
// the window stays hidden, frames follow one another as fast as they can be made, and the
// driver decides when the run ends. Every call comes on the loop's thread.
class FrameDriver {
public:
    virtual ~FrameDriver() = default;
    // Before frame `index` (0 first), before its events and update: sets the clock and feeds the
    // frame's inputs. Returning false ends the run without this frame.
    virtual bool beginFrame(App& app, uint64_t index) = 0;
    // After frame `index` has been drawn, with its GL context current and nothing presented.
    virtual void endFrame(App& app, uint64_t index) = 0;
    // After the last frame, with the GL context still current (also when the app asked to quit).
    virtual void endRun(App& app) = 0;
};

} // namespace qv::app
