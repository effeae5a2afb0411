// Textures and framebuffers on a real software context: uploads, sizes, configurations, resolve, clamping.
#include "GlContext.h"

#include "gl/Fbo.h"
#include "gl/Gl.h"
#include "gl/Texture.h"

#include <cstring>
#include <stdexcept>
#include <string>

using namespace qv;
using namespace qv::gl;
using qv::test::GlContext;
using qv::test::GlTest;
using qv::test::Pixels;

namespace {

// Returns the framebuffer bound to GL_FRAMEBUFFER_EXT, where 0 is the window; the -1 start is
// returned unchanged if the query writes nothing, so it cannot be mistaken for the window.
GLint boundFramebuffer()
{
    GLint name = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &name);
    return name;
}

// Reads a level-0 parameter such as GL_TEXTURE_INTERNAL_FORMAT from GL itself, to compare with
// what the Texture object reports. It binds t to its own target inside the scope of a
// TextureBindingGuard on that target.
GLint textureLevelParameter(const Texture& t, GLenum parameter)
{
    TextureBindingGuard guard(t.target());
    glBindTexture(t.target(), t.name());
    GLint value = 0;
    glGetTexLevelParameteriv(t.target(), 0, parameter, &value);
    return value;
}

} // namespace

// Every case writes the same colour (R, G, B, A) = (10, 20, 30, 40) in one channel order. Accepted
// orders must read back as R 10, G 20, B 30. Orders that lead with A or X, other than ARGB, must
// be refused.
TEST_F(GlTest, TextureChannelLayouts)
{
    // One pixel whose colour is (R, G, B, A) = (10, 20, 30, 40), written in each layout.
    struct Case {
        ChannelOrder order;
        uint8_t bytes[4];
        bool accepted;
        GLint internalFormat;
        // This is 255 for layouts with no alpha. The X byte, 99 here, must be dropped because the
        // texture is stored as GL_RGB.
        uint8_t expectedAlpha;
    };
    const Case cases[] = {
        {ChannelOrder::RGBA, {10, 20, 30, 40}, true, GL_RGBA, 40},
        {ChannelOrder::RGBX, {10, 20, 30, 99}, true, GL_RGB, 255},
        {ChannelOrder::BGRA, {30, 20, 10, 40}, true, GL_RGBA, 40},
        {ChannelOrder::BGRX, {30, 20, 10, 99}, true, GL_RGB, 255},
        {ChannelOrder::ARGB, {40, 10, 20, 30}, true, GL_RGBA, 40},
        {ChannelOrder::RGB, {10, 20, 30}, true, GL_RGB, 255},
        {ChannelOrder::BGR, {30, 20, 10}, true, GL_RGB, 255},
        {ChannelOrder::ABGR, {40, 30, 20, 10}, false, 0, 0},
        {ChannelOrder::XRGB, {0, 10, 20, 30}, false, 0, 0},
        {ChannelOrder::XBGR, {0, 30, 20, 10}, false, 0, 0},
    };
    for (const Case& c : cases) {
        Surface8u image(3, 2, c.order);
        // pixelInc bytes of c.bytes are copied into each pixel, so a three-channel order takes
        // only the first three bytes of its entry.
        const int inc = image.pixelInc();
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                std::memcpy(image.row(y) + x * inc, c.bytes, std::size_t(inc));
        // A refused order must throw TextureDataExc from the constructor; reaching ADD_FAILURE
        // means the order was accepted.
        if (!c.accepted) {
            try {
                Texture t(image);
                ADD_FAILURE() << "accepted order " << int(c.order);
            } catch (const TextureDataExc& e) {
                EXPECT_STREQ(e.what(), "Invalid channel order");
            }
            continue;
        }
        const Texture t(image);
        EXPECT_EQ(t.internalFormat(), c.internalFormat) << int(c.order);
        EXPECT_EQ(t.width(), 3);
        EXPECT_EQ(t.height(), 2);
        // Pixel (2, 1) is the last column of the last row, so it would also show a wrong row
        // stride in the upload.
        const Pixels p = GlContext::readTexture(t.name(), 3, 2);
        EXPECT_EQ(p.at(2, 1)[0], 10) << int(c.order);
        EXPECT_EQ(p.at(2, 1)[1], 20) << int(c.order);
        EXPECT_EQ(p.at(2, 1)[2], 30) << int(c.order);
        EXPECT_EQ(p.at(2, 1)[3], c.expectedAlpha) << int(c.order);
    }
}

