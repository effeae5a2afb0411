// GL helpers on a real software context: circles and batches of them, textured quads, quaternion
// rotation, guards, extensions.
#include "GlContext.h"

#include "gl/CircleFans.h"
#include "gl/Gl.h"
#include "gl/Texture.h"

#include <cmath>
#include <string>
#include <vector>

using namespace qv;
using namespace qv::gl;
using qv::test::GlContext;
using qv::test::GlTest;
using qv::test::Pixels;

namespace {

// Counts the primitives the GL assembled while body ran.
template <typename F>
GLuint primitivesDrawn(F body)
{
    GLuint query = 0;
    glGenQueries(1, &query);
    // GL_PRIMITIVES_GENERATED counts primitives as they are assembled, clipped or not.
    glBeginQuery(GL_PRIMITIVES_GENERATED, query);
    body();
    glEndQuery(GL_PRIMITIVES_GENERATED);
    GLuint count = 0;
    // Asking for GL_QUERY_RESULT waits until the query has finished, so the count covers all of
    // body.
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &count);
    glDeleteQueries(1, &query);
    return count;
}

Texture makeStripedTexture()
{
    // 4 x 4 RGBA: row 0 red, row 1 green, row 2 blue, row 3 white.
    Surface8u image(4, 4, ChannelOrder::RGBA);
    const uint8_t rows[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            std::copy_n(rows[y], 4, image.row(y) + x * 4);
    TextureFormat format;
    // Nearest filtering keeps each stripe a pure colour, with no blend at the boundaries between
    // rows.
    format.minFilter = format.magFilter = GL_NEAREST;
    return Texture(image, format);
}

// Faint white circles blended over black, so overlaps and their order show in the pixels.
void clearAndBlendFaintly()
{
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    enableBlending(false);
    // At alpha 0.1 each circle lightens what lies beneath it only a little, so double-covered
    // pixels differ from single ones.
    glColor4f(1.0f, 1.0f, 1.0f, 0.1f);
}

} // namespace

TEST_F(GlTest, FillCircleSegmentsAndVertexCounts)
{
    struct Case {
        float radius;
        int segments;
        int expectedSegments;
    };
    // A segment count of zero or less is derived from the radius as floor(2 pi r), with a minimum
    // of two: r = 1 with -5 gives floor(6.28) = 6.
    const Case cases[] = {
        {10.0f, 0, 62},  // floor(2 pi 10) = 62 segments, 64 vertices
        {0.2f, 0, 2},    // raised to two segments, four vertices
        {3.0f, 64, 64},  // 66 vertices whatever the radius
        {500.0f, 64, 64},
        {1.0f, -5, 6},
        {-3.0f, 0, 2},   // a negative radius gets the minimum too
    };
    for (const Case& c : cases) {
        EXPECT_EQ(circleSegmentCount(c.radius, c.segments), c.expectedSegments) << c.radius;
        // A fan of n + 2 vertices assembles n triangles.
        const GLuint triangles = primitivesDrawn([&] { fillCircle(Vec2f(128, 128), c.radius, c.segments); });
        EXPECT_EQ(triangles, GLuint(c.expectedSegments)) << c.radius;
    }
    // NaN falls to the minimum of 2, and a huge radius is capped at 16777216 (2^24) segments.
    EXPECT_EQ(circleSegmentCount(std::nanf(""), 0), 2);
    EXPECT_EQ(circleSegmentCount(1e30f, 0), 16777216);
}

TEST_F(GlTest, FillCircleCoversTheDiscAndLeavesVertexArrayDisabled)
{
    // The vertex array is enabled first, so the check shows fillCircle leaves it disabled, not in
    // the state it found.
    glEnableClientState(GL_VERTEX_ARRAY);
    glColor4f(1, 1, 1, 1);
    fillCircle(Vec2f(100, 60), 10.0f);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));

    const Pixels p = GlContext::readPixels(width(), height());
    int inside = 0, insideLit = 0, outsideLit = 0;
    for (int y = 0; y < height(); ++y) {
        for (int x = 0; x < width(); ++x) {
            // Distances are measured to pixel centres, and the band from 9 to 11 around the rim of
            // radius 10 is left unchecked for rasterisation at the edge.
            const float d = std::hypot(x + 0.5f - 100.0f, y + 0.5f - 60.0f);
            if (d < 9.0f) {
                ++inside;
                insideLit += p.red(x, y) == 255;
            } else if (d > 11.0f) {
                outsideLit += p.red(x, y) != 0;
            }
        }
    }
    // A disc of radius 9 covers about pi * 81 = 254 pixels, so more than 200 shows the count is
    // not empty.
    EXPECT_GT(inside, 200);
    EXPECT_EQ(insideLit, inside);
    EXPECT_EQ(outsideLit, 0);
}

