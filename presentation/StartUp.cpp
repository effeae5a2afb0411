// The start-up sequence and its failure report.
#include "presentation/StartUp.h"

#include <cstdio>
#include <exception>

namespace quelvane {

int runStartUp(const std::function<intptr_t(LaunchState&)>& dialog,
               const std::function<void(const LaunchState&)>& show)
{
    try {
        LaunchState state;
        const intptr_t result = dialog(state);
        if (!chooseShowSize(result, state))
            return 0;
        show(state);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quelvane: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "quelvane: unknown failure\n");
    }
    return 1;
}

} // namespace quelvane
