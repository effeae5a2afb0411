// The launch dialog on screen: its own SDL window with a GL context, drawn with Dear ImGui.
#pragma once

#include "core/DataSource.h"
#include "core/Exception.h"
#include "core/Rect.h"
#include "presentation/LaunchDialog.h"

#include <cstdint>
#include <memory>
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

// The modal launch dialog in its own window, centred on the screen, run one pass at a time:
// each pass waits a little while the dialog is idle, hands the input that arrived to the
// dialog and draws a frame. runLaunchDialog runs the passes to the end; a program that drives
// the dialog itself runs them and reads what each frame laid out in between.
class LaunchDialogWindow {
public:
    // Opens and shows the window; the chosen row is written to state.chosenModeIndex. The
    // window carries `windowIcon` (BMP bytes) when one is given. Throws LaunchDialogExc when no
    // window can be made, qv::app::WindowExc when the icon cannot be read.
    explicit LaunchDialogWindow(LaunchState& state, const qv::DataSourceRef& windowIcon = nullptr);
    // Closes the window.
    ~LaunchDialogWindow();
    LaunchDialogWindow(const LaunchDialogWindow&) = delete;
    LaunchDialogWindow& operator=(const LaunchDialogWindow&) = delete;

    // One pass; false once the dialog has ended (that pass draws nothing).
    bool runPass();
    // What the last frame laid out.
    const LaunchDialogView& view() const;
    // The dialog's behaviour and state; result() once it has ended.
    const LaunchDialogModel& model() const;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

// Shows the launch dialog and runs it until it ends. Returns START_RESULT, LEAVE_RESULT
// (button or Escape) or CLOSED_RESULT (window closed); throws as LaunchDialogWindow does.
intptr_t runLaunchDialog(LaunchState& state, const qv::DataSourceRef& windowIcon = nullptr);

} // namespace quelvane
