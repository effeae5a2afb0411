// The application clock source: real time by default, or a driven clock that tests and offline rendering step exactly.
#pragma once

#include <memory>

namespace qv::app {

// A monotonic source of seconds that also decides how the main loop spends the time
// until the next frame is due.
class Clock {
public:
    virtual ~Clock() = default;
    // Current reading in seconds (double precision, monotonic).
    virtual double seconds() = 0;
    // True when the reading follows real time, so the loop waits for events or the due time;
    // false when the loop must never wait in real time and calls idleUntil() instead.
    virtual bool isRealTime() const = 0;
    // Called by the loop of a non-real-time clock when the next frame is due at dueSeconds.
    virtual void idleUntil(double dueSeconds) = 0;
};

// Real time from std::chrono::steady_clock.
class SteadyClock : public Clock {
public:
    double seconds() override;
    bool isRealTime() const override { return true; }
    void idleUntil(double) override {}
};

// A clock that moves only when told to: set() and advance() move it by hand, and when the
// loop has nothing to do it jumps straight to the next due time, so each frame starts
// exactly one period after the previous one and no real time passes waiting.
class DrivenClock : public Clock {
public:
    explicit DrivenClock(double start = 0.0) : mNow(start) {}
    double seconds() override { return mNow; }
    bool isRealTime() const override { return false; }
    // Jumps forward to dueSeconds (never backwards).
    void idleUntil(double dueSeconds) override
    {
        if (dueSeconds > mNow)
            mNow = dueSeconds;
    }
    // Sets the reading; the caller keeps it monotonic.
    void set(double seconds) { mNow = seconds; }
    // Moves the reading forward by delta seconds.
    void advance(double delta) { mNow += delta; }

private:
    double mNow;
};

// The clock a new App uses: a shared SteadyClock.
std::shared_ptr<Clock> defaultClock();

} // namespace qv::app
