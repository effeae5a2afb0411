// End-to-end on a real X server (Xvfb): window title, class and icon, full-screen toggle, and a real Escape key from xdotool.
#include "app/AppBasic.h"
#include "app/RendererGl.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "tests/support/XSession.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

using namespace qv;
using namespace qv::app;

// X11 id of an SDL window; 0 when it is not an X11 window (x11_window_id.cpp, kept apart from the X11 headers' macros).
unsigned long x11WindowId(SDL_Window* window);

namespace {

// Output of a shell command.
std::string capture(const std::string& command) { return qv::test::shell(command).output; }

std::string uniqueTitle(const char* what)
{
    return std::string("Quelvane ") + what + " " + std::to_string(getpid());
}

// The X11 id of an SDL window, as a decimal string.
std::string x11Id(SDL_Window* window)
{
    return std::to_string(x11WindowId(window));
}

// WM_CLASS and WM_NAME of the app's window as xprop reports them (asked again for up to two
// seconds while the server does not report the class yet).
std::string windowProperties(App& app)
{
    const std::string command = "xprop -id " + x11Id(app.renderer()->nativeWindow()) + " WM_CLASS WM_NAME 2>&1";
    std::string out;
    for (int attempt = 0; attempt < 20; ++attempt) {
        out = capture(command);
        if (out.find("WM_CLASS(STRING)") != std::string::npos)
            break;
        SDL_Delay(100);
    }
    return out;
}

// Appends a little-endian value of `bytes` bytes.
void putLe(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

// A BMP file of the pixels (0xAARRGGBB, rows top first): 32 bits with an alpha mask
// (BITMAPV4HEADER), or 24 bits without alpha (BITMAPINFOHEADER, rows padded to four bytes).
std::string bmpFile(int width, int height, const std::vector<uint32_t>& argb, bool withAlpha)
{
    const uint32_t headerSize = withAlpha ? 108 : 40;
    const uint32_t rowBytes = withAlpha ? uint32_t(width) * 4 : (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t offset = 14 + headerSize, imageSize = rowBytes * uint32_t(height);
    std::string out = "BM";
    putLe(out, offset + imageSize, 4);
    putLe(out, 0, 4);
    putLe(out, offset, 4);
    putLe(out, headerSize, 4);
    putLe(out, uint32_t(width), 4);
    putLe(out, uint32_t(height), 4); // positive: rows bottom first
    putLe(out, 1, 2);
    putLe(out, withAlpha ? 32 : 24, 2);
    putLe(out, withAlpha ? 3 : 0, 4); // BI_BITFIELDS or BI_RGB
    putLe(out, imageSize, 4);
    putLe(out, 2835, 4);
    putLe(out, 2835, 4);
    putLe(out, 0, 4);
    putLe(out, 0, 4);
    if (withAlpha) {
        for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
            putLe(out, mask, 4);
        putLe(out, 0x73524742, 4); // 'sRGB'
        out.append(36 + 12, '\0'); // end points and gamma, unused for sRGB
    }
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            putLe(row, argb[std::size_t(y * width + x)], withAlpha ? 4 : 3);
        row.resize(rowBytes, '\0');
        out += row;
    }
    return out;
}

class X11App : public AppBasic {
public:
    std::function<void(Settings*)> onSettings;
    std::function<void(X11App&)> onSetup, onUpdate;
    std::vector<int32_t>* keys = nullptr; // outlives the app

    void configureSettings(Settings* s) override
    {
        s->setWindowSize(400, 300);
        if (onSettings)
            onSettings(s);
    }
    void setup() override
    {
        if (onSetup)
            onSetup(*this);
    }
    void update() override
    {
        if (onUpdate)
            onUpdate(*this);
    }
    void draw() override { glClear(GL_COLOR_BUFFER_BIT); }
    void onKeyPress(KeyEvent e) override
    {
        if (keys)
            keys->push_back(e.code());
        if (e.code() == key::Escape)
            requestQuit();
    }
};

} // namespace

TEST(X11, TitleClassesAndFullScreenToggle)
{
    const std::string title = uniqueTitle("class test");
    std::string windowed, fullScreen, afterToggleSize;
    bool textureShared = false, stateCarried = false, sizeFollowed = false, resized = false;
    int x = -1, y = -1;
    std::vector<std::string> resizes;
    GLuint texture = 0;

    auto app = std::make_unique<X11App>();
    app->onSettings = [](AppBasic::Settings* s) { s->setFullScreenSize(1920, 1080); };
    app->onSetup = [&](X11App&) {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        const unsigned char red[4] = {255, 0, 0, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, red);
        glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    };
    app->registerResize([&](ResizeEvent e) {
        resizes.push_back(std::to_string(e.width()) + "x" + std::to_string(e.height()));
        return false;
    });
    app->onUpdate = [&](X11App& a) {
        if (a.elapsedFrames() == 1) {
            SDL_GetWindowPosition(a.renderer()->nativeWindow(), &x, &y);
        } else if (a.elapsedFrames() == 2) {
            windowed = windowProperties(a);
            a.changeFullScreen(true);
            EXPECT_TRUE(a.fullScreenActive());
        } else if (a.elapsedFrames() == 4) {
            fullScreen = windowProperties(a);
            textureShared = glIsTexture(texture) == GL_TRUE;
            GLfloat clear[4] = {};
            glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
            stateCarried = clear[0] == 0.25f && clear[2] == 0.75f;
            sizeFollowed = a.windowWidth() == 1920 && a.windowHeight() == 1080;
            a.changeFullScreen(false);
        } else if (a.elapsedFrames() == 6) {
            sizeFollowed = sizeFollowed && a.windowWidth() == 400 && a.windowHeight() == 300;
            a.changeWindowSize(500, 420);
        } else if (a.elapsedFrames() > 6) {
            // The size changes when the window system reports it.
            resized = a.windowWidth() == 500 && a.windowHeight() == 420;
            if (resized || a.elapsedFrames() > 300)
                a.requestQuit();
        }
    };
    launchApp(std::move(app), std::make_shared<RendererGl>(0), title);

    EXPECT_NE(windowed.find("WM_CLASS(STRING) = \"QuelvaneWinClass\""), std::string::npos) << windowed;
    EXPECT_NE(windowed.find("WM_NAME(STRING) = \"" + title + "\""), std::string::npos) << windowed;
    EXPECT_NE(fullScreen.find("WM_CLASS(STRING) = \"QuelvaneWinFSClass\""), std::string::npos) << fullScreen;
    EXPECT_NE(fullScreen.find("WM_NAME(STRING) = \"" + title + "\""), std::string::npos) << fullScreen;
    EXPECT_TRUE(textureShared) << "objects of the old context live on in the new one";
    EXPECT_TRUE(stateCarried) << "the new context takes over the old one's state";
    EXPECT_TRUE(sizeFollowed);
    EXPECT_TRUE(resized);
    EXPECT_EQ(x, (1920 - 400) / 2) << "centred on the 1920 x 1080 screen";
    EXPECT_EQ(y, (1080 - 300) / 2);
    ASSERT_FALSE(resizes.empty());
    EXPECT_EQ(resizes.front(), "400x300");
    EXPECT_EQ(resizes.back(), "500x420");
}

TEST(X11, FullScreenFromTheStartHasTheFullScreenClass)
{
    const std::string title = uniqueTitle("full screen");
    std::string cls;
    auto app = std::make_unique<X11App>();
    app->onSettings = [](AppBasic::Settings* s) {
        s->setFullScreenSize(1920, 1080);
        s->setFullScreen();
    };
    app->onUpdate = [&](X11App& a) {
        if (a.elapsedFrames() == 1) {
            cls = windowProperties(a);
            a.requestQuit();
        }
    };
    launchApp(std::move(app), std::make_shared<RendererGl>(0), title);
    EXPECT_NE(cls.find("WM_CLASS(STRING) = \"QuelvaneWinFSClass\""), std::string::npos) << cls;
}

// Xvfb offers only its screen's mode and runs no window manager: a full-screen window asked
// for at another mode must still cover the screen, at the size the app reports.
TEST(X11, FullScreenAtAModeTheServerLacksCoversTheScreen)
{
    const std::string title = uniqueTitle("mode");
    std::string geometry;
    int32_t width = 0, height = 0;
    auto app = std::make_unique<X11App>();
    app->onSettings = [](AppBasic::Settings* s) {
        s->setFullScreenSize(640, 480);
        s->setFullScreen();
    };
    app->onUpdate = [&](X11App& a) {
        if (a.elapsedFrames() == 1) {
            geometry = capture("timeout 10 xwininfo -id " + x11Id(a.renderer()->nativeWindow()) + " 2>&1");
            width = a.windowWidth();
            height = a.windowHeight();
            a.requestQuit();
        }
    };
    launchApp(std::move(app), std::make_shared<RendererGl>(0), title);
    const std::string screen = capture("xdpyinfo | sed -n 's/.*dimensions: *\\([0-9]*\\)x\\([0-9]*\\).*/\\1 \\2/p'");
    int sw = 0, sh = 0;
    ASSERT_EQ(std::sscanf(screen.c_str(), "%d %d", &sw, &sh), 2) << screen;
    EXPECT_EQ(width, sw);
    EXPECT_EQ(height, sh);
    EXPECT_NE(geometry.find("Width: " + std::to_string(sw) + "\n"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Height: " + std::to_string(sh) + "\n"), std::string::npos) << geometry;
}

TEST(X11, EscapeAndKeypadFromXdotoolReachOnKeyPress)
{
    const std::string title = uniqueTitle("escape");
    std::vector<int32_t> keys;
    bool timedOut = false;
    auto app = std::make_unique<X11App>();
    app->keys = &keys;
    app->onUpdate = [&](X11App& a) {
        if (a.elapsedFrames() == 3) {
            const std::string cmd =
                "timeout 10 xdotool windowfocus " + x11Id(a.renderer()->nativeWindow()) + " key KP_Up Escape";
            EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        }
        if (a.elapsedSeconds() > 20.0) {
            timedOut = true;
            a.requestQuit();
        }
    };
    launchApp(std::move(app), std::make_shared<RendererGl>(0), title);
    EXPECT_FALSE(timedOut) << "Escape never arrived";
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.back(), key::Escape);
    // The server starts with num lock off: the keypad's 8 is its up arrow.
    EXPECT_NE(std::find(keys.begin(), keys.end(), key::Up), keys.end());
    EXPECT_EQ(std::find(keys.begin(), keys.end(), key::Kp0 + 8), keys.end());
}

// Keys pressed by their place on the keyboard (X key codes) on the server's German and French
// layouts: the key codes come from the key table, the characters are the layout's own.
TEST(X11, CharactersFollowTheServersKeyboardLayout)
{
    struct Case {
        const char* layout;
        const char* keys; // xdotool key arguments: X key codes, with modifiers
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // The key left of X, shift with 7, the key right of L, control with the key left of X.
        {"de", "52 shift+16 47 ctrl+52", {"121 y", "55 /", "0 \xf6", "121 y"}},
        // The 1 key, shift with it, the 2 key, control with the 1 key (SDL gives the digit keys
        // their digits' key codes on every layout).
        {"fr", "10 shift+10 11 ctrl+10", {"49 &", "49 1", "50 \xe9", "49 &"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        ASSERT_EQ(qv::test::shell(std::string("setxkbmap ") + c.layout).status, 0);
        std::vector<std::string> seen;
        bool timedOut = false;
        auto app = std::make_unique<X11App>();
        app->registerKeyPress([&seen](KeyEvent e) {
            if (e.code() != key::Escape && e.code() != key::LCtrl && e.code() != key::LShift)
                seen.push_back(std::to_string(e.code()) + " " + std::string(1, e.character()));
            return false;
        });
        app->onUpdate = [&](X11App& a) {
            if (a.elapsedFrames() == 3) {
                const std::string cmd = "timeout 10 xdotool windowfocus " + x11Id(a.renderer()->nativeWindow()) +
                                        " key " + c.keys + " Escape";
                EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
            }
            if (a.elapsedSeconds() > 20.0) {
                timedOut = true;
                a.requestQuit();
            }
        };
        launchApp(std::move(app), std::make_shared<RendererGl>(0), uniqueTitle("layout"));
        qv::test::shell("setxkbmap us");
        EXPECT_FALSE(timedOut) << "Escape never arrived";
        EXPECT_EQ(seen, c.expected);
    }
}

// The icon in the settings reaches every window the app makes, the full-screen one as well;
// pixels without alpha come out opaque. Without an icon the window has none.
TEST(X11, SettingsIconReachesEveryWindow)
{
    const std::vector<uint32_t> pixels = {0xFFFF0000, 0x8000FF00, 0x00000000,  // top row
                                          0xFF0000FF, 0xFFFFFFFF, 0x40102030}; // bottom row
    struct Case {
        const char* name;
        bool withIcon, withAlpha;
    };
    for (const Case& c : {Case{"32-bit", true, true}, Case{"24-bit", true, false}, Case{"none", false, false}}) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> expected;
        if (c.withIcon) {
            expected = {3, 2};
            for (uint32_t p : pixels)
                expected.push_back(c.withAlpha ? p : (p | 0xFF000000u));
        }
        const std::string bytes = bmpFile(3, 2, pixels, c.withAlpha);
        std::vector<uint32_t> windowed, fullScreen;
        auto app = std::make_unique<X11App>();
        app->onSettings = [&](AppBasic::Settings* s) {
            s->setFullScreenSize(1920, 1080);
            if (c.withIcon)
                s->setWindowIcon(makeBufferDataSource(makeBuffer(bytes.data(), uint32_t(bytes.size()))));
        };
        app->onUpdate = [&](X11App& a) {
            if (a.elapsedFrames() == 1) {
                windowed = qv::test::windowIcon(x11Id(a.renderer()->nativeWindow()));
                a.changeFullScreen(true);
            } else if (a.elapsedFrames() == 3) {
                fullScreen = qv::test::windowIcon(x11Id(a.renderer()->nativeWindow()));
                a.requestQuit();
            }
        };
        launchApp(std::move(app), std::make_shared<RendererGl>(0), uniqueTitle("icon"));
        EXPECT_EQ(windowed, expected);
        EXPECT_EQ(fullScreen, expected);
    }
}
