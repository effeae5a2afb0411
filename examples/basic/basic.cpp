// basic: the smallest whole program: an AppBasic with setup, update and draw, a window of its own size and title, and handlers that draw the input they receive.
#include "app/AppBasic.h"
#include "app/RendererGl.h"
#include "gl/Gl.h"
#include "gl/TextureFont.h"
#include "record/RunOrRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

using namespace qv;

class BasicApp : public app::AppBasic {
public:
    // 1. Before any window exists: the window's size, title and frame rate.
    void configureSettings(Settings* settings) override
    {
        settings->setWindowSize(640, 480);
        settings->setTitle("Quelvane basic");
        settings->setFrameRate(60.0f);
    }

    // 2. Once, with the window and its GL context ready: make GL things here, not earlier.
    void setup() override
    {
        mFont = gl::TextureFont::create(Font("DejaVu Sans", 20.0f));
        // Callbacks see an event before the handlers below; returning true would keep it from them.
        registerKeyPress([this](app::KeyEvent) { ++mKeyCount; return false; });
    }

    // 3. Every frame, before draw: move the state on with the clock (seconds since launch).
    void update() override { mAngle = float(elapsedSeconds()) * 2.0f; }

    // 4. Every frame, after update: the default projection puts (x, y) on window pixel (x, y).
    void draw() override
    {
        glClearColor(0.08f, 0.08f, 0.12f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        const Vec2f centre(windowWidth() / 2.0f, windowHeight() / 2.0f);
        glColor4f(1.0f, 0.55f, 0.1f, 1.0f); // an orange dot turns about the centre with time
        gl::fillCircle(centre + Vec2f(std::cos(mAngle), std::sin(mAngle)) * 100.0f, 12.0f);
        glColor4f(0.2f, 0.8f, 1.0f, 1.0f); // a blue disc at the mouse, its size set by the wheel
        gl::fillCircle(Vec2f(float(mMouse.x), float(mMouse.y)), std::max(4.0f, 16.0f + 4.0f * mWheel));
        glColor4f(0.5f, 1.0f, 0.5f, 1.0f); // a green frame along the edges of the size last received
        const float w = float(mSize.x), h = float(mSize.y);
        glRectf(0.0f, 0.0f, w, 3.0f);
        glRectf(0.0f, h - 3.0f, w, h);
        glRectf(0.0f, 0.0f, 3.0f, h);
        glRectf(w - 3.0f, 0.0f, w, h);

        gl::enableBlending(); // the glyphs are alpha: blend them over the picture
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        char clock[64]; // during the first draw, elapsedFrames() is 1: the updates done so far
        std::snprintf(clock, sizeof(clock), "frame %u   %.2f s", elapsedFrames(), elapsedSeconds());
        const std::string lines[] = {clock, mKeyText + "   (" + std::to_string(mKeyCount) + " keys)", mMouseText,
                                     "wheel " + std::to_string(int(mWheel)),
                                     "window " + std::to_string(mSize.x) + " x " + std::to_string(mSize.y)};
        float y = 32.0f;
        for (const std::string& line : lines) {
            mFont->drawText(line, Vec2f(16.0f, y));
            y += 28.0f;
        }
        gl::disableBlending();
    }

    // Input arrives between frames, on the same thread as update and draw.
    void onKeyPress(app::KeyEvent event) override
    {
        if (event.code() == app::key::Escape)
            requestQuit(); // the loop ends after this frame
        const char c = event.character();
        mKeyText = "key " + std::to_string(event.code()) + (c ? std::string(" '") + c + "'" : std::string(" -"));
    }
    void onMouseMove(app::MouseEvent event) override { mMouse = event.pos(); }
    void onMouseDrag(app::MouseEvent event) override { mMouse = event.pos(); }
    void onMousePress(app::MouseEvent event) override
    {
        mMouse = event.pos();
        mMouseText = "button " + std::to_string(event.initiator()) + " at " + std::to_string(event.x()) + ", " +
                     std::to_string(event.y());
    }
    void onMouseWheel(app::MouseEvent event) override { mWheel += event.wheelIncrement(); }
    // Comes once before the first frame and whenever the window changes size.
    void onWindowResized(app::ResizeEvent event) override { mSize = event.size(); }

private:
    gl::TextureFontRef mFont;
    float mAngle = 0.0f, mWheel = 0.0f;
    Vec2i mMouse{-100, -100}, mSize; // the mouse stays off the picture until it moves
    int mKeyCount = 0;
    std::string mKeyText = "key -", mMouseText = "no button yet";
};

int main(int argc, char** argv)
{
    // Runs the app in its window until it quits; launchApp owns it from here and destroys it at
    // the end. With --record FILE [--seconds S] it is recorded into a video file instead.
    return record::runOrRecord(std::make_unique<BasicApp>(), std::make_shared<app::RendererGl>(), "basic", argc, argv);
}
