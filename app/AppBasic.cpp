// AppBasic: launch with the settings hook, the platform object, and the window operations it forwards.
#include "app/AppBasic.h"

#include "app/AppImplSdlBasic.h"

namespace qv::app {

AppBasic::AppBasic() = default;

AppBasic::~AppBasic()
{
    // Reset here while the settings and the base's renderer still exist, because the platform
    // object's destructor may close the window through its reference to this app.
    mImpl.reset();
}

void AppBasic::launch(const std::string& title, int argc, char* const* argv)
{
    // Null entries become empty strings, so the list keeps one string per argument.
    for (int i = 0; i < argc; ++i)
        mCommandLineArgs.emplace_back(argv[i] ? argv[i] : "");
    // Set before the hook, so configureSettings can still change the title.
    mSettings.setTitle(title);
    configureSettings(&mSettings);
    // No platform object is made, so impl() stays null and the window queries keep answering from
    // the settings.
    if (mSettings.isQuitRequested())
        return;
    mImpl = std::make_unique<AppImplSdlBasic>(*this);
    mImpl->runLoop();
}

void AppBasic::requestQuit()
{
    if (mImpl)
        mImpl->requestQuit();
}

int32_t AppBasic::windowWidth() const
{
    if (mImpl)
        return mImpl->windowWidth();
    // Without a platform object the size comes from the settings: the full-screen size (0 unless
    // set) or the windowed size, 640 by 480 by default.
    return mSettings.isFullScreen() ? mSettings.fullScreenWidth() : mSettings.windowWidth();
}

int32_t AppBasic::windowHeight() const
{
    if (mImpl)
        return mImpl->windowHeight();
    return mSettings.isFullScreen() ? mSettings.fullScreenHeight() : mSettings.windowHeight();
}

void AppBasic::changeWindowWidth(int32_t width)
{
    // Before launch the request goes into the settings that the window is later made from.
    if (mImpl)
        mImpl->changeWindowWidth(width);
    else
        mSettings.setWindowWidth(width);
}

void AppBasic::changeWindowHeight(int32_t height)
{
    if (mImpl)
        mImpl->changeWindowHeight(height);
    else
        mSettings.setWindowHeight(height);
}

void AppBasic::changeWindowSize(int32_t width, int32_t height)
{
    if (mImpl)
        mImpl->changeWindowSize(width, height);
    else
        mSettings.setWindowSize(width, height);
}

float AppBasic::frameRate() const
{
    return mImpl ? mImpl->frameRate() : mSettings.frameRate();
}

void AppBasic::changeFrameRate(float frameRate)
{
    // The platform object ignores rates that are not positive and finite. The settings store any
    // value, and the loop rejects a bad one with invalid_argument when it starts.
    if (mImpl)
        mImpl->changeFrameRate(frameRate);
    else
        mSettings.setFrameRate(frameRate);
}

bool AppBasic::fullScreenActive() const
{
    return mImpl ? mImpl->fullScreen() : mSettings.isFullScreen();
}

void AppBasic::changeFullScreen(bool fullScreen)
{
    // The platform object only toggles, so the early return keeps a call with the current mode
    // from switching away from it.
    if (fullScreen == fullScreenActive())
        return;
    if (mImpl)
        mImpl->toggleFullScreen();
    else
        mSettings.setFullScreen(fullScreen);
}

std::string AppBasic::executableFolder() const { return platform::executableFolder(); }

void AppBasic::adjustCursorCounter(int32_t delta) { platform::adjustCursorCounter(delta); }

void AppBasic::dispatchTouchesBegan(const TouchEvent& e)
{
    if (!mTouchesBegan.call(e))
        onTouchesBegan(e);
}

void AppBasic::dispatchTouchesMoved(const TouchEvent& e)
{
    if (!mTouchesMoved.call(e))
        onTouchesMoved(e);
}

void AppBasic::dispatchTouchesEnded(const TouchEvent& e)
{
    if (!mTouchesEnded.call(e))
        onTouchesEnded(e);
}

} // namespace qv::app
