// How the show runs beyond its display mode: windowed or full screen, on which display, when it
// ends, and whether its live controls are drawn. The defaults are the show as the dialog starts it.
#pragma once

#include <cstdint>

namespace quelvane {

struct ShowOptions {
    // A window of the mode's size centred on the display, instead of full screen with a mode change.
    bool windowed = false;
    // The display to run on, as the framework numbers them (0 is the main display); -1 for the main display.
    int32_t display = -1;
    // When above 0, the show quits once its own clock reaches this many seconds.
    double endAfterSeconds = 0.0;
    // Draws the parameter panel and the statistics overlay over the show, with the cursor shown.
    bool controls = false;
};

} // namespace quelvane
