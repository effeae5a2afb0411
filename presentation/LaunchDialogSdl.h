// The launch dialog on screen: its own SDL window with a GL context, drawn with Dear ImGui.
#pragma once

#include "core/DataSource.h"
#include "core/Exception.h"
#include "core/Rect.h"
#include "presentation/LaunchDialog.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace quelvane {

// The dialog window could not be made.
class LaunchDialogExc : public qv::MessageException<512> {
public:
    explicit LaunchDialogExc(const char* reason) { formatMessage("Cannot open the launch dialog: %s", reason); }
};

// What the dialog's last frame laid out, in window pixels.
struct LaunchDialogView {
    uint32_t windowId = 0;
    int32_t framesDrawn = 0;
    // True while input waits for the next frames (a click takes a few frames to reach the controls).
    bool inputPending = false;
    // One rectangle per list row; empty for rows scrolled out of sight (or before the first frame).
    std::vector<qv::Recti> rowRects;
};

// Ways for a caller to watch or drive the dialog (tests, automation).
struct LaunchDialogHooks {
    // Called on the dialog's thread before each pass reads input.
    std::function<void(const LaunchDialogView& view, const LaunchDialogModel& model)> beforeFrame;
};

// Shows the modal launch dialog centred on the screen and runs it until it ends. Returns
// START_RESULT, LEAVE_RESULT (button or Escape) or CLOSED_RESULT (window closed); the chosen
// row is written to state.chosenModeIndex. The window carries `windowIcon` (BMP bytes) when one
// is given. Throws LaunchDialogExc when no window can be made, qv::app::WindowExc when the icon
// cannot be read.
intptr_t runLaunchDialog(LaunchState& state, const LaunchDialogHooks* hooks = nullptr,
                         const qv::DataSourceRef& windowIcon = nullptr);

} // namespace quelvane
