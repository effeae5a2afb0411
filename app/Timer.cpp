// The application timer over a replaceable clock.
#include "app/Timer.h"

#include <utility>

namespace qv::app {

Timer::Timer(bool startNow, std::shared_ptr<Clock> clock)
    : mClock(clock ? std::move(clock) : defaultClock())
{
    // A timer that is not started has both readings at -1 and is stopped, so seconds() gives 0
    // until start().
    if (startNow)
        start();
}

void Timer::start()
{
    mStopped = false;
    // Restarting a running timer moves the start time, and the elapsed time counts again from now.
    mStartTime = mClock->seconds();
}

void Timer::stop()
{
    // A second stop keeps the first stop reading.
    if (!mStopped) {
        mStopTime = mClock->seconds();
        mStopped = true;
    }
}

double Timer::seconds() const
{
    if (mStopped)
        return mStopTime - mStartTime;
    return mClock->seconds() - mStartTime;
}

} // namespace qv::app
