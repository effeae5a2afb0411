// The program's start-up sequence: the launch dialog, then the show when the user starts it.
#pragma once

#include "presentation/LaunchDialog.h"

#include <functional>

namespace quelvane {

// Runs the dialog; unless it returns START_RESULT, returns 0 without running the show.
// Otherwise fixes the show's size (1920 × 1080 when no row was picked) and runs the show
// with it. An exception from either step is reported as one line on stderr and gives 1.
// Returns the process exit status.
int runStartUp(const std::function<intptr_t(LaunchState&)>& dialog,
               const std::function<void(const LaunchState&)>& show);

} // namespace quelvane
