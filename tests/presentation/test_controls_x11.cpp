// The live controls on a real X server: the panel's four value fields and the overlay over the
// show, a drag on the ball-size field with xdotool makes the balls larger, and Escape still ends it.
#include "QuelvaneRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace qv::test;

namespace {

// The panel's value fields are blue over the grey and white of the show; the overlay's level graph is amber.
bool isField(const Picture& p, int x, int y)
{
    const unsigned char* c = p.at(x, y);
    return c[2] >= c[0] + 30 && c[2] >= c[1] + 15;
}

bool isAmber(const Picture& p, int x, int y)
{
    const unsigned char* c = p.at(x, y);
    return c[0] >= 200 && c[1] >= 110 && c[1] <= 210 && c[2] <= 110;
}

// A bright, grey pixel: the ring of balls (seen through the panel's translucent background).
bool isRing(const Picture& p, int x, int y)
{
    const unsigned char* c = p.at(x, y);
    return c[0] >= 120 && std::abs(int(c[0]) - int(c[2])) < 25;
}

struct FieldRun {
    int start, length;
};

// Runs of field pixels 14 to 26 pixels tall down one column.
std::vector<FieldRun> fieldRuns(const Picture& p, int x)
{
    std::vector<FieldRun> runs;
    int start = -1;
    for (int y = 0; y <= p.height; ++y) {
        const bool field = y < p.height && isField(p, x, y);
        if (field && start < 0)
            start = y;
        if (!field && start >= 0) {
            if (y - start >= 14 && y - start <= 26)
                runs.push_back({start, y - start});
            start = -1;
        }
    }
    return runs;
}

// Amber pixels in the bottom-right quarter, where the overlay sits.
int overlayGraphPixels(const Picture& p)
{
    int count = 0;
    for (int y = p.height / 2; y < p.height; ++y)
        for (int x = p.width / 2; x < p.width; ++x)
            count += isAmber(p, x, y);
    return count;
}

// How far the ring reaches into the window from its left edge, averaged over rows below the
// middle where the panel has no widgets: about the balls' diameter.
double ringBandWidth(const Picture& p)
{
    double sum = 0.0;
    int rows = 0;
    for (int y = 244; y <= 300; y += 4) {
        int x = 0;
        while (x < p.width / 4 && isRing(p, x, y))
            ++x;
        sum += x;
        ++rows;
    }
    return sum / rows;
}

} // namespace

TEST(ControlsX11, PanelAndOverlayAreDrawnAndDraggingBallSizeMakesTheBallsLarger)
{
    TempDir dir;
    QuelvaneRun program(dir, {"--mode", "2", "--windowed", "--controls"});
    ASSERT_TRUE(program.started());
    const std::string window = waitForWindow(kShowTitle, 60);
    ASSERT_FALSE(window.empty()) << program.errors();

    // The panel's value fields begin at 40 % of its 800-pixel width, 16 pixels in: column 345
    // crosses each entry's first field and nothing of the overlay.
    constexpr int kFieldColumn = 345;
    TempDir shots;
    Picture before;
    std::vector<FieldRun> fields;
    int graph = 0;
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (!screenshot(window, shots, before))
            continue;
        fields = fieldRuns(before, kFieldColumn);
        graph = overlayGraphPixels(before);
        // The ring has formed at the left edge and the level history has a few entries.
        if (fields.size() == 4 && graph > 50 && ringBandWidth(before) > 8.0)
            break;
    }
    ASSERT_EQ(before.width, 640);
    ASSERT_EQ(fields.size(), 4u) << "Scene rotation, Scene position, Scene feedback and ball size";
    EXPECT_GT(graph, 50) << "the overlay's level graph";
    const double widthBefore = ringBandWidth(before);

    // Drag the ball-size field (the last entry) to the right: 0.1 per pixel.
    const int y = fields[3].start + fields[3].length / 2;
    shell("xdotool mousemove --window " + window + " " + std::to_string(kFieldColumn) + " " + std::to_string(y) +
          " sleep 0.2 mousedown 1 sleep 0.2");
    for (int x = kFieldColumn + 40; x <= 625; x += 40)
        shell("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) +
              " sleep 0.05");
    shell("xdotool mousemove --window " + window + " 630 " + std::to_string(y) + " sleep 0.2 mouseup 1");

    Picture after;
    double widthAfter = 0.0;
    for (int attempt = 0; attempt < 40 && widthAfter < widthBefore + 15.0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (screenshot(window, shots, after))
            widthAfter = ringBandWidth(after);
    }
    std::printf("ring band at the left edge: %.1f px before the drag, %.1f px after\n", widthBefore, widthAfter);
    EXPECT_GE(widthAfter, widthBefore + 15.0) << "a ball size of about 44 instead of 15";
    EXPECT_EQ(fieldRuns(after, kFieldColumn).size(), 4u);

    pressEscape(window);
    EXPECT_EQ(program.waitForExit(std::chrono::seconds(30)), 0) << program.errors();
}
