// Tweak-bar library initialisation and the forwarding of mouse, key and resize events to it.
#include "params/AntMgr.h"

#include "app/App.h"
#include "core/Exception.h"
#include "params/TweakBar.h"

namespace qv {
namespace params {

namespace {

// The library wants an absolute wheel position; the events carry increments.
float gWheelPosition = 0.0f;

} // namespace

// Throws before registering anything when TwInit fails, which it does when the library is already
// initialised or the back end is not OpenGL; instance() then keeps no object and the next call
// tries again.
AntMgr::AntMgr()
{
    if (!TwInit(TW_OPENGL, nullptr))
        throw Exception();
    // One registration per process, in this order; they stay for the life of the application.
    if (app::App* running = app::runningApp()) {
        // Without a running application the library is still initialised, but no input reaches it.
        running->registerMousePress(&AntMgr::mouseDown);
        running->registerMouseRelease(&AntMgr::mouseUp);
        running->registerMouseWheel(&AntMgr::mouseWheel);
        running->registerMouseMove(&AntMgr::mouseMove);
        // Drags go to the same handler as moves, so the tweak bar follows the pointer while a
        // button is held.
        running->registerMouseDrag(&AntMgr::mouseMove);
        running->registerKeyPress(&AntMgr::keyDown);
        running->registerResize(&AntMgr::resize);
    }
}

AntMgr::~AntMgr() { TwTerminate(); }

std::shared_ptr<AntMgr> AntMgr::instance()
{
    // The static reference keeps the instance alive until static destruction at exit, even after
    // every panel has let go of it.
    static std::shared_ptr<AntMgr> mgr;
    if (!mgr)
        mgr = std::make_shared<AntMgr>();
    return mgr;
}

// Any other button, or none, counts as middle.
int AntMgr::buttonFor(const app::MouseEvent& event)
{
    if (event.isLeft())
        return TW_MOUSE_LEFT;
    if (event.isRight())
        return TW_MOUSE_RIGHT;
    return TW_MOUSE_MIDDLE;
}

int AntMgr::modifiersFor(const app::KeyEvent& event)
{
    int modifiers = TW_KMOD_NONE;
    if (event.isShiftDown())
        modifiers |= TW_KMOD_SHIFT;
    if (event.isCtrlDown())
        modifiers |= TW_KMOD_CTRL;
    if (event.isAltDown())
        modifiers |= TW_KMOD_ALT;
    return modifiers;
}

bool AntMgr::mouseDown(app::MouseEvent event)
{
    return TwMouseButton(TW_MOUSE_PRESSED, TwMouseButtonID(buttonFor(event))) != 0;
}

bool AntMgr::mouseUp(app::MouseEvent event)
{
    return TwMouseButton(TW_MOUSE_RELEASED, TwMouseButtonID(buttonFor(event))) != 0;
}

bool AntMgr::mouseWheel(app::MouseEvent event)
{
    // The sum is truncated toward zero: increments of 0.5 and 0.5 give positions 0.5 and 1.0,
    // passed as 0 and then 1.
    gWheelPosition += event.wheelIncrement();
    return TwMouseWheel(int(gWheelPosition)) != 0;
}

bool AntMgr::mouseMove(app::MouseEvent event) { return TwMouseMotion(event.x(), event.y()) != 0; }

bool AntMgr::keyDown(app::KeyEvent event)
{
    // Only the low byte of the character is passed, read as signed, so a character code of 233
    // arrives as -23.
    const int key = static_cast<signed char>(event.character());
    return TwKeyPressed(key, modifiersFor(event)) != 0;
}

bool AntMgr::resize(app::ResizeEvent event)
{
    TwWindowSize(event.width(), event.height());
    return false;
}

float AntMgr::wheelPosition() { return gWheelPosition; }

} // namespace params
} // namespace qv
