// The tweak-bar library: initialisation, definitions, variables, input semantics and drawing on a real GL context.
#include "params/TweakBar.h"

#include "core/Exception.h"
#include "params/ParamPanel.h"
#include "tests/support/TweakBarProbe.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace qv::params;

namespace {

// An initialised library with one bar "Demo bar" at (10, 20), 100 × 50.
class TweakBarTest : public ::testing::Test {
protected:
    // Each test starts from a freshly initialised library (TwInit must return 1), and TearDown
    // terminates it, so no bar carries over. Demo bar then covers x 10 to 109 and y 20 to 69.
    void SetUp() override
    {
        ASSERT_EQ(TwInit(TW_OPENGL, nullptr), 1);
        bar = TwNewBar("Demo bar");
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(TwDefine("`Demo bar` position='10 20' size='100 50'"), 1);
        // Parks the pointer far outside, so no earlier position counts as over the bar.
        TwMouseMotion(-100, -100);
    }
    void TearDown() override { TwTerminate(); }

    std::vector<int> ints(const char* var, const char* param, unsigned count)
    {
        // Prefilled with -999 so unwritten entries stand out. The vector is then cut to the count
        // TwGetParam returned, and a result of 0 or below gives an empty vector.
        std::vector<int> v(count, -999);
        const int n = TwGetParam(bar, var, param, TW_PARAM_INT32, count, v.data());
        v.resize(std::size_t(std::max(n, 0)));
        return v;
    }

    // Set by SetUp; tests that delete the bar set it back to null.
    TwBar* bar = nullptr;
};

} // namespace