TEST_F(GlTest, TextureSizesAndCoordinates)
{
    const Texture empty(64, 32);
    EXPECT_EQ(empty.width(), 64);
    EXPECT_EQ(empty.height(), 32);
    EXPECT_EQ(empty.internalFormat(), GL_RGBA);
    // A GL_TEXTURE_2D target gives normalised coordinates: 16/64 = 0.25, 8/32 = 0.25, 64/64 = 1
    // and 32/32 = 1.
    EXPECT_EQ(empty.texCoordsForArea(Recti(16, 8, 64, 32)), Rectf(0.25f, 0.25f, 1.0f, 1.0f));

    // A wrapped name with unknown size reads it from GL once, restoring the binding.
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 20, 10, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    {
        // Width and height of -1 make the wrapper query the size from GL. With the last argument
        // true, the name outlives the handle, as the glIsTexture check after the block shows.
        const Texture wrapped(GL_TEXTURE_2D, name, -1, -1, true);
        EXPECT_EQ(wrapped.width(), 20);
        EXPECT_EQ(wrapped.usedHeight(), 10);
        GLint bound = -1;
        // The size query must not leave the wrapped texture bound.
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0);
    }
    EXPECT_TRUE(glIsTexture(name)); // not owned: still alive
    {
        // With the last argument false, the handle takes the name over and deletes it when it goes
        // out of scope.
        const Texture owned(GL_TEXTURE_2D, name, 20, 10, false);
    }
    EXPECT_FALSE(glIsTexture(name)); // owned: deleted with the last handle

    // Rectangle textures are addressed in texels, so texCoordsForArea hands the area back
    // unchanged as (1, 2, 30, 20).
    TextureFormat rectangle;
    rectangle.target = GL_TEXTURE_RECTANGLE_ARB;
    const Texture rect(30, 20, rectangle);
    EXPECT_EQ(rect.texCoordsForArea(Recti(1, 2, 30, 20)), Rectf(1, 2, 30, 20));
}

// `other` is bound on units 0 and 1 first, so a bind that touched the wrong unit, or left unit 1
// active, shows up in the checks.
TEST_F(GlTest, TextureBindOnAUnitLeavesUnitZeroActive)
{
    const Texture texture(4, 4);
    GLuint other = 0;
    glGenTextures(1, &other);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, other);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, other);

    texture.bind(1);
    GLint active = 0, bound = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), other); // unit 0 untouched
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), texture.name());
    // Unit 1 is unbound and unit 0 made active again, so the context is left as the other tests
    // expect it.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);

    glDisable(GL_TEXTURE_2D);
    // bindEnabled must both enable GL_TEXTURE_2D and bind the texture, as the next two checks
    // require.
    texture.bindEnabled();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), texture.name());
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &other);
}