TEST_F(GlTest, CircleFansDrawTheSamePixelsAsFillCircle)
{
    struct Case {
        const char* name;
        float radius;
        int segments;
        std::vector<Vec2f> centres;
    };
    // The cases cover overlaps including a repeated centre, segments derived from the radius with
    // fractional centres, the minimum segment count, and circles cut by the window edges.
    const Case cases[] = {
        {"the ring's fans, overlapping", 15.0f, 64, {{100, 100}, {104, 103}, {110, 98}, {100, 100}, {180, 40}}},
        {"segments from the radius", 23.5f, 0, {{60, 60}, {70, 75}, {200.25f, 190.75f}}},
        {"fewest segments", 0.2f, 0, {{30, 30}, {31, 30}}},
        {"partly off the picture", 40.0f, 12, {{5, 250}, {250, 5}, {128, 128}}},
    };
    CircleFans batch; // one batch for every case: begin empties it and keeps its room
    for (const Case& c : cases) {
        clearAndBlendFaintly();
        for (const Vec2f& centre : c.centres)
            fillCircle(centre, c.radius, c.segments);
        const Pixels oneByOne = GlContext::readPixels(width(), height());

        clearAndBlendFaintly();
        batch.begin(c.radius, c.segments);
        for (const Vec2f& centre : c.centres)
            batch.add(centre);
        EXPECT_EQ(batch.count(), static_cast<int>(c.centres.size())) << c.name;
        batch.draw();
        const Pixels batched = GlContext::readPixels(width(), height());
        disableBlending();

        // The bytes must match exactly, so the batch has to draw the same triangles in the same
        // order.
        EXPECT_EQ(batched.rgba, oneByOne.rgba) << c.name;
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY)) << c.name;
    }
}

TEST_F(GlTest, EmptyCircleFansDrawNothing)
{
    CircleFans batch;
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    // A draw before begin and a begin that discards an added circle must both leave the picture
    // black.
    batch.draw(); // never begun
    batch.begin(10.0f, 64);
    batch.add(Vec2f(50, 50));
    batch.begin(10.0f, 64); // begun again: the earlier circle is gone
    batch.draw();
    const Pixels p = GlContext::readPixels(width(), height());
    EXPECT_EQ(batch.count(), 0);
    EXPECT_EQ(p.red(50, 50), 0);
}

TEST_F(GlTest, DrawTexturePutsFirstRowAtTopOfDest)
{
    const Texture texture = makeStripedTexture();
    glColor4f(1, 1, 1, 1);
    // Rectf takes two corners, so the destination is 40 x 80 pixels, and a sample at row * 20 + 10
    // hits the middle of each stripe: row 2 is read at y = 90.
    drawTexture(texture, Rectf(40, 40, 80, 120)); // each texture row covers 20 window rows
    const Pixels p = GlContext::readPixels(width(), height());
    const uint8_t expected[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int row = 0; row < 4; ++row) {
        const uint8_t* px = p.at(60, 40 + row * 20 + 10);
        EXPECT_EQ(px[0], expected[row][0]) << row;
        EXPECT_EQ(px[1], expected[row][1]) << row;
        EXPECT_EQ(px[2], expected[row][2]) << row;
    }
    // Each check lies 5 pixels past an edge of the destination.
    EXPECT_EQ(p.red(60, 35), 0);   // above dest
    EXPECT_EQ(p.red(60, 125), 0);  // below dest
    EXPECT_EQ(p.red(35, 50), 0);   // left of dest
}