TEST(TweakBarLibrary, InitialisesOnceForOpenGlOnly)
{
    // Before initialisation, no bar can be made.
    EXPECT_EQ(TwNewBar("early"), nullptr);
    // Only the OpenGL API is accepted; the value 2 is refused.
    EXPECT_EQ(TwInit(TwGraphAPI(2), nullptr), 0);
    EXPECT_EQ(TwInit(TW_OPENGL, nullptr), 1);
    // A second initialisation returns 0 and leaves an error message.
    EXPECT_EQ(TwInit(TW_OPENGL, nullptr), 0);
    EXPECT_STRNE(TwGetLastError(), "");
    TwBar* bar = TwNewBar("bar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(TwNewBar("bar"), nullptr) << "names are unique";
    // Terminate succeeds once; a second call has nothing to end.
    EXPECT_EQ(TwTerminate(), 1);
    EXPECT_EQ(TwTerminate(), 0);
    // Terminating removed the bar, so the library no longer knows the old pointer.
    EXPECT_EQ(TwDeleteBar(bar), 0) << "terminate deleted the bar";
}

TEST_F(TweakBarTest, APanelThrowsWhenTheLibraryCannotBeInitialised)
{
    // The library is already initialised here, so the panel's own initialisation fails.
    EXPECT_THROW(ParamPanel("Refused", qv::Vec2i(10, 10), qv::ColorA(1, 1, 1, 1)), qv::Exception);
    // The panel that failed left no bar behind, so a definition naming it fails.
    EXPECT_EQ(TwDefine("Refused alpha=1"), 0) << "no bar was made";
}

// Each row applies one definition and then reads size, colour and alpha back, so a row shows both
// the result and which values took effect.
TEST_F(TweakBarTest, DefinitionsSetSizeColourAndAlpha)
{
    struct Case {
        const char* def;
        int result;
        std::vector<int> size, color, alpha;
    };
    // A failing definition can still apply the items before its error. The third row sets size 300
    // 200 (double quotes work too), stops at bogus=1 and leaves alpha at 102. Negative or 256
    // colours, a size with one number, a missing value, an unclosed quote, a missing '=', an
    // unknown bar and an unclosed backquote all return 0 and change nothing.
    const Case cases[] = {
        {"`Demo bar` size='800 800' color='76 76 76' alpha=102", 1, {800, 800}, {76, 76, 76}, {102}},
        {"`Demo bar` color='-76 -76 -76' alpha=-102", 0, {800, 800}, {76, 76, 76}, {102}},
        {"`Demo bar`   size=\"300 200\" bogus=1 alpha=9", 0, {300, 200}, {76, 76, 76}, {102}},
        {"`Demo bar` color='255 0 1' alpha=255", 1, {300, 200}, {255, 0, 1}, {255}},
        {"`Demo bar` color='256 0 0'", 0, {300, 200}, {255, 0, 1}, {255}},
        {"`Demo bar` size='1'", 0, {300, 200}, {255, 0, 1}, {255}},
        {"`Demo bar` size=", 0, {300, 200}, {255, 0, 1}, {255}},
        {"`Demo bar` alpha='12", 0, {300, 200}, {255, 0, 1}, {255}},
        {"`Demo bar` alpha 12", 0, {300, 200}, {255, 0, 1}, {255}},
        {"`No such bar` alpha=12", 0, {300, 200}, {255, 0, 1}, {255}},
        {"`Demo bar", 0, {300, 200}, {255, 0, 1}, {255}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TwDefine(c.def), c.result) << c.def;
        EXPECT_EQ(ints(nullptr, "size", 2), c.size) << c.def;
        EXPECT_EQ(ints(nullptr, "color", 3), c.color) << c.def;
        EXPECT_EQ(ints(nullptr, "alpha", 1), c.alpha) << c.def;
    }
    // label, position, iconified and visible are accepted in one definition; the booleans read
    // back as 1 and 0.
    EXPECT_EQ(TwDefine("`Demo bar` label='A label' position='5 6' iconified=true visible=false"), 1);
    char label[32];
    // The buffer size is passed in, and the label comes back as a C string.
    EXPECT_EQ(TwGetParam(bar, nullptr, "label", TW_PARAM_CSTRING, sizeof label, label), 1);
    EXPECT_STREQ(label, "A label");
    EXPECT_EQ(ints(nullptr, "position", 2), (std::vector<int>{5, 6}));
    EXPECT_EQ(ints(nullptr, "iconified", 1), std::vector<int>{1});
    EXPECT_EQ(ints(nullptr, "visible", 1), std::vector<int>{0});
    EXPECT_EQ(TwGetBarByName("Demo bar"), bar);
    // Lookup needs the exact name; a prefix or a null name finds nothing.
    EXPECT_EQ(TwGetBarByName("Demo"), nullptr);
    EXPECT_EQ(TwGetBarByName(nullptr), nullptr);
}

TEST_F(TweakBarTest, VariablesOfTheThreeTypesAndTheirParameters)
{
    float speed = 1.0f;
    float direction[3] = {0, 0, 1};
    float rotation[4] = {0, 0, 0, 1};
    double unsupported = 0.0;
    // The definition string sets the float's limits, step, precision and label.
    EXPECT_EQ(TwAddVarRW(bar, "speed", TW_TYPE_FLOAT, &speed, " min=0 max=10 step=0.5 precision=2 label='Speed'"), 1);
    EXPECT_EQ(TwAddVarRW(bar, "direction", TW_TYPE_DIR3F, direction, ""), 1);
    EXPECT_EQ(TwAddVarRO(bar, "rotation", TW_TYPE_QUAT4F, rotation, nullptr), 1);
    // Each of these returns 0: a name already in the bar, type 13, a null pointer, a non-numeric
    // min, limits on a direction, and a null bar.
    EXPECT_EQ(TwAddVarRW(bar, "speed", TW_TYPE_FLOAT, &speed, ""), 0) << "duplicate name";
    EXPECT_EQ(TwAddVarRW(bar, "double", TwType(13), &unsupported, ""), 0);
    EXPECT_EQ(TwAddVarRW(bar, "missing", TW_TYPE_FLOAT, nullptr, ""), 0);
    EXPECT_EQ(TwAddVarRW(bar, "bad", TW_TYPE_FLOAT, &speed, "min=low"), 0);
    EXPECT_EQ(TwAddVarRW(bar, "bad2", TW_TYPE_DIR3F, direction, "max=3"), 0) << "limits are for floats";
    EXPECT_EQ(TwAddVarRW(nullptr, "orphan", TW_TYPE_FLOAT, &speed, ""), 0);

    float value = 0.0f;
    EXPECT_EQ(TwGetParam(bar, "speed", "max", TW_PARAM_FLOAT, 1, &value), 1);
    EXPECT_EQ(value, 10.0f);
    EXPECT_EQ(TwGetParam(bar, "speed", "step", TW_PARAM_FLOAT, 1, &value), 1);
    EXPECT_EQ(value, 0.5f);
    EXPECT_EQ(ints("speed", "precision", 1), std::vector<int>{2});
    // A variable added with TwAddVarRO reads back readonly 1.
    EXPECT_EQ(ints("rotation", "readonly", 1), std::vector<int>{1});
    EXPECT_EQ(ints("direction", "readonly", 1), std::vector<int>{0});
    EXPECT_TRUE(ints("bad", "readonly", 1).empty()) << "a variable with a bad definition is not added";
    // A variable is addressed as `bar`/name in definitions; naming one that does not exist fails.
    EXPECT_EQ(TwDefine("`Demo bar`/direction readonly=true"), 1);
    EXPECT_EQ(ints("direction", "readonly", 1), std::vector<int>{1});
    EXPECT_EQ(TwDefine("`Demo bar`/nothing readonly=true"), 0);
}

// Until the bar is drawn it has no area. Even at (50, 40), inside its 10..109 × 20..69 rectangle,
// every mouse and key call returns 0 and the bound value stays 1.
TEST_F(TweakBarTest, ABarNeverDrawnHasNoAreaAndUsesNoEvent)
{
    float value = 1.0f;
    ASSERT_EQ(TwAddVarRW(bar, "value", TW_TYPE_FLOAT, &value, ""), 1);
    struct Step {
        const char* what;
        int (*call)(int, int);
        int a, b;
    };
    const Step steps[] = {
        {"move over", [](int x, int y) { return TwMouseMotion(x, y); }, 50, 40},
        {"press over", [](int, int) { return TwMouseButton(TW_MOUSE_PRESSED, TW_MOUSE_LEFT); }, 0, 0},
        {"drag over", [](int x, int y) { return TwMouseMotion(x, y); }, 60, 45},
        {"wheel over", [](int pos, int) { return TwMouseWheel(pos); }, 1, 0},
        {"release over", [](int, int) { return TwMouseButton(TW_MOUSE_RELEASED, TW_MOUSE_LEFT); }, 0, 0},
        {"right press over", [](int, int) { return TwMouseButton(TW_MOUSE_PRESSED, TW_MOUSE_RIGHT); }, 0, 0},
        {"right release over", [](int, int) { return TwMouseButton(TW_MOUSE_RELEASED, TW_MOUSE_RIGHT); }, 0, 0},
    };
    const int motionsBefore = TwGetEventRecord().mouseMotionCalls;
    for (const Step& s : steps)
        EXPECT_EQ(s.call(s.a, s.b), 0) << s.what;
    for (int key : {27, int('a'), int('\r'), int(TW_KEY_UP), -23})
        EXPECT_EQ(TwKeyPressed(key, TW_KMOD_NONE), 0) << key;
    EXPECT_EQ(TwKeyPressed(27, TW_KMOD_SHIFT | TW_KMOD_CTRL), 0);
    // The window size is still taken, returning 1.
    EXPECT_EQ(TwWindowSize(640, 480), 1);
    EXPECT_EQ(value, 1.0f);
    const TwEventRecord& r = TwGetEventRecord();
    // Two of the steps are motions, so the record counts two more motion calls even though none
    // was used.
    EXPECT_EQ(r.mouseMotionCalls, motionsBefore + 2) << "every event still reaches the library";
    EXPECT_EQ(r.lastKey, 27);
    // Shift and ctrl combine to 0x0003 | 0x00C0 = 0x00C3.
    EXPECT_EQ(r.lastModifiers, 0x00C3);
    EXPECT_EQ(r.windowWidth, 640);
}

namespace {

// The library drawing into a 640 × 480 window on SDL's offscreen driver.
class TweakBarDrawTest : public TweakBarTest {
protected:
    // The GL context is created, which makes it current, before the base SetUp initialises the
    // library. The bar is then redefined as an opaque red 400 × 300 for the drawing tests.
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("tweak bar", 0, 0, 640, 480, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        context = SDL_GL_CreateContext(window);
        ASSERT_NE(context, nullptr) << SDL_GetError();
        TweakBarTest::SetUp();
        ASSERT_EQ(TwDefine("`Demo bar` position='20 20' size='400 300' color='200 30 30' alpha=255"), 1);
        // Drawing needs a window size, as NeedsTheWindowSize shows.
        TwWindowSize(640, 480);
    }
    void TearDown() override
    {
        TweakBarTest::TearDown(); // releases the GL objects while the context is current
        // The context and window are destroyed only after the library has been terminated.
        SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        SDL_Quit();
    }

    void frame()
    {
        // Clears to black, so pixels outside the bar read as zero.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ASSERT_EQ(TwDraw(), 1);
    }

    // Centre of a variable's value field as last drawn.
    void fieldCentre(const char* var, int& x, int& y)
    {
        // The rect is as last drawn, so a frame must come before this call.
        const std::vector<int> r = ints(var, "rect", 4);
        ASSERT_EQ(r.size(), 4u);
        ASSERT_GT(r[2], r[0]);
        x = (r[0] + r[2]) / 2;
        y = (r[1] + r[3]) / 2;
    }

    // Presses on (x, y), drags by dx, releases, drawing a frame after each step.
    void drag(int x, int y, int dx)
    {
        // A frame follows each event so the drawn bar sees it before the next one; the bar must
        // use both the press and the release.
        TwMouseMotion(x, y);
        frame();
        EXPECT_EQ(TwMouseButton(TW_MOUSE_PRESSED, TW_MOUSE_LEFT), 1);
        frame();
        TwMouseMotion(x + dx, y);
        frame();
        EXPECT_EQ(TwMouseButton(TW_MOUSE_RELEASED, TW_MOUSE_LEFT), 1);
        frame();
    }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
};

} // namespace

TEST_F(TweakBarDrawTest, OnceDrawnMouseIsUsedOverTheBarOrWhileADragBegunThereGoesOn)
{
    // Goes back to the 10, 20, 100 × 50 layout and draws once, so the bar has an area.
    ASSERT_EQ(TwDefine("`Demo bar` position='10 20' size='100 50'"), 1);
    frame();
    TwMouseMotion(-100, -100);
    struct Step {
        const char* what;
        int (*call)(int, int);
        int a, b;
        int used;
    };
    auto motion = [](int x, int y) { return TwMouseMotion(x, y); };
    auto press = [](int, int) { return TwMouseButton(TW_MOUSE_PRESSED, TW_MOUSE_LEFT); };
    auto release = [](int, int) { return TwMouseButton(TW_MOUSE_RELEASED, TW_MOUSE_LEFT); };
    auto wheel = [](int pos, int) { return TwMouseWheel(pos); };
    // A press outside does not stop a later move over the bar from being used. A press over the
    // bar makes every event until the release used, even at (300, 300), and the release itself is
    // used. The area ends at x 109 and y 69: (110, 40) is outside and (109, 69) is inside.
    const Step steps[] = {
        {"move outside", motion, 5, 5, 0},
        {"press outside", press, 0, 0, 0},
        {"move in while held elsewhere", motion, 50, 40, 1},
        {"release over", release, 0, 0, 1},
        {"wheel over", wheel, 1, 0, 1},
        {"press over", press, 0, 0, 1},
        {"drag out", motion, 300, 300, 1},
        {"wheel while held", wheel, 2, 0, 1},
        {"release outside", release, 0, 0, 1},
        {"move outside again", motion, 300, 300, 0},
        {"wheel outside", wheel, 3, 0, 0},
        {"right edge is outside", motion, 110, 40, 0},
        {"last pixel inside", motion, 109, 69, 1},
    };
    for (const Step& s : steps)
        EXPECT_EQ(s.call(s.a, s.b), s.used) << s.what;

    // Folded, only the title row near the top still has an area: y 25 is inside it, y 60 is not.
    EXPECT_EQ(TwDefine("`Demo bar` iconified=true"), 1);
    EXPECT_EQ(TwMouseMotion(50, 60), 0) << "a folded bar keeps only its title";
    EXPECT_EQ(TwMouseMotion(50, 25), 1);
    // A hidden bar uses nothing.
    EXPECT_EQ(TwDefine("`Demo bar` visible=false"), 1);
    EXPECT_EQ(TwMouseMotion(50, 25), 0);
    // A bar can be deleted only once; the pointer is then cleared for the rest of the test.
    EXPECT_EQ(TwDeleteBar(bar), 1);
    EXPECT_EQ(TwDeleteBar(bar), 0);
    bar = nullptr;
    EXPECT_EQ(TwMouseMotion(50, 25), 0);
}

TEST_F(TweakBarDrawTest, NeedsTheWindowSize)
{
    // With a zero window size TwDraw draws nothing and returns 0; a valid size lets it draw again.
    TwWindowSize(0, 0);
    EXPECT_EQ(TwDraw(), 0);
    TwWindowSize(640, 480);
    EXPECT_EQ(TwDraw(), 1);
}

TEST_F(TweakBarDrawTest, DraggingTheFieldChangesTheBoundFloatAndKeysGoToTheEditOnly)
{
    float value = 2.0f;
    float shown = 5.0f;
    ASSERT_EQ(TwAddVarRW(bar, "value", TW_TYPE_FLOAT, &value, ""), 1);
    ASSERT_EQ(TwAddVarRO(bar, "shown", TW_TYPE_FLOAT, &shown, ""), 1);
    frame();
    int x = 0, y = 0;
    // A press on the field's centre starts an edit, after which the bar uses Escape.
    fieldCentre("value", x, y);
    TwMouseMotion(x, y);
    frame();
    ASSERT_EQ(TwMouseButton(TW_MOUSE_PRESSED, TW_MOUSE_LEFT), 1);
    frame();
    EXPECT_EQ(TwKeyPressed(27, TW_KMOD_NONE), 1) << "a value is being edited";
    TwMouseMotion(x + 40, y);
    frame();
    TwMouseButton(TW_MOUSE_RELEASED, TW_MOUSE_LEFT);
    for (int i = 0; i < 3; ++i) // the queued key, move and release reach ImGui over a few frames
        frame();
    // 2 + 40 × 0.1 = 6, inside the 3 to 7 range.
    EXPECT_GT(value, 3.0f) << "40 pixels at 0.1 per pixel";
    EXPECT_LT(value, 7.0f);
    // After the release the edit is over, and Escape is no longer used.
    EXPECT_EQ(TwKeyPressed(27, TW_KMOD_NONE), 0) << "the edit is over";

    fieldCentre("shown", x, y);
    drag(x, y, 40);
    // The drag on a read-only field is used but leaves its variable as it was.
    EXPECT_EQ(shown, 5.0f) << "read-only values are not written";

    // Deleting the bar in the middle of an edit ends it, even when nothing is drawn any more.
    fieldCentre("value", x, y);
    TwMouseMotion(x, y);
    frame();
    TwMouseButton(TW_MOUSE_PRESSED, TW_MOUSE_LEFT);
    frame();
    // The edit in progress uses 'a'.
    ASSERT_EQ(TwKeyPressed('a', TW_KMOD_NONE), 1);
    // Deleting the bar ends the edit without another frame being drawn.
    ASSERT_EQ(TwDeleteBar(bar), 1);
    bar = nullptr;
    EXPECT_EQ(TwKeyPressed(27, TW_KMOD_NONE), 0) << "Escape reaches the application again";
}

TEST_F(TweakBarDrawTest, DirectionAndRotationFieldsEditInPlace)
{
    float direction[3] = {1, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    ASSERT_EQ(TwAddVarRW(bar, "direction", TW_TYPE_DIR3F, direction, ""), 1);
    ASSERT_EQ(TwAddVarRW(bar, "rotation", TW_TYPE_QUAT4F, rotation, ""), 1);
    frame();
    // The rectangle's left edge plus 10 lands in the first of the three fields, the x component.
    const std::vector<int> dirRect = ints("direction", "rect", 4);
    ASSERT_EQ(dirRect.size(), 4u);
    // The first of the three fields is x.
    drag(dirRect[0] + 10, (dirRect[1] + dirRect[3]) / 2, 50);
    // A 50-pixel drag raises x above 1.2 and leaves y alone.
    EXPECT_GT(direction[0], 1.2f);
    EXPECT_EQ(direction[1], 0.0f);

    // The rotation widget sits below the four fields: dragging in it turns the quaternion.
    const std::vector<int> rotRect = ints("rotation", "rect", 4);
    ASSERT_EQ(rotRect.size(), 4u);
    // Starts 25 pixels in from the left and 30 below the fields' rectangle, then drags 30 pixels
    // to the right.
    drag(rotRect[0] + 25, rotRect[3] + 30, 30);
    const float length = std::sqrt(rotation[0] * rotation[0] + rotation[1] * rotation[1] +
                                   rotation[2] * rotation[2] + rotation[3] * rotation[3]);
    // The quaternion stays unit length to within 1e-4.
    EXPECT_NEAR(length, 1.0f, 1e-4f);
    EXPECT_GT(std::fabs(rotation[1]), 0.05f) << "a drag to the right turns about y";
    EXPECT_LT(rotation[3], 1.0f);
}

TEST_F(TweakBarDrawTest, DrawsTheBarInItsColourAndLeavesTheGlStateAlone)
{
    // Sets a distinct viewport, matrix mode, blend state and texture binding, so the checks after
    // the frame show the library put each one back.
    glViewport(0, 0, 320, 240);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_BLEND);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    frame();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint bound = 0, mode = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(GLuint(bound), texture);
    EXPECT_EQ(mode, GL_MODELVIEW);
    glDeleteTextures(1, &texture);

    // Inside the bar (window y down → GL y up) the background is the bar's red; outside it is black.
    unsigned char inside[4] = {}, outside[4] = {};
    // Window y runs down and GL y runs up, so window row 250 is GL row 480 − 250 = 230. (200, 250)
    // lies inside the bar's 20..419 × 20..319 area, and (600, 450) lies outside it.
    glReadPixels(200, 480 - 250, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, inside);
    glReadPixels(600, 480 - 450, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
    // Alpha 255 makes the bar opaque, so the pixel should match its 200, 30, 30 colour to within
    // 8.
    EXPECT_NEAR(inside[0], 200, 8);
    EXPECT_NEAR(inside[1], 30, 8);
    EXPECT_EQ(outside[0] + outside[1] + outside[2], 0);
}
