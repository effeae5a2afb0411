// The real show launched headless: state after setup, the control panel, keys and the timeline.
#include "ShowHarness.h"

#include "audio/Output.h"
#include "params/TweakBar.h"
#include "gl/Gl.h"
#include "gl/TextureFont.h"
#include "presentation/Captions.h"
#include "presentation/Kiss.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using qv::app::DrivenClock;
using qv::app::KeyEvent;
using showtest::HookedShow;

// A constructed app that has not been set up keeps its chosen size and starts from the identity
// rotation. No capture, soundtrack, analyser, font or panel bar exists yet.
TEST(ShowSetup, ConstructionValues)
{
    quelvane::RaveRivadApp app(1366, 768);
    EXPECT_EQ(app.chosenWidth(), 1366);
    EXPECT_EQ(app.chosenHeight(), 768);
    EXPECT_EQ(app.sceneRotation, qv::Quatf(0, 0, 0, 1));
    EXPECT_FALSE(app.capture);
    EXPECT_FALSE(app.soundtrack);
    EXPECT_FALSE(app.analyser);
    EXPECT_FALSE(app.textFont);
    EXPECT_EQ(app.panel.bar(), nullptr);
    EXPECT_TRUE(app.peakGaps.empty());
    EXPECT_TRUE(app.levelHistory.empty());
}

TEST(ShowSetup, CaptionTableAndGlyphSet)
{
    // The caption glyph set must be exactly the font's default characters. Every slot from -1 to
    // CAPTION_COUNT inclusive, both out-of-range ends among them, gives an empty caption.
    EXPECT_EQ(std::strlen(quelvane::CAPTION_GLYPHS), 108u);
    EXPECT_EQ(std::string(quelvane::CAPTION_GLYPHS), qv::gl::TextureFont::defaultChars());
    for (int32_t slot = -1; slot <= quelvane::CAPTION_COUNT; ++slot)
        EXPECT_EQ(quelvane::captionForSlot(slot), "") << slot;
}

