// The application timer: seconds since start on a replaceable clock.
#pragma once

#include "app/Clock.h"

#include <memory>

namespace qv::app {

// Reads seconds since start() while running, or the span from start to stop once stopped.
class Timer {
public:
    // A timer on the given clock (the default clock when null), started at once if asked.
    explicit Timer(bool startNow = false, std::shared_ptr<Clock> clock = nullptr);

    // Starts (or restarts) the timer at the clock's current reading.
    void start();
    // Stops the timer; seconds() then stays at the stop reading.
    void stop();
    // Seconds since start (double precision).
    double seconds() const;
    bool isStopped() const { return mStopped; }
    // The clock the timer reads.
    const std::shared_ptr<Clock>& clock() const { return mClock; }

private:
    std::shared_ptr<Clock> mClock;
    bool mStopped = true;
    double mStartTime = -1.0;
    double mStopTime = -1.0;
};

} // namespace qv::app
