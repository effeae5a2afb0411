// The platform object of AppBasic on SDL: window creation, the main loop, input translation, full-screen toggling.
#include "app/AppImplSdlBasic.h"

#include "app/AppBasic.h"
#include "app/QuitSignals.h"
#include "app/Renderer.h"
#include "app/SdlKeyTable.h"
#include "app/WindowGeometry.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace qv::app {

namespace {

const char* const kWindowClass = "QuelvaneWinClass";
const char* const kFullScreenClass = "QuelvaneWinFSClass";

ModifierState modifiersFrom(uint16_t mod)
{
    ModifierState m;
    m.shift = (mod & KMOD_SHIFT) != 0;
    m.ctrl = (mod & KMOD_CTRL) != 0;
    m.alt = (mod & KMOD_ALT) != 0;
    m.meta = (mod & KMOD_GUI) != 0;
    m.capsLock = (mod & KMOD_CAPS) != 0;
    return m;
}

// LeftDown, RightDown and MiddleDown bits of an SDL button mask.
uint32_t buttonsFromSdlMask(uint32_t mask)
{
    uint32_t bits = 0;
    if (mask & SDL_BUTTON_LMASK)
        bits |= LeftDown;
    if (mask & SDL_BUTTON_RMASK)
        bits |= RightDown;
    if (mask & SDL_BUTTON_MMASK)
        bits |= MiddleDown;
    return bits;
}

// SDL button mask of LeftDown, RightDown and MiddleDown bits.
uint32_t sdlMaskFromButtons(uint32_t bits)
{
    uint32_t mask = 0;
    if (bits & LeftDown)
        mask |= SDL_BUTTON_LMASK;
    if (bits & RightDown)
        mask |= SDL_BUTTON_RMASK;
    if (bits & MiddleDown)
        mask |= SDL_BUTTON_MMASK;
    return mask;
}

int32_t initiatorForSdlButton(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return MouseEvent::LeftButton;
    case SDL_BUTTON_RIGHT: return MouseEvent::RightButton;
    case SDL_BUTTON_MIDDLE: return MouseEvent::MiddleButton;
    default: return 0;
    }
}

// The raw flag word of a mouse event: SDL button mask, SDL key modifiers from bit 16.
uint32_t nativeWord(uint32_t sdlButtonMask)
{
    return (sdlButtonMask & 0xFF) | (uint32_t(SDL_GetModState()) << 16);
}

} // namespace

AppImplSdlBasic::AppImplSdlBasic(AppBasic& app) : AppImplSdl(app), mTranslator(app)
{
#if defined(PR_SET_TIMERSLACK)
    // Frames start when the loop's sleep ends; the kernel's default 50 us of timer slack
    // would make every frame that much late, and lateness is never caught up.
    mPreviousTimerSlack = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    prctl(PR_SET_TIMERSLACK, 1000UL, 0, 0, 0);
#endif
}

AppImplSdlBasic::~AppImplSdlBasic()
{
    // Normally closed by the loop; here when an exception left it.
    if (mWindow)
        closeWindow();
#if defined(PR_SET_TIMERSLACK)
    if (mPreviousTimerSlack > 0)
        prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(mPreviousTimerSlack), 0, 0, 0);
#endif
}

void AppImplSdlBasic::runLoop()
{
    AppBasic::Settings& settings = mApp.currentSettings();
    mDisplay = settings.display() ? settings.display() : mainDisplay();
    const std::shared_ptr<FrameDriver> driver = mApp.frameDriver();
    Vec2i size;
    if (driver) {
        // Offline: a hidden window of the size the settings ask for (the full-screen mode's size
        // when full screen is asked), never shown and never switching the display's mode.
        mFullScreen = false;
        size = settings.isFullScreen() ? Vec2i(settings.fullScreenWidth(), settings.fullScreenHeight())
                                       : Vec2i(settings.windowWidth(), settings.windowHeight());
    } else if (settings.isFullScreen()) {
        mFullScreen = true;
        size = {settings.fullScreenWidth(), settings.fullScreenHeight()};
    } else {
        mFullScreen = false;
        size = {settings.windowWidth(), settings.windowHeight()};
    }
    mFrameRate = settings.frameRate();
    if (!(mFrameRate > 0.0f) || !std::isfinite(mFrameRate))
        throw std::invalid_argument("The frame rate in the settings must be a positive number of frames per second");
    if (settings.isBlockPowerSaving())
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();

    createWindow(size);
    mWindowWidth = size.x;
    mWindowHeight = size.y;

    mApp.runSetup();

    // Window events from the creation are not delivered (as if the window were not yet ready).
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
    mWindowReady = true;
    SDL_GetWindowSize(mWindow, &mWindowWidth, &mWindowHeight);
    mApp.deliverResize(ResizeEvent(mWindowWidth, mWindowHeight));

    if (driver) {
        runDrivenFrameLoop(mApp, *this, *driver);
    } else {
        showAndFocus();
        runFrameLoop(mApp, *this);
    }

    closeWindow();
    mApp.runCleanup();
}