TEST(ShowSetup, StateAfterSetupForSeveralModes)
{
    struct Case {
        int32_t width, height;
        float x, y;
    };
    // The scene position is minus half the mode with integer halving, so the odd mode 641 x 481
    // gives -320, -240 rather than -320.5, -240.5.
    for (const Case& c : {Case{1366, 768, -683, -384}, Case{320, 200, -160, -100}, Case{641, 481, -320, -240}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        bool setUp = false;
        auto show = std::make_unique<HookedShow>(c.width, c.height);
        show->afterSetup = [&](HookedShow& s) {
            setUp = true;
            // Setup leaves the all-zero quaternion, unlike the identity the constructor sets.
            EXPECT_EQ(s.sceneRotation, qv::Quatf(0, 0, 0, 0));
            EXPECT_EQ(s.scenePosition, qv::Vec3f(c.x, c.y, 0));
            EXPECT_EQ(s.sceneFeedback, qv::Vec3f(0, 0, 0));
            EXPECT_EQ(s.ballSize, 15.0f);
            EXPECT_FALSE(s.analyserMade);
            EXPECT_EQ(s.examinedCount, 0);
            EXPECT_EQ(s.captureFrames, 0);
            EXPECT_EQ(s.firstPeakGap, -1);
            EXPECT_EQ(s.peakRadius, 6);
            EXPECT_EQ(s.gapCounter, 0);
            EXPECT_EQ(s.tempoEstimate, 0.0f);
            EXPECT_EQ(s.peakThreshold, 0.1f);
            ASSERT_TRUE(s.textFont);
            EXPECT_EQ(s.textFont->font().size(), 146.0f);
            EXPECT_EQ(s.textFont->format().textureWidth, 1024);
            EXPECT_EQ(s.textFont->format().textureHeight, 1024);
            EXPECT_FALSE(s.textFont->format().premultiplied);
            EXPECT_FALSE(s.textFont->format().mipmapping);
            // The font holds one glyph slot for each glyph index its font gives for the caption
            // glyph set.
            EXPECT_EQ(s.textFont->glyphSlots().size(), s.textFont->font().glyphIndices(quelvane::CAPTION_GLYPHS).size());
            ASSERT_TRUE(s.soundtrack);
            EXPECT_TRUE(s.soundtrack->isRunning());
            EXPECT_TRUE(s.soundtrack->isCapturing());
            EXPECT_FALSE(s.soundtrack->repeats());
        };
        // Quitting after the first frame keeps each mode's run to setup and one frame.
        show->afterFrame = [](HookedShow& s, int) { s.requestQuit(); };
        showtest::runShow(std::move(show), std::make_shared<DrivenClock>());
        EXPECT_TRUE(setUp);
    }
}

namespace {

// The show with its cursor requests counted and a settings hook that leaves another frame rate,
// so that setup's own rate is seen.
class CountingShow : public HookedShow {
public:
    CountingShow(int32_t width, int32_t height) : HookedShow(width, height) {}
    int32_t cursorHides = 0;
    int32_t cursorHidesBeforeSetup = -1;

    // The hook records how many hides it caused and then asks for 24 frames per second. A rate of
    // 60 seen after setup therefore comes from setup itself and not from the hook.
    void configureSettings(Settings* settings) override
    {
        HookedShow::configureSettings(settings);
        cursorHidesBeforeSetup = cursorHides;
        settings->setFrameRate(24.0f);
    }

protected:
    // Only negative deltas are counted, each as that many hides. The delta is still passed on so
    // the real counter moves as it would without the count.
    void adjustCursorCounter(int32_t delta) override
    {
        if (delta < 0)
            cursorHides += -delta;
        HookedShow::adjustCursorCounter(delta);
    }
};

} // namespace

TEST(ShowSetup, GlStateFrameRateAndCursor)
{
    bool setUp = false;
    auto show = std::make_unique<CountingShow>(640, 480);
    CountingShow* raw = show.get();
    show->afterSetup = [&](HookedShow& s) {
        setUp = true;
        // The rate is 60 although the settings hook asked for 24.
        EXPECT_EQ(s.frameRate(), 60.0f);
        EXPECT_TRUE(glIsEnabled(GL_LINE_SMOOTH));
        EXPECT_TRUE(glIsEnabled(GL_POLYGON_SMOOTH));
        GLint lineHint = 0, polygonHint = 0;
        glGetIntegerv(GL_LINE_SMOOTH_HINT, &lineHint);
        glGetIntegerv(GL_POLYGON_SMOOTH_HINT, &polygonHint);
        EXPECT_EQ(lineHint, GL_NICEST);
        EXPECT_EQ(polygonHint, GL_NICEST);
        // The current colour is opaque white.
        GLfloat colour[4] = {0, 0, 0, 0};
        glGetFloatv(GL_CURRENT_COLOR, colour);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(colour[i], 1.0f) << i;
        // Two hides from the settings hook, one more at the end of setup.
        EXPECT_EQ(raw->cursorHidesBeforeSetup, 2);
        EXPECT_EQ(raw->cursorHides, 3);
    };
    show->afterFrame = [](HookedShow& s, int) { s.requestQuit(); };
    showtest::runShow(std::move(show), std::make_shared<DrivenClock>());
    EXPECT_TRUE(setUp);
}

namespace {

struct FieldRect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// This reads the value field's four-corner "rect" parameter. The call must report 4 values for the
// named entry.
FieldRect valueRect(qv::params::TwBar* bar, const char* name)
{
    FieldRect r;
    int values[4] = {0, 0, 0, 0};
    EXPECT_EQ(qv::params::TwGetParam(bar, name, "rect", qv::params::TW_PARAM_INT32, 4, values), 4) << name;
    r.x1 = values[0];
    r.y1 = values[1];
    r.x2 = values[2];
    r.y2 = values[3];
    return r;
}

// Drags across the left end of a value field with the tweak-bar library's own input calls.
void dragField(qv::params::ParamPanel& panel, const FieldRect& r)
{
    using namespace qv::params;
    // The drag starts six pixels inside the field's left end at its vertical middle, and the steps
    // below move it 100 pixels right in four 25-pixel steps.
    const int x = r.x1 + 6, y = (r.y1 + r.y2) / 2;
    // The panel is drawn after each input call because the show itself never draws it.
    TwMouseMotion(x, y);
    panel.draw();
    TwMouseButton(TW_MOUSE_PRESSED, TW_MOUSE_LEFT);
    panel.draw();
    for (int step = 1; step <= 4; ++step) {
        TwMouseMotion(x + 25 * step, y);
        panel.draw();
    }
    TwMouseButton(TW_MOUSE_RELEASED, TW_MOUSE_LEFT);
    panel.draw();
    // The last move takes the pointer to the corner, off the field.
    TwMouseMotion(1, 1);
    panel.draw();
}

} // namespace

TEST(ShowSetup, PanelHoldsTheFourEntriesInOrderBoundToTheFields)
{
    auto show = std::make_unique<HookedShow>(1024, 768);
    bool checked = false;
    // The checks run on frame 0 only. The quit request comes before any assertion, so the run
    // still ends if an ASSERT returns early from this lambda.
    show->afterFrame = [&](HookedShow& s, int frame) {
        if (frame != 0)
            return;
        s.requestQuit();
        checked = true;
        using namespace qv::params;
        TwBar* bar = s.panel.bar();
        ASSERT_NE(bar, nullptr);
        // The bar is 800 x 800, its colour starts with a red of 76, and its alpha is 102.
        int size[2] = {0, 0}, color[3] = {0, 0, 0}, alpha = 0;
        EXPECT_EQ(TwGetParam(bar, nullptr, "size", TW_PARAM_INT32, 2, size), 2);
        EXPECT_EQ(size[0], 800);
        EXPECT_EQ(size[1], 800);
        TwGetParam(bar, nullptr, "color", TW_PARAM_INT32, 3, color);
        TwGetParam(bar, nullptr, "alpha", TW_PARAM_INT32, 1, &alpha);
        EXPECT_EQ(color[0], 76);
        EXPECT_EQ(alpha, 102);
        // The bar goes by its title (a definition naming another bar fails).
        EXPECT_EQ(TwDefine("`Democontrols` iconified=false"), 1);
        EXPECT_EQ(TwDefine("`Controls` iconified=false"), 0);

        const char* names[] = {"Scene rotation", "Scene position", "Scene feedback", "ball size"};
        for (const char* name : names) {
            int readOnly = -1;
            EXPECT_EQ(TwGetParam(bar, name, "readonly", TW_PARAM_INT32, 1, &readOnly), 1) << name;
            EXPECT_EQ(readOnly, 0) << name;
        }
        int unused = 0;
        // TwGetParam returns 0 here because no entry has this name.
        EXPECT_EQ(TwGetParam(bar, "Scene zoom", "readonly", TW_PARAM_INT32, 1, &unused), 0);

        // Drawn once (the show itself never draws it), the entries stand in their order.
        s.panel.draw();
        FieldRect rects[4];
        for (int i = 0; i < 4; ++i)
            rects[i] = valueRect(bar, names[i]);
        // Strictly growing tops show the four entries in the order of names.
        for (int i = 1; i < 4; ++i)
            EXPECT_GT(rects[i].y1, rects[i - 1].y1) << names[i];

        // Dragging an entry writes its own field and no other.
        const qv::Quatf rotation = s.sceneRotation;
        const qv::Vec3f position = s.scenePosition;
        const qv::Vec3f feedback = s.sceneFeedback;
        // The ball size is dragged first and compared against all three other fields. Each later
        // drag checks only the field it targets, which grows with a rightward drag.
        dragField(s.panel, rects[3]);
        EXPECT_GT(s.ballSize, 15.0f);
        EXPECT_EQ(s.sceneRotation, rotation);
        EXPECT_EQ(s.scenePosition, position);
        EXPECT_EQ(s.sceneFeedback, feedback);
        dragField(s.panel, rects[1]);
        EXPECT_GT(s.scenePosition.x, position.x);
        EXPECT_EQ(s.scenePosition.y, position.y);
        dragField(s.panel, rects[2]);
        EXPECT_GT(s.sceneFeedback.x, feedback.x);
        dragField(s.panel, rects[0]);
        EXPECT_GT(s.sceneRotation.x, rotation.x);
    };
    showtest::runShow(std::move(show), std::make_shared<DrivenClock>());
    EXPECT_TRUE(checked);
}

TEST(ShowTimeline, QuitOnTheFirstFrameOfSlot35AndThatFrameCompletes)
{
    struct Seen {
        double seconds;
        int32_t slot;
    };
    std::vector<Seen> seen;
    // The show quits on the frame at 350.0 s, so the times after it are never used. The expected
    // slots fit ten seconds per slot at the times checked: 0 at 0 s, 1 at 10 s, 34 at 349.9 s and
    // 35 at 350.0 s.
    const double times[] = {0.0, 10.0, 349.9, 350.0, 351.0, 352.0};
    auto show = std::make_unique<HookedShow>(320, 200);
    auto clock = std::make_shared<DrivenClock>();
    show->beforeFrame = [&](HookedShow& s, int frame) {
        // The clock is driven from the table for the first six frames only, and any later frame
        // forces a quit.
        if (frame < 6)
            clock->set(times[frame]);
        else
            s.requestQuit(); // only reached when the timeline failed to end the show
    };
    show->afterFrame = [&](HookedShow& s, int) { seen.push_back({s.elapsedSeconds(), s.captionSlot()}); };
    showtest::runShow(std::move(show), clock);

    // Exactly four frames are seen, so the quit request on the slot-35 frame still lets that frame
    // finish drawing.
    ASSERT_EQ(seen.size(), 4u) << "the frame at 350.0 s is the last";
    EXPECT_EQ(seen[0].slot, 0);
    EXPECT_EQ(seen[1].slot, 1);
    EXPECT_EQ(seen[2].seconds, 349.9);
    EXPECT_EQ(seen[2].slot, 34);
    EXPECT_EQ(seen[3].seconds, 350.0);
    EXPECT_EQ(seen[3].slot, 35);
}

TEST(ShowKeys, EscapeQuitsAfterTheCurrentFrameOtherKeysDoNothing)
{
    int framesDrawn = 0;
    auto show = std::make_unique<HookedShow>(320, 200);
    show->beforeFrame = [&](HookedShow& s, int frame) {
        if (frame == 1) {
            // None of these keys may quit, so frames 2 and 3 must still be drawn.
            for (int32_t code : {qv::app::key::Space, qv::app::key::Return, qv::app::key::A, qv::app::key::F1,
                                 qv::app::key::Up, qv::app::key::Delete})
                s.onKeyPress(KeyEvent(code, 0, 0, 0));
        } else if (frame == 3) {
            s.onKeyPress(KeyEvent(qv::app::key::Escape, 27, 0, 27));
        } else if (frame > 6) {
            // The show is stopped here only if Escape fails, and 4 frames drawn rules that out.
            s.requestQuit(); // Escape failed
        }
    };
    show->afterFrame = [&](HookedShow&, int) { ++framesDrawn; };
    showtest::runShow(std::move(show), std::make_shared<DrivenClock>());
    EXPECT_EQ(framesDrawn, 4) << "frames 0 to 3: the Escape frame still draws";
}
