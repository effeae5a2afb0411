// The multisample search on the driver at hand: level 8 ends at a level the driver offers, remembered for the process.
#include "app/AppBasic.h"
#include "app/RendererGl.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>

using namespace qv;
using namespace qv::app;

namespace {

struct Seen {
    int32_t levelInSetup = -1;
    GLint samples = -1;
    GLint sampleBuffers = -1;
};

// Reads the renderer's level and the context's sample count in setup, then quits.
class ProbeApp : public AppBasic {
public:
    explicit ProbeApp(Seen& seen) : mSeen(seen) {}
    void configureSettings(Settings* s) override { s->setWindowSize(200, 100); }
    void setup() override
    {
        mSeen.levelInSetup = static_cast<RendererGl&>(*renderer()).antiAliasLevel();
        glGetIntegerv(GL_SAMPLES, &mSeen.samples);
        glGetIntegerv(GL_SAMPLE_BUFFERS, &mSeen.sampleBuffers);
    }
    void update() override { requestQuit(); }

private:
    Seen& mSeen;
};

Seen launchWith(const std::shared_ptr<RendererGl>& renderer)
{
    Seen seen;
    auto app = std::make_unique<ProbeApp>(seen);
    app->setClock(std::make_shared<DrivenClock>());
    launchApp(std::move(app), renderer, "multisample");
    return seen;
}

} // namespace

TEST(Multisample, SearchFromLevelEightEndsAtAnOfferedLevel)
{
    EXPECT_EQ(RendererGl::samplesForLevel(6), 32);
    EXPECT_EQ(RendererGl::samplesForLevel(7), 0) << "no reading beyond the table";

    // Level 0 asks for nothing and searches nothing.
    auto plain = std::make_shared<RendererGl>(0);
    const Seen p = launchWith(plain);
    EXPECT_EQ(plain->antiAliasLevel(), 0);
    EXPECT_EQ(p.sampleBuffers, 0);
    EXPECT_FALSE(RendererGl::multisampleFound());

    auto renderer = std::make_shared<RendererGl>(8);
    const Seen s = launchWith(renderer);
    const int32_t level = renderer->antiAliasLevel();
    std::printf("level 8 -> level %d, %d samples\n", level,
                int(s.samples));
    EXPECT_GE(level, 0);
    EXPECT_LE(level, 6);
    EXPECT_EQ(s.levelInSetup, level) << "the level is rewritten before setup runs";
    EXPECT_EQ(RendererGl::multisampleFound(), level > 0);
    if (level > 0) {
        EXPECT_EQ(RendererGl::multisampleLevel(), level);
        EXPECT_EQ(s.samples, RendererGl::samplesForLevel(level)) << "the context has the level's sample count";
        EXPECT_EQ(s.sampleBuffers, 1);
    } else {
        EXPECT_EQ(s.sampleBuffers, 0);
    }

    // A later window reuses the level found for the process.
    auto again = std::make_shared<RendererGl>(8);
    const Seen t = launchWith(again);
    EXPECT_EQ(again->antiAliasLevel(), level);
    EXPECT_EQ(t.samples, s.samples);
}