void AppImplSdlBasic::createWindow(Vec2i& size)
{
    AppBasic::Settings& settings = mApp.currentSettings();
    const int32_t displayIndex = mDisplay ? mDisplay->index() : 0;
    Recti displayBounds(0, 0, 0, 0);
    if (mDisplay)
        displayBounds = mDisplay->bounds();
    Vec2i screen(displayBounds.width(), displayBounds.height());
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(displayIndex, &desktop) == 0)
        screen = {desktop.w, desktop.h};

    const Recti rect = windowClientRect(size, mFullScreen, displayBounds, screen);

    Renderer& renderer = *mApp.renderer();
    uint32_t modeFlags = SDL_WINDOW_HIDDEN; // shown once setup has run
    if (mFullScreen)
        modeFlags |= SDL_WINDOW_FULLSCREEN;
    else if (settings.isResizable() && !mApp.frameDriver())
        modeFlags |= SDL_WINDOW_RESIZABLE;

    // Read before any window is made: bytes SDL cannot read leave the current window as it is.
    std::shared_ptr<SDL_Surface> icon;
    if (settings.windowIcon())
        icon = platform::loadWindowIcon(settings.windowIcon());

    SDL_Window* previous = mWindow;
    SDL_Window* window = nullptr;
    uint32_t flags = modeFlags | renderer.prepareWindow(mApp);
    for (;;) {
        // The renderer may need several tries (a search for a format the driver offers).
        window = SDL_CreateWindow(settings.title().c_str(), rect.x1, rect.y1, size.x, size.y, flags);
        if (window) {
            mWindow = window;
            if (renderer.attachToWindow(mApp, window))
                break;
            mWindow = previous;
        }
        const std::string detail = SDL_GetError();
        if (window)
            SDL_DestroyWindow(window);
        window = nullptr;
        if (!renderer.retryWindow())
            throw WindowExc("Could not create the window with a rendering context", detail.c_str());
    }
    platform::setWindowClass(window, mFullScreen ? kFullScreenClass : kWindowClass);
    if (icon)
        SDL_SetWindowIcon(window, icon.get());

    if (mFullScreen) {
        // A real display-mode change to the closest mode the display offers, made when the window is shown.
        SDL_DisplayMode want{};
        want.w = size.x;
        want.h = size.y;
        want.format = SDL_PIXELFORMAT_RGB888;
        SDL_DisplayMode got{};
        if (SDL_GetClosestDisplayMode(displayIndex, &want, &got))
            SDL_SetWindowDisplayMode(window, &got);
        platform::adjustCursorCounter(1);
    }

    if (mFullScreen)
        SDL_GetWindowSize(window, &size.x, &size.y);
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    mWindowPosition = {x, y};
}

void AppImplSdlBasic::closeWindow()
{
    if (auto renderer = mApp.renderer())
        renderer->releaseContext();
    if (mWindow) {
        if (mFullScreen)
            SDL_SetWindowFullscreen(mWindow, 0); // restores the desktop mode
        SDL_DestroyWindow(mWindow);
    }
    mWindow = nullptr;
}

void AppImplSdlBasic::showAndFocus()
{
    // Key presses take their characters from text input.
    SDL_StartTextInput();
    SDL_ShowWindow(mWindow);
    SDL_RaiseWindow(mWindow);
    SDL_SetWindowInputFocus(mWindow);
    if (mFullScreen)
        platform::fitFullScreenWindow(mWindow);
}