TEST_F(GlTest, DrawTextureSourceAreaSelectsTexels)
{
    const Texture texture = makeStripedTexture();
    glColor4f(1, 1, 1, 1);
    // Source rows 2 to 3 hold only texel row 2, stretched over 20 x 20 pixels, so samples near the
    // top (y = 3) and bottom (y = 17) are both blue.
    drawTexture(texture, Recti(0, 2, 4, 3), Rectf(0, 0, 20, 20)); // only the blue row
    const Pixels p = GlContext::readPixels(width(), height());
    EXPECT_EQ(p.at(10, 3)[2], 255);
    EXPECT_EQ(p.at(10, 17)[2], 255);
    EXPECT_EQ(p.at(10, 10)[0], 0);
    EXPECT_EQ(p.at(10, 10)[1], 0);
}

TEST_F(GlTest, DrawTextureRestoresTextureState)
{
    // Every piece of state starts opposite to what drawing needs, so each must be put back, not
    // merely reset.
    const Texture texture = makeStripedTexture();
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    glDisable(GL_TEXTURE_2D);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    drawTexture(texture, Rectf(0, 0, 10, 10));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), other);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    glDeleteTextures(1, &other);
}

TEST_F(GlTest, RotateByZeroQuatNegatesAndCentresTheRing)
{
    // The show's start: rotation (0, 0, 0, 0), then a translation by (-W/2, -H/2).
    saveMatrices();
    // The zero quaternion negates x, y and z, and the translation applies before that rotation:
    // the origin goes to (-128, -128, 0) and then to (128, 128, 0), the window's centre.
    rotateByQuat(Quatf(0, 0, 0, 0));
    translateBy(Vec3f(-width() / 2.0f, -height() / 2.0f, 0.0f));
    glColor4f(1, 1, 1, 1);
    fillCircle(Vec2f(0, 0), 4.0f, 64);
    restoreMatrices();
    const Pixels p = GlContext::readPixels(width(), height());
    EXPECT_EQ(p.red(width() / 2, height() / 2), 255);
    EXPECT_EQ(p.red(1, 1), 0);
}

TEST_F(GlTest, RotateByQuatMatrices)
{
    struct Case {
        Quatf q;
        // Only the diagonal is checked; in GL's column-major layout m[0], m[5] and m[10] are the
        // x, y and z scales.
        float diagonal[3]; // expected m[0], m[5], m[10] of the rotation alone
    };
    const Case cases[] = {
        {Quatf(0, 0, 0, 1), {1, 1, 1}},    // identity: no rotation
        {Quatf(0, 0, 0, -1), {1, 1, 1}},   // a whole turn: no rotation
        {Quatf(1, 0, 0, 0), {1, -1, -1}},  // half turn about x
        {Quatf(0, 0, 1, 0), {-1, -1, 1}},  // half turn about z
        {Quatf(0, 0, 0, 0), {-1, -1, -1}}, // zero axis: x, y and z negated
    };
    for (const Case& c : cases) {
        glMatrixMode(GL_MODELVIEW);
        // Loading the identity on a pushed matrix makes the read-back the rotation alone, and the
        // pop restores the fixture's modelview.
        glPushMatrix();
        glLoadIdentity();
        rotateByQuat(c.q);
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        glPopMatrix();
        EXPECT_NEAR(m[0], c.diagonal[0], 1e-5f) << c.q.x << c.q.y << c.q.z << c.q.w;
        EXPECT_NEAR(m[5], c.diagonal[1], 1e-5f) << c.q.x << c.q.y << c.q.z << c.q.w;
        EXPECT_NEAR(m[10], c.diagonal[2], 1e-5f) << c.q.x << c.q.y << c.q.z << c.q.w;
        // Even the zero quaternion must give finite entries.
        for (float v : m)
            EXPECT_TRUE(std::isfinite(v));
    }
}

