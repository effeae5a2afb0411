// The launch dialog on a real X server: its window, a screenshot of its controls, and keys sent with xdotool.
#include "presentation/DisplayModes.h"
#include "presentation/LaunchDialogSdl.h"

#include "tests/support/XSession.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace quelvane;
using namespace qv::test;

namespace {

const char* kTitle = "Quelvane - burning flames / smoky embers";

// The dialog running in a child process; its result comes back through a pipe.
class DialogProcess {
public:
    DialogProcess()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        mPid = fork();
        if (mPid == 0) {
            close(fds[0]);
            LaunchState state;
            long result = -2;
            try {
                result = long(runLaunchDialog(state));
            } catch (const std::exception& e) {
                std::fprintf(stderr, "%s\n", e.what());
            }
            const std::string text = std::to_string(result) + " " + std::to_string(state.chosenModeIndex);
            if (write(fds[1], text.c_str(), text.size()) < 0)
                _exit(2);
            _exit(0);
        }
        close(fds[1]);
        mFd = fds[0];
    }
    ~DialogProcess()
    {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        if (mFd >= 0)
            close(mFd);
    }

    bool started() const { return mPid > 0 && mFd >= 0; }

    // "result row" once the dialog has ended, or empty after the timeout.
    std::string waitForResult(int timeoutMs)
    {
        pollfd p{mFd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return {};
        char buffer[64];
        const ssize_t n = read(mFd, buffer, sizeof buffer);
        waitpid(mPid, nullptr, 0);
        mPid = -1;
        return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
    }

private:
    pid_t mPid = -1;
    int mFd = -1;
};

// Pixels of a rectangle dark enough to be text, borders or marks.
int darkPixels(const Picture& picture, const qv::Recti& r)
{
    int count = 0;
    for (int y = std::max(0, r.y1); y < std::min(picture.height, r.y2); ++y)
        for (int x = std::max(0, r.x1); x < std::min(picture.width, r.x2); ++x) {
            const unsigned char* p = picture.at(x, y);
            if (p[0] + p[1] + p[2] < 300)
                ++count;
        }
    return count;
}

// Rows of the list, on a column right of the row texts, painted in the selection's solid blue:
// {first, end} of the one run of such rows, or empty when there is none or more than one.
std::vector<int> selectionBand(const Picture& picture, const qv::Recti& list)
{
    const int x = list.x1 + (list.x2 - list.x1) * 3 / 5;
    std::vector<int> band;
    bool inside = false;
    for (int y = list.y1; y < std::min(picture.height, list.y2); ++y) {
        const unsigned char* p = picture.at(x, y);
        const bool blue = p[0] < 60 && p[1] > 80 && p[1] < 170 && p[2] > 170;
        if (blue && !inside) {
            if (!band.empty())
                return {};
            band.push_back(y);
        } else if (!blue && inside) {
            band.push_back(y);
        }
        inside = blue;
    }
    if (inside)
        band.push_back(std::min(picture.height, list.y2));
    return band;
}

qv::Recti controlPixels(int32_t id) { return dialogUnitsToPixels(findControl(launchDialogTemplate(), id)->rect); }

std::string findDialogWindow() { return waitForWindow(kTitle, 20); }

} // namespace

TEST(LaunchDialogX11, ShowsItsControlsAndEnterStartsWithTheRowPickedByKeyboard)
{
    DialogProcess dialog;
    ASSERT_TRUE(dialog.started());
    const std::string window = findDialogWindow();
    ASSERT_FALSE(window.empty()) << "no dialog window appeared";
    EXPECT_EQ(trimmed(shell("xdotool getwindowname " + window).output), kTitle);
    const std::string geometry = shell("xdotool getwindowgeometry " + window).output;
    EXPECT_NE(geometry.find("476x310"), std::string::npos) << geometry;
    // Centred on the screen.
    int screenWidth = 0, screenHeight = 0;
    ASSERT_EQ(std::sscanf(shellOutput("xdotool getdisplaygeometry").c_str(), "%d %d", &screenWidth, &screenHeight), 2);
    const std::string position =
        "Position: " + std::to_string((screenWidth - 476) / 2) + "," + std::to_string((screenHeight - 310) / 2);
    EXPECT_NE(geometry.find(position), std::string::npos) << geometry;

    // The first frames may not be on screen yet when the window appears: look until they are.
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    Picture picture;
    bool drawn = false;
    for (int attempt = 0; attempt < 40 && !drawn; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        drawn = screenshot(window, dir, picture) && darkPixels(picture, controlPixels(IDC_MODE_LIST)) > 500;
    }
    ASSERT_TRUE(drawn) << "the screenshot never showed the list";
    EXPECT_EQ(picture.width, 476);
    EXPECT_EQ(picture.height, 310);
    // Each control shows text or marks of its own; the gap between list and text stays plain.
    struct Area {
        const char* what;
        qv::Recti rect;
        int minimum;
    };
    const qv::Recti text = controlPixels(IDC_STATIC);
    const Area areas[] = {
        {"list rows", controlPixels(IDC_MODE_LIST), 1500},
        {"start button", controlPixels(IDOK), 60},
        {"leave button", controlPixels(IDCANCEL), 60},
        {"check box", controlPixels(IDC_TRIPPY_MODE), 60},
        {"welcome text", text, 800},
    };
    for (const Area& a : areas)
        EXPECT_GE(darkPixels(picture, a.rect), a.minimum) << a.what;
    const qv::Recti list = controlPixels(IDC_MODE_LIST);
    EXPECT_EQ(darkPixels(picture, qv::Recti(list.x2 + 2, list.y1, text.x1 - 2, list.y2)), 0) << "between list and text";

    // With the pointer resting on a lower row, the keyboard picks row 2: the picked row, not
    // the one under the pointer, is the one marked as chosen.
    shell("xdotool mousemove --window " + window + " " + std::to_string(list.x1 + 60) + " " +
          std::to_string(list.y1 + 200));
    shell("xdotool windowfocus --sync " + window + " key Down Down Down");
    std::vector<int> band;
    for (int attempt = 0; attempt < 40; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        if (!screenshot(window, dir, picture))
            continue;
        band = selectionBand(picture, list);
        if (band.size() == 2)
            break;
    }
    ASSERT_EQ(band.size(), 2u) << "one row is marked as chosen";
    const int rowHeight = band[1] - band[0];
    EXPECT_GE(rowHeight, 12);
    EXPECT_LE(rowHeight, 26);
    EXPECT_NEAR(band[0] - list.y1, 2 * rowHeight, 8) << "the marked row is the third";

    shell("xdotool windowfocus --sync " + window + " key Return");
    EXPECT_EQ(dialog.waitForResult(20000), "666 2");
}

TEST(LaunchDialogX11, EscapeLeaves)
{
    DialogProcess dialog;
    ASSERT_TRUE(dialog.started());
    const std::string window = findDialogWindow();
    ASSERT_FALSE(window.empty());
    shell("xdotool windowfocus --sync " + window + " key Down Escape");
    EXPECT_EQ(dialog.waitForResult(20000), "999 0");
}