void AppImplSdlBasic::toggleFullScreen()
{
    if (!mWindow || mApp.frameDriver())
        return; // an offline run keeps its hidden window
    AppBasic::Settings& settings = mApp.currentSettings();
    SDL_Window* oldWindow = mWindow;
    const bool wasFullScreen = mFullScreen;
    mFullScreen = !mFullScreen;
    Vec2i size = mFullScreen ? Vec2i(settings.fullScreenWidth(), settings.fullScreenHeight())
                             : Vec2i(settings.windowWidth(), settings.windowHeight());
    if (wasFullScreen)
        SDL_SetWindowFullscreen(oldWindow, 0);

    Renderer& renderer = *mApp.renderer();
    renderer.beforeFullScreenToggle();
    try {
        createWindow(size);
    } catch (...) {
        // The old window and context stay in use, in the mode they had.
        mFullScreen = wasFullScreen;
        renderer.afterFullScreenToggle();
        if (wasFullScreen)
            SDL_SetWindowFullscreen(oldWindow, SDL_WINDOW_FULLSCREEN);
        throw;
    }
    renderer.afterFullScreenToggle();
    SDL_DestroyWindow(oldWindow);
    mTranslator.clearTouches();

    mWindowWidth = size.x;
    mWindowHeight = size.y;
    showAndFocus();
    // Window events of the new window's creation carry no news.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_WINDOWEVENT);
    SDL_GetWindowSize(mWindow, &mWindowWidth, &mWindowHeight);
    mApp.deliverResize(ResizeEvent(mApp.windowWidth(), mApp.windowHeight()));
}

void AppImplSdlBasic::changeWindowWidth(int32_t width) { changeWindowSize(width, mWindowHeight); }

void AppImplSdlBasic::changeWindowHeight(int32_t height) { changeWindowSize(mWindowWidth, height); }

void AppImplSdlBasic::changeWindowSize(int32_t width, int32_t height)
{
    if (mWindow && width > 0 && height > 0)
        SDL_SetWindowSize(mWindow, width, height);
}

float AppImplSdlBasic::changeFrameRate(float frameRate)
{
    if (frameRate > 0.0f && std::isfinite(frameRate))
        mFrameRate = frameRate;
    return mFrameRate;
}

void AppImplSdlBasic::pumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handleEvent(event);
    mTranslator.deliverHeldKey();
    flushTouches();
    // An interrupt or termination signal ends the loop like a close request.
    if (quitSignal() != 0)
        requestQuit();
}

void AppImplSdlBasic::paint()
{
    Renderer& renderer = *mApp.renderer();
    renderer.beginFrame();
    mApp.runDraw();
    renderer.endFrame();
}

void AppImplSdlBasic::drawUnpresented()
{
    mApp.renderer()->beginFrame();
    mApp.runDraw();
}

