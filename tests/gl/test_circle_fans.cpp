// CircleFans on a real software context: a batch draws the pixels fillCircle draws circle by circle.
#include "GlContext.h"

#include "gl/CircleFans.h"
#include "gl/Gl.h"

#include <vector>

using namespace qv;
using namespace qv::gl;
using qv::test::GlContext;
using qv::test::GlTest;
using qv::test::Pixels;

namespace {

// Faint white circles blended over black, so overlaps and their order show in the pixels.
void clearAndBlendFaintly()
{
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    enableBlending(false);
    glColor4f(1.0f, 1.0f, 1.0f, 0.1f);
}

} // namespace

TEST_F(GlTest, CircleFansDrawTheSamePixelsAsFillCircle)
{
    struct Case {
        const char* name;
        float radius;
        int segments;
        std::vector<Vec2f> centres;
    };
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
    batch.draw(); // never begun
    batch.begin(10.0f, 64);
    batch.add(Vec2f(50, 50));
    batch.begin(10.0f, 64); // begun again: the earlier circle is gone
    batch.draw();
    const Pixels p = GlContext::readPixels(width(), height());
    EXPECT_EQ(batch.count(), 0);
    EXPECT_EQ(p.red(50, 50), 0);
}