TEST_F(GlTest, DefaultFboForTheShow)
{
    // The window is bound first so the check after construction proves that building the Fbo
    // restores binding 0.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    Fbo fbo(200, 100, true, true, true);
    EXPECT_EQ(boundFramebuffer(), 0); // set-up leaves the binding as it was
    // With these three flags the Fbo is single-sampled. The checks show it has no resolve
    // framebuffer, an RGBA8 colour texture, a 24-bit depth texture and no depth renderbuffer.
    EXPECT_EQ(fbo.resolveName(), 0u);
    const Texture color = fbo.colorTexture(0);
    EXPECT_EQ(color.internalFormat(), GL_RGBA8);
    // Compares the format the wrapper reports with the one the driver actually stored.
    EXPECT_EQ(textureLevelParameter(color, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
    ASSERT_TRUE(fbo.depthTexture());
    EXPECT_EQ(textureLevelParameter(fbo.depthTexture(), GL_TEXTURE_INTERNAL_FORMAT), GL_DEPTH_COMPONENT24);
    EXPECT_FALSE(fbo.depthRenderbuffer());

    // Draw into it, then read the colour texture back.
    fbo.bind();
    EXPECT_EQ(GLuint(boundFramebuffer()), fbo.name());
    GlContext::setPixelMatrices(200, 100);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    // The circle centred at (50, 50) with radius 20 covers (50, 50) but not (150, 50), which the
    // read-back checks next.
    fillCircle(Vec2f(50, 50), 20.0f, 64);
    Fbo::unbindScreen();
    EXPECT_EQ(boundFramebuffer(), 0);
    EXPECT_EQ(fbo.colorTexture(0), color); // the same texture every time
    // There is only one colour buffer, so index 1 throws std::out_of_range.
    EXPECT_THROW(fbo.colorTexture(1), std::out_of_range);
    const Pixels p = GlContext::readTexture(color.name(), 200, 100);
    EXPECT_EQ(p.red(50, 50), 255);
    EXPECT_EQ(p.red(150, 50), 0);

    // Last handle gone: names deleted.
    const GLuint framebufferName = fbo.name();
    const GLuint colorName = color.name();
    const GLuint depthName = fbo.depthTexture().name();
    // Assigning an empty Fbo drops the last handle. The framebuffer and depth texture are deleted,
    // but the colour texture lives on because `color` still holds it.
    fbo = Fbo();
    EXPECT_FALSE(glIsFramebufferEXT(framebufferName));
    EXPECT_TRUE(glIsTexture(colorName)); // still held by `color`
    EXPECT_FALSE(glIsTexture(depthName));
}

// Drivers differ here, so either outcome passes: an Fbo with no colour buffers, or the
// incomplete-framebuffer exception. In both cases the binding must end at 0.
TEST_F(GlTest, FboWithoutAttachmentsReportsTheDriverStatus)
{
    try {
        Fbo fbo(64, 64, false, false, false);
        // A driver may accept a framebuffer without attachments; then it has none.
        EXPECT_EQ(fbo.format().numColorBuffers, 0);
        EXPECT_FALSE(fbo.depthTexture());
    } catch (const FboExceptionInvalidSpecification& e) {
        EXPECT_STREQ(e.what(), "Framebuffer incomplete: missing attachment");
    }
    EXPECT_EQ(boundFramebuffer(), 0);
}

TEST_F(GlTest, FboDepthRenderbufferAndSeveralColourBuffers)
{
    FboFormat format;
    format.numColorBuffers = 2;
    format.depthBufferAsTexture = false;
    format.colorInternalFormat = GL_RGB8;
    Fbo fbo(32, 16, format);
    EXPECT_FALSE(fbo.depthTexture());
    ASSERT_TRUE(fbo.depthRenderbuffer());
    EXPECT_EQ(fbo.depthRenderbuffer().width(), 32);
    // Two colour buffers must be two distinct textures, each with the requested GL_RGB8 format.
    EXPECT_NE(fbo.colorTexture(0), fbo.colorTexture(1));
    EXPECT_EQ(fbo.colorTexture(1).internalFormat(), GL_RGB8);
}

TEST_F(GlTest, IncompleteFboThrowsWithStatusMessage)
{
    FboFormat format;
    // A depth format is not colour-renderable, so the completeness check fails and the status is
    // turned into the message text.
    format.colorInternalFormat = GL_DEPTH_COMPONENT24; // not colour-renderable
    format.depthBuffer = false;
    bool thrown = false;
    try {
        Fbo fbo(16, 16, format);
    } catch (const FboExceptionInvalidSpecification& e) {
        thrown = true;
        // The driver reports an incomplete attachment (GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT).
        EXPECT_STREQ(e.what(), "Framebuffer incomplete: incomplete attachment");
    }
    // The flag makes the test fail if construction wrongly succeeds. Without it, a missing throw
    // would pass silently.
    EXPECT_TRUE(thrown);
    // The binding is restored even on the throwing path.
    EXPECT_EQ(boundFramebuffer(), 0);
}

TEST_F(GlTest, MultisampleFboResolvesIntoItsTexture)
{
    const int32_t maxSamples = Fbo::maxSamples();
    ASSERT_GT(maxSamples, 0) << "the software driver offers multisample framebuffers";
    FboFormat format;
    // This asks for 4 samples, or fewer if the driver's maximum is lower.
    format.samples = 4 <= maxSamples ? 4 : maxSamples;
    Fbo fbo(128, 64, format);
    // A multisampled Fbo has a nonzero resolveName, unlike the single-sample one above. It draws
    // into multisample renderbuffers and resolves into the colour texture.
    EXPECT_NE(fbo.resolveName(), 0u);
    ASSERT_EQ(fbo.multisampleColorRenderbuffers().size(), 1u);
    EXPECT_EQ(fbo.multisampleColorRenderbuffers()[0].samples(), format.samples);
    EXPECT_FALSE(fbo.depthTexture());

    fbo.bind();
    GlContext::setPixelMatrices(128, 64);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor4f(1, 1, 1, 1);
    fillCircle(Vec2f(32, 32), 16.0f, 64);
    Fbo::unbindScreen();

    // colorTexture performs the resolve. The texture holds the drawn picture only after this call,
    // which must also leave the window bound.
    const Texture color = fbo.colorTexture(0);
    EXPECT_EQ(boundFramebuffer(), 0); // the resolve restores the binding
    const Pixels p = GlContext::readTexture(color.name(), 128, 64);
    EXPECT_EQ(p.red(32, 32), 255);
    EXPECT_EQ(p.red(100, 32), 0);
    // The rim is blended from several samples.
    int partial = 0;
    for (int x = 0; x < 128; ++x)
        for (int y = 0; y < 64; ++y)
            partial += p.red(x, y) > 0 && p.red(x, y) < 255;
    EXPECT_GT(partial, 0);
}

TEST_F(GlTest, SamplesAboveTheMaximumAreClamped)
{
    const int32_t maxSamples = Fbo::maxSamples();
    ASSERT_GT(maxSamples, 0);
    FboFormat format;
    // Eight over the maximum is clamped to maxSamples, both in the stored format and in the
    // renderbuffers that get created.
    format.samples = maxSamples + 8;
    Fbo fbo(32, 32, format);
    EXPECT_EQ(fbo.format().samples, maxSamples);
    ASSERT_FALSE(fbo.multisampleColorRenderbuffers().empty());
    EXPECT_EQ(fbo.multisampleColorRenderbuffers()[0].samples(), maxSamples);

    // A standalone Renderbuffer clamps too. Because the driver may store a different count than
    // requested, only the range is checked.
    const Renderbuffer rb(16, 16, GL_RGBA8, maxSamples + 1);
    EXPECT_EQ(rb.samples(), maxSamples);
    EXPECT_EQ(rb.coverageSamples(), 0);
    GLint storedSamples = -1;
    glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, rb.name());
    glGetRenderbufferParameterivEXT(GL_RENDERBUFFER_EXT, GL_RENDERBUFFER_SAMPLES_EXT, &storedSamples);
    EXPECT_GE(storedSamples, 1);
    EXPECT_LE(storedSamples, maxSamples);
}

TEST_F(GlTest, MipmappedFboUpdatesMipmapsOnRequest)
{
    FboFormat format;
    format.mipmapping = true;
    format.minFilter = GL_LINEAR_MIPMAP_LINEAR;
    Fbo fbo(64, 64, format);
    fbo.bind();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Fbo::unbindScreen();
    // Level 1 of the 64x64 texture is 32x32 RGBA, which is 4096 bytes. Both its first and last
    // bytes must be the cleared white.
    const Texture color = fbo.colorTexture(0);
    // Level 1 holds the reduced picture once colorTexture has run.
    std::vector<uint8_t> level1(32 * 32 * 4, 0);
    glBindTexture(GL_TEXTURE_2D, color.name());
    glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, level1.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(level1[0], 255);
    EXPECT_EQ(level1[level1.size() - 1], 255);
}

TEST_F(GlTest, MipmapsOfEveryColourBufferFollowTheirPicture)
{
    FboFormat format;
    format.mipmapping = true;
    format.numColorBuffers = 2;
    format.minFilter = GL_LINEAR_MIPMAP_LINEAR;
    Fbo fbo(16, 16, format);
    // Level 1 of each colour texture after a frame cleared to the given grey.
    const auto level1 = [&](int index) {
        std::vector<uint8_t> pixels(8 * 8 * 4, 0);
        glBindTexture(GL_TEXTURE_2D, fbo.colorTexture(index).name());
        glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return pixels[0];
    };
    // White comes before black, so a second colour buffer whose mipmaps were not rebuilt would
    // still read 255 in the black round.
    for (const float grey : {1.0f, 0.0f}) {
        fbo.bind(); // draws into both colour buffers
        glClearColor(grey, grey, grey, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        Fbo::unbindScreen();
        EXPECT_EQ(level1(0), uint8_t(grey * 255)) << grey;
        EXPECT_EQ(level1(1), uint8_t(grey * 255)) << grey; // not left with the previous frame's mipmaps
    }
}

TEST_F(GlTest, ReleasingWithoutACurrentContextIsSafe)
{
    // The show's objects outlive its context; their release then leaves GL alone.
    Fbo fbo(32, 32, true, true, true);
    Texture texture(8, 8);
    Renderbuffer rb(8, 8, GL_DEPTH_COMPONENT24);
    const GLuint framebufferName = fbo.name();
    // With no context current, releasing the Fbo, Texture and Renderbuffer must not call into GL.
    context().makeCurrent(false);
    ASSERT_FALSE(hasCurrentContext());
    fbo = Fbo();
    texture = Texture();
    rb = Renderbuffer();
    context().makeCurrent(true);
    EXPECT_TRUE(hasCurrentContext());
    // Because release skipped GL, the framebuffer name still exists once the context is current
    // again.
    EXPECT_TRUE(glIsFramebufferEXT(framebufferName)); // left for the context to take with it
}