void AppImplSdlBasic::waitForEvents(double dueSeconds)
{
    // Sleep in the event wait (any event ends it early) while the due time is more than a
    // couple of milliseconds away, at most a quarter of a second at a time (a caught quit
    // signal wakes nothing up); sleep the rest precisely.
    const double remaining = dueSeconds - mApp.elapsedSeconds();
    if (remaining > 0.003) {
        const int ms = int(std::floor(std::min(remaining - 0.002, 0.25) * 1000.0));
        SDL_WaitEventTimeout(nullptr, ms);
        return; // the next pass handles what arrived, or waits again
    }
    if (remaining > 0.0 && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
        std::this_thread::sleep_for(std::chrono::duration<double>(remaining));
}

void AppImplSdlBasic::flushTouches()
{
    if (mPendingTouches.empty())
        return;
    std::vector<EventTranslator::TouchReport> reports;
    reports.reserve(mPendingTouches.size());
    for (const SDL_Event& e : mPendingTouches) {
        EventTranslator::TouchReport r;
        r.id = uint32_t(e.tfinger.fingerId) + 1; // finger ids start at 0; id 0 means none
        r.point = Vec2f(std::trunc(e.tfinger.x * float(mWindowWidth)), std::trunc(e.tfinger.y * float(mWindowHeight)));
        r.phase = e.type == SDL_FINGERDOWN ? EventTranslator::TouchReport::Phase::Down
                  : e.type == SDL_FINGERUP ? EventTranslator::TouchReport::Phase::Up
                                           : EventTranslator::TouchReport::Phase::Move;
        r.native = &e.tfinger;
        reports.push_back(r);
    }
    mTranslator.touches(reports);
    mPendingTouches.clear();
}

void AppImplSdlBasic::handleEvent(const SDL_Event& e)
{
    const uint32_t ourId = mWindow ? SDL_GetWindowID(mWindow) : 0;
    auto forUs = [ourId](uint32_t windowId) { return windowId == 0 || windowId == ourId; };

    // A key press waits for its text only while nothing else comes (composition updates of an
    // input method are not news).
    if (e.type != SDL_TEXTINPUT && e.type != SDL_TEXTEDITING)
        mTranslator.deliverHeldKey();
    // Consecutive finger events form one touch message.
    const bool finger = e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP || e.type == SDL_FINGERMOTION;
    if (!finger)
        flushTouches();

    switch (e.type) {
    case SDL_QUIT:
        requestQuit();
        break;
    case SDL_WINDOWEVENT:
        if (!forUs(e.window.windowID))
            break;
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MOVED:
            if (mWindowReady)
                windowMoved({e.window.data1, e.window.data2});
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (mWindowReady) {
                mWindowWidth = e.window.data1;
                mWindowHeight = e.window.data2;
                mApp.deliverResize(ResizeEvent(mWindowWidth, mWindowHeight));
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (mTranslator.mouseCaptured())
                SDL_CaptureMouse(SDL_FALSE);
            mTranslator.focusLost(modifiersFrom(uint16_t(SDL_GetModState())));
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            // A repaint of the picture; before the first frame there is none to show, and an
            // offline run draws each frame once, when its driver says.
            if (mWindowReady && mApp.elapsedFrames() > 0 && !mApp.frameDriver())
                paint();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            requestQuit();
            break;
        default:
            break;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        if (!forUs(e.key.windowID))
            break;
        EventTranslator::KeyReport key;
        key.virtualKey = virtualKeyForSdlKeycode(e.key.keysym.sym, (e.key.keysym.mod & KMOD_NUM) != 0);
        key.physicalKey = uint32_t(e.key.keysym.scancode);
        // SDL's keycode of a key that types a character is that character on the layout in use.
        if ((e.key.keysym.sym & SDLK_SCANCODE_MASK) == 0)
            key.layoutCharacter = uint32_t(e.key.keysym.sym);
        key.mods = modifiersFrom(e.key.keysym.mod);
        if (e.type == SDL_KEYDOWN)
            mTranslator.keyDown(key);
        else
            mTranslator.keyUp(key);
        break;
    }
    case SDL_TEXTINPUT:
        if (forUs(e.text.windowID))
            mTranslator.text(e.text.text);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (!forUs(e.button.windowID))
            break;
        const int32_t button = initiatorForSdlButton(e.button.button);
        if (button == 0)
            break;
        const ModifierState mods = modifiersFrom(uint16_t(SDL_GetModState()));
        const Vec2i pos(e.button.x, e.button.y);
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            SDL_CaptureMouse(SDL_TRUE);
            const uint32_t held = mTranslator.buttonsHeld() | (button == 1 ? LeftDown : button == 2 ? RightDown : MiddleDown);
            mTranslator.mouseDown(button, pos, mods, nativeWord(sdlMaskFromButtons(held)));
        } else {
            SDL_CaptureMouse(SDL_FALSE);
            const uint32_t held = mTranslator.buttonsHeld() & ~uint32_t(button == 1 ? LeftDown : button == 2 ? RightDown : MiddleDown);
            mTranslator.mouseUp(button, pos, mods, nativeWord(sdlMaskFromButtons(held)));
        }
        break;
    }
    case SDL_MOUSEMOTION:
        if (!forUs(e.motion.windowID))
            break;
        mTranslator.mouseMotion({e.motion.x, e.motion.y}, buttonsFromSdlMask(e.motion.state),
                                modifiersFrom(uint16_t(SDL_GetModState())), nativeWord(e.motion.state));
        break;
    case SDL_MOUSEWHEEL: {
        if (!forUs(e.wheel.windowID))
            break;
        float notches = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : float(e.wheel.y);
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        if (notches == 0.0f)
            break; // a horizontal turn
        mTranslator.mouseWheel(notches, {e.wheel.mouseX, e.wheel.mouseY}, modifiersFrom(uint16_t(SDL_GetModState())),
                               nativeWord(sdlMaskFromButtons(mTranslator.buttonsHeld())));
        break;
    }
    case SDL_DROPBEGIN:
        mTranslator.dropBegin();
        break;
    case SDL_DROPFILE:
        if (e.drop.file) {
            mTranslator.dropFile(e.drop.file, mousePosition());
            SDL_free(e.drop.file);
        }
        break;
    case SDL_DROPTEXT:
        SDL_free(e.drop.file);
        break;
    case SDL_DROPCOMPLETE:
        mTranslator.dropComplete(mousePosition());
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
        if (mApp.currentSettings().isTouchEnabled())
            mPendingTouches.push_back(e);
        break;
    default:
        break;
    }
}

} // namespace qv::app