TEST_F(GlTest, MatrixAndBlendingHelpers)
{
    GLint depthBefore = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);
    // saveMatrices leaves the mode at GL_MODELVIEW, and restoreMatrices must return the stack to
    // its earlier depth.
    saveMatrices();
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    translateBy(Vec2f(5, 6));
    scaleBy(Vec3f(2, 2, 1));
    rotateByAngles(Vec3f(0, 0, 90));
    restoreMatrices();
    GLint depthAfter = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
    EXPECT_EQ(depthAfter, depthBefore);

    // With true the source factor is GL_ONE; without an argument it is GL_SRC_ALPHA.
    enableBlending(true);
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    enableBlending();
    glGetIntegerv(GL_BLEND_SRC, &src);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    disableBlending();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(GlTest, GuardsRestoreState)
{
    GLuint names[2] = {0, 0};
    glGenTextures(2, names);
    glBindTexture(GL_TEXTURE_2D, names[0]);
    glEnable(GL_BLEND);
    glDisableClientState(GL_COLOR_ARRAY);
    GLuint fbo = 0;
    // The framebuffer guard must restore binding 0 after the bind inside its scope.
    glGenFramebuffersEXT(1, &fbo);
    {
        TextureBindingGuard binding(GL_TEXTURE_2D);
        EnableGuard blend(GL_BLEND);
        ClientStateGuard colors(GL_COLOR_ARRAY);
        FramebufferBindingGuard framebuffer;
        glBindTexture(GL_TEXTURE_2D, names[1]);
        glDisable(GL_BLEND);
        glEnableClientState(GL_COLOR_ARRAY);
        glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
    }
    GLint bound = 0, boundFbo = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &boundFbo);
    EXPECT_EQ(GLuint(bound), names[0]);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_EQ(boundFbo, 0);

    // The opposite starting states.
    glDisable(GL_BLEND);
    glEnableClientState(GL_COLOR_ARRAY);
    {
        EnableGuard blend(GL_BLEND);
        ClientStateGuard colors(GL_COLOR_ARRAY);
        glEnable(GL_BLEND);
        glDisableClientState(GL_COLOR_ARRAY);
    }
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_ARRAY));
    // Left disabled, as the fixture found it.
    glDisableClientState(GL_COLOR_ARRAY);

    // A target the guard does not handle throws at construction.
    EXPECT_THROW(TextureBindingGuard(GL_TEXTURE_2D_ARRAY), std::invalid_argument);
    glDeleteFramebuffersEXT(1, &fbo);
    glDeleteTextures(2, names);
}

TEST(ExtensionList, WholeWordsCaseSensitive)
{
    const char* list = "GL_ARB_multitexture GL_EXT_framebuffer_object GL_EXT_framebuffer_blit ";
    struct Case {
        const char* name;
        bool present;
    };
    // Only whole, exactly cased words count: prefixes, suffixes, two words together and the empty
    // name all fail.
    const Case cases[] = {
        {"GL_ARB_multitexture", true},        // first word
        {"GL_EXT_framebuffer_blit", true},    // last word before the trailing space
        {"GL_EXT_framebuffer_object", true},
        {"GL_EXT_framebuffer", false},        // a prefix of a word
        {"framebuffer_object", false},        // a suffix of a word
        {"gl_ext_framebuffer_object", false}, // case matters
        {"GL_EXT_framebuffer_object GL_EXT", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(extensionListContains(list, c.name), c.present) << c.name;
    // A null list contains nothing.
    EXPECT_FALSE(extensionListContains(nullptr, "GL_ARB_multitexture"));
}

TEST_F(GlTest, HasExtensionReadsTheDriverString)
{
    // ASSERT stops the test if the driver lacks the extension, since the checks below rely on it.
    ASSERT_TRUE(hasExtension("GL_EXT_framebuffer_object"));
    EXPECT_FALSE(hasExtension("GL_EXT_framebuffer"));
    EXPECT_FALSE(hasExtension("GL_EXT_FRAMEBUFFER_OBJECT"));
    // Answers are cached: asking again gives the same.
    EXPECT_TRUE(hasExtension("GL_EXT_framebuffer_object"));
    EXPECT_FALSE(hasExtension("GL_EXT_framebuffer"));
}

TEST(Rect, OperationsUsedByTheToolkit)
{
    Rectf r(1, 2, 3, 4);
    r.scaleBy(2);
    EXPECT_EQ(r, Rectf(2, 4, 6, 8));
    // offsetBy adds to both corners: (2, 4, 6, 8) plus (-2, 1) gives (0, 5, 4, 9).
    r.offsetBy(Vec2f(-2, 1));
    EXPECT_EQ(r, Rectf(0, 5, 4, 9));
    EXPECT_EQ(Rectf(Recti(-1, 2, 30, 40)), Rectf(-1, 2, 30, 40));
}
