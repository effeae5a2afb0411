// The start-up sequence and its failure report.
#include "presentation/StartUp.h"

#include "core/Log.h"

#include <exception>

namespace quelvane {

int runStartUp(const std::function<intptr_t(LaunchState&)>& dialog,
               const std::function<void(const LaunchState&)>& show)
{
    try {
        LaunchState state;
        const intptr_t result = dialog(state);
        // When chooseShowSize returns false, the show never runs and the status is still 0;
        // otherwise the show gets the state as the dialog and chooseShowSize left it.
        if (!chooseShowSize(result, state))
            return 0;
        show(state);
        return 0;
    } catch (const std::exception& e) {
        qv::log::error(e.what());
    } catch (...) {
        qv::log::error("unknown failure");
    }
    // Reached only after one of the catches has logged its line.
    return 1;
}

} // namespace quelvane
