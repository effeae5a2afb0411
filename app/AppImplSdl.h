// The platform object's base on SDL: window state, loop rate, quit flag and the platform routines it shares.
#pragma once

#include "app/Display.h"
#include "core/DataSource.h"
#include "core/Exception.h"
#include "core/Vector.h"

#include <SDL_keycode.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;
struct SDL_Window;

namespace qv::app {

class AppBasic;

// The window system, the window or its context could not be started or made.
class WindowExc : public MessageException<1024> {
public:
    WindowExc(const char* what, const char* detail) { formatMessage("%s: %s", what, detail ? detail : ""); }
};

// Platform base: keeps the window's size and position, the loop rate and the quit flag.
// Starts SDL's video layer for its lifetime.
class AppImplSdl {
public:
    explicit AppImplSdl(AppBasic& app);
    virtual ~AppImplSdl();
    AppImplSdl(const AppImplSdl&) = delete;
    AppImplSdl& operator=(const AppImplSdl&) = delete;

    // Asks for a new client width / height / size; the stored size follows the resize event.
    virtual void changeWindowWidth(int32_t) {}
    virtual void changeWindowHeight(int32_t) {}
    virtual void changeWindowSize(int32_t, int32_t) {}
    // Changes the loop rate; returns the rate now in use.
    virtual float changeFrameRate(float) { return -1.0f; }
    // Switches between windowed and full screen.
    virtual void toggleFullScreen() {}
    // Pointer position relative to the window's client area.
    virtual Vec2i mousePosition() const;
    // Ends the loop after the current pass.
    virtual void requestQuit() = 0;
    // Records the client area's new screen position.
    virtual void windowMoved(Vec2i position) { mWindowPosition = position; }

    int32_t windowWidth() const { return mWindowWidth; }
    int32_t windowHeight() const { return mWindowHeight; }
    bool fullScreen() const { return mFullScreen; }
    float frameRate() const { return mFrameRate; }
    bool isQuitRequested() const { return mQuitRequested; }
    SDL_Window* window() const { return mWindow; }
    // The display the window is centred on.
    const DisplayRef& display() const { return mDisplay; }
    // The main display (first of the enumerated list).
    static DisplayRef mainDisplay() { return Display::mainDisplay(); }

protected:
    AppBasic& mApp;
    int32_t mWindowWidth = 0, mWindowHeight = 0;
    bool mFullScreen = false;
    Vec2i mWindowPosition;
    float mFrameRate = 60.0f;
    bool mQuitRequested = false;
    bool mWindowReady = false;
    SDL_Window* mWindow = nullptr;
    DisplayRef mDisplay;
};

namespace platform {

// Adds delta to the process-wide cursor counter (hide -1, show +1); the cursor shows while it is not negative.
void adjustCursorCounter(int32_t delta);
// The counter's current value.
int32_t cursorCounter();
// Applies the counter to SDL's cursor (done when video starts).
void applyCursorCounter();
// Folder of the running executable, ending in '/'.
std::string executableFolder();
// Starts SDL's video layer on a real window system (X11 or Wayland). SDL quietly falls back to
// a headless driver when it cannot reach one, which would leave a program running with no
// visible window; that counts as failure here unless SDL_VIDEODRIVER asks for such a driver.
// A refused connection is tried again a few times. On failure returns false and sets `error`;
// on success the caller stops video with SDL_QuitSubSystem(SDL_INIT_VIDEO) when done.
bool startVideo(std::string& error);
// From now on a lost connection to the X server (the server killed or gone) ends the process
// with one line on stderr and status 1, whichever connection and thread notice it first.
void reportLostX11Connection();
// Which of `keys` are held down right now, as the window system of `window` knows it: the X
// server's own key state on X11, where a key held since before the window existed counts too;
// elsewhere SDL's keyboard state.
std::vector<SDL_Keycode> keysHeldNow(SDL_Window* window, const std::vector<SDL_Keycode>& keys);
// Sets the window's class (X11 WM_CLASS) before it is shown; other window systems ignore it.
void setWindowClass(SDL_Window* window, const char* className);
// Decodes a window icon from the bytes of a BMP file (32 bits with alpha, or fewer bits, opaque).
// Throws WindowExc saying what was wrong when the bytes are missing or not a BMP SDL can read.
std::shared_ptr<SDL_Surface> loadWindowIcon(const DataSourceRef& bmp);
// Makes a shown full-screen window really cover the area SDL gave it. Without a window manager
// (a kiosk X server, Xvfb) nobody enlarges the X window, which would otherwise keep the size it
// was created with while SDL reports the display mode's size.
void fitFullScreenWindow(SDL_Window* window);

} // namespace platform

} // namespace qv::app
