// The process-wide owner of the tweak-bar library: initialises it once and forwards the application's input to it.
#pragma once

#include "app/Event.h"

#include <memory>

namespace qv {
namespace params {

// Exists while the tweak-bar library is initialised. The first panel makes the one instance
// of the process; it is released at process exit, which terminates the library.
class AntMgr {
public:
    // Initialises the library (OpenGL back end) and registers the seven event handlers with
    // the running application; throws qv::Exception when the library cannot be initialised.
    AntMgr();
    // Terminates the library.
    ~AntMgr();
    AntMgr(const AntMgr&) = delete;
    AntMgr& operator=(const AntMgr&) = delete;

    // The process-wide instance, made on first use.
    static std::shared_ptr<AntMgr> instance();

    // The handlers, as registered: each returns whether the tweak bar used the event.
    static bool mouseDown(app::MouseEvent event);
    static bool mouseUp(app::MouseEvent event);
    static bool mouseWheel(app::MouseEvent event);
    static bool mouseMove(app::MouseEvent event);
    static bool keyDown(app::KeyEvent event);
    // Passes the new size on; always false, so the application's own resize handling runs.
    static bool resize(app::ResizeEvent event);

    // The tweak bar's button number for the event's initiating button (left 1, right 3, else middle 2).
    static int buttonFor(const app::MouseEvent& event);
    // The tweak bar's modifier bits for the event's shift, control and alt flags.
    static int modifiersFor(const app::KeyEvent& event);
    // The accumulated wheel position (process-wide, starts at 0).
    static float wheelPosition();
};

} // namespace params
} // namespace qv
