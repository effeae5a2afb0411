// End to end on a real X server: the quelvane program, its dialog driven with xdotool, the
// full-screen show, its sound on SDL's disk driver, and Escape.
#include "tests/support/XSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

using namespace qv::test;

namespace {

// How long Escape may take to end the show: one frame and the shutdown, with room for a busy machine.
constexpr double kPromptSeconds = 3.0;

const char* kDialogTitle = "Quelvane - burning flames / smoky embers";
const char* kShowTitle = "peace and quite";

// The quelvane program with its own sound driver; stdout and stderr go to files in `dir`.
class ShowProcess : public ChildProgram {
public:
    ShowProcess(const TempDir& dir, const std::string& audioDriver, const std::string& diskFile)
        : ChildProgram(QUELVANE_EXE, [&] {
              setenv("SDL_AUDIODRIVER", audioDriver.c_str(), 1);
              if (!diskFile.empty())
                  setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
              unsetenv("SDL_VIDEODRIVER");
              redirectOutput(dir.file("stdout.txt"), dir.file("stderr.txt"));
          })
    {}
};

// Lit pixels near the ring's ellipse (half-axes width/2, height/2 about the middle) and lit
// pixels well inside it, where only the fed-back trails can put them.
struct RingCount {
    int onRing = 0;
    int inside = 0;
};

RingCount countRing(const Picture& p)
{
    RingCount c;
    const double cx = p.width / 2.0, cy = p.height / 2.0;
    for (int y = 0; y < p.height; y += 2) {
        for (int x = 0; x < p.width; x += 2) {
            if (p.brightness(x, y) < 12)
                continue;
            const double r = std::hypot((x - cx) / cx, (y - cy) / cy);
            if (r > 0.93)
                ++c.onRing;
            else if (r < 0.8)
                ++c.inside;
        }
    }
    return c;
}

// Starts the show through the dialog: `downs` presses of Down pick a row (none keeps the
// default mode), Return starts. Returns the show window, or empty.
std::string startThroughDialog(int downs)
{
    const std::string dialog = waitForWindow(kDialogTitle, 30);
    if (dialog.empty())
        return {};
    std::string keys;
    for (int i = 0; i < downs; ++i)
        keys += " Down";
    shell("xdotool windowfocus --sync " + dialog + " key --delay 30" + keys + " Return");
    return waitForWindow(kShowTitle, 60);
}

// Waits until the show's picture has a ring and trails, or gives up after a while.
Picture waitForRingAndTrails(const std::string& window, const TempDir& dir, RingCount& count)
{
    Picture picture;
    for (int attempt = 0; attempt < 60; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (!screenshot(window, dir, picture))
            continue;
        count = countRing(picture);
        if (count.onRing > 500 && count.inside > 200)
            break;
    }
    return picture;
}

bool quitWithEscape(const std::string& window, ShowProcess& show, double& seconds, int& status)
{
    shell("xdotool windowfocus --sync " + window + " key Escape");
    const auto sent = std::chrono::steady_clock::now();
    status = show.waitForExit(std::chrono::milliseconds(20000));
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    return status >= 0;
}

} // namespace

TEST(EndToEnd, DialogPicksAModeTheShowPlaysAndEscapeEndsIt)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string audio = dir.file("audio.raw");
    ShowProcess show(dir, "disk", audio);
    ASSERT_TRUE(show.started());

    // Row 17 is 1920x1080 (1080p), the size of the test's X screen.
    const std::string window = startThroughDialog(18);
    ASSERT_FALSE(window.empty()) << "no show window; stderr: " << readFile(dir.file("stderr.txt"));
    EXPECT_EQ(trimmed(shell("xdotool getwindowname " + window).output), kShowTitle);
    EXPECT_NE(shell("xdotool getwindowgeometry " + window).output.find("1920x1080"), std::string::npos);

    RingCount count;
    const Picture picture = waitForRingAndTrails(window, dir, count);
    EXPECT_EQ(picture.width, 1920);
    EXPECT_EQ(picture.height, 1080);
    EXPECT_GT(count.onRing, 500) << "the ring of balls";
    EXPECT_GT(count.inside, 200) << "the fed-back trails";

    double seconds = 0.0;
    int status = -1;
    ASSERT_TRUE(quitWithEscape(window, show, seconds, status)) << "Escape did not end the show";
    EXPECT_EQ(status, 0);
    // Prompt, not a speed goal: a 1080p frame on a loaded software renderer can take a while.
    EXPECT_LT(seconds, kPromptSeconds) << "Escape took " << seconds << " s";
    std::printf("ring pixels %d, trail pixels %d, Escape to exit %.3f s\n", count.onRing, count.inside, seconds);

    // The soundtrack reached the device: real, non-silent samples.
    const std::string bytes = readFile(audio);
    EXPECT_GT(bytes.size(), 44100u) << "the disk device received almost nothing";
    std::size_t nonZero = 0;
    for (char b : bytes)
        nonZero += b != 0;
    EXPECT_GT(nonZero, bytes.size() / 4) << "the device received silence";
    std::printf("disk device received %zu bytes, %zu of them non-zero\n", bytes.size(), nonZero);
}

TEST(EndToEnd, WithoutAnySoundDeviceTheShowRunsSilently)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    ShowProcess show(dir, "no-such-driver", "");
    ASSERT_TRUE(show.started());

    // Starting without touching the list opens the default 1920x1080 mode.
    const std::string window = startThroughDialog(0);
    ASSERT_FALSE(window.empty()) << "no show window; stderr: " << readFile(dir.file("stderr.txt"));
    RingCount count;
    waitForRingAndTrails(window, dir, count);
    EXPECT_GT(count.onRing, 500);
    EXPECT_GT(count.inside, 200);

    double seconds = 0.0;
    int status = -1;
    ASSERT_TRUE(quitWithEscape(window, show, seconds, status));
    EXPECT_EQ(status, 0);
    EXPECT_LT(seconds, kPromptSeconds);
    const std::string err = readFile(dir.file("stderr.txt"));
    EXPECT_FALSE(err.empty()) << "one line should say the show runs silently";
    std::printf("stderr: %s", err.c_str());
}
