// Real-time clock and the default clock shared by new applications.
#include "app/Clock.h"

#include <chrono>

namespace qv::app {

double SteadyClock::seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::shared_ptr<Clock> defaultClock()
{
    static const std::shared_ptr<Clock> clock = std::make_shared<SteadyClock>();
    return clock;
}

} // namespace qv::app
