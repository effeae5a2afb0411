// The quelvane program on a real X server under faults: quit signals in the show and in the
// dialog, the X server going away, no window system at all, and an Enter held before it starts.
#include "tests/support/PrivateXServer.h"
#include "tests/support/XSession.h"

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

using namespace qv::test;

namespace {

const char* kDialogTitle = "Quelvane - burning flames / smoky embers";
const char* kShowTitle = "peace and quite";

struct Options {
    std::string display;          // the shared test server when empty
    bool ignoreInterrupt = false; // started with SIGINT ignored, as a background job of a script
    bool noWindowSystem = false;  // nothing in the environment names a window system
};

// The quelvane executable with silent sound and its stderr in a file.
class Quelvane : public ChildProgram {
public:
    Quelvane(const TempDir& dir, const Options& options)
        : ChildProgram(QV_QUELVANE_PATH,
                       [&] {
                           setenv("SDL_AUDIODRIVER", "dummy", 1);
                           unsetenv("SDL_VIDEODRIVER");
                           if (!options.display.empty())
                               setenv("DISPLAY", options.display.c_str(), 1);
                           if (options.noWindowSystem) {
                               for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR"})
                                   unsetenv(name);
                           }
                           // As from a terminal, whatever the test runner was started with.
                           for (int s : {SIGINT, SIGTERM, SIGHUP})
                               signal(s, SIG_DFL);
                           if (options.ignoreInterrupt)
                               signal(SIGINT, SIG_IGN);
                           redirectOutput("/dev/null", dir.file("stderr.txt"));
                       }),
          mErr(dir.file("stderr.txt"))
    {}

    std::string errors() const { return readFile(mErr); }
    bool running() { return waitForExit(std::chrono::milliseconds(0)) == -1; }

    // Waits for the exit; `seconds` is how long it took from `since`.
    int waitAndTime(std::chrono::steady_clock::time_point since, double& seconds)
    {
        const int status = waitForExit(std::chrono::seconds(20));
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
        return status;
    }

private:
    std::string mErr;
};

// How soon the program must end after a signal or the loss of its X server. On an idle machine
// it takes about 0.2 s after a signal (a frame, the mode restored, the clean-up) and a few
// milliseconds after the server goes; the margin is for a loaded test machine, where the
// frame in flight alone can take a second. A hang, or a show running on to its own end, fails.
constexpr double kPromptSeconds = 3.0;

int lineCount(const std::string& text) { return int(std::count(text.begin(), text.end(), '\n')); }

// The screen's size as "W H".
std::string screenSize(const std::string& prefix = "") { return shellOutput(prefix + "xdotool getdisplaygeometry"); }

// Lets the test server switch to 320 × 200 (Xvfb starts with its one screen size only), so
// the show's display-mode change and its restoration are real.
void offerSmallMode()
{
    if (shell("xrandr | grep -q '^ *320x200 '").status == 0)
        return;
    const std::string output = shellOutput("xrandr | awk '/ connected/ {print $1; exit}'");
    ASSERT_FALSE(output.empty()) << "xrandr found no output";
    shell("xrandr --newmode qv320x200 5.0 320 328 360 400 200 201 204 210 2>/dev/null");
    ASSERT_EQ(shell("xrandr --addmode " + output + " qv320x200").status, 0);
}

// Picks row 0 (320x200) in the dialog and starts; returns the show's window, or empty.
std::string startSmallShow(const std::string& dialog, const std::string& prefix = "")
{
    shell(prefix + "xdotool windowfocus --sync " + dialog + " key --delay 30 Down Return");
    return shellOutput(prefix + "timeout 60 xdotool search --sync --onlyvisible --name '^" +
                       std::string(kShowTitle) + "$' 2>/dev/null | head -n 1");
}

// Releases a key pressed with XTEST however the test ends (the next test must not start with it held).
class HeldKey {
public:
    explicit HeldKey(std::string key) : mKey(std::move(key)) { shell("xdotool keydown " + mKey); }
    ~HeldKey() { release(); }
    void release() { shell("xdotool keyup " + mKey); }

private:
    std::string mKey;
};

} // namespace

TEST(ProgramFaultsX11, QuitSignalsEndTheShowCleanlyAndKillItWithTheSignal)
{
    offerSmallMode();
    const std::string desktop = screenSize();
    ASSERT_EQ(desktop, "1920 1080");
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        TempDir dir;
        Quelvane program(dir, {});
        const std::string dialog = waitForWindow(kDialogTitle, 30);
        ASSERT_FALSE(dialog.empty()) << program.errors();
        const std::string show = startSmallShow(dialog);
        ASSERT_FALSE(show.empty()) << program.errors();
        EXPECT_EQ(screenSize(), "320 200") << "the show changes the display mode";

        const auto sent = std::chrono::steady_clock::now();
        ASSERT_EQ(kill(program.pid(), sig), 0);
        double seconds = 0.0;
        const int status = program.waitAndTime(sent, seconds);
        EXPECT_EQ(status, 128 + sig);
        EXPECT_EQ(program.killedBy(), sig) << "killed by the signal, as a shell tells by 130 or 143";
        EXPECT_LT(seconds, kPromptSeconds);
        EXPECT_EQ(screenSize(), desktop) << "the display mode is restored";
        EXPECT_EQ(program.errors(), "");
        std::printf("%s to exit: %.3f s\n", strsignal(sig), seconds);
        std::fflush(stdout); // before the next child copies the buffer
    }
}

TEST(ProgramFaultsX11, AQuitSignalClosesTheDialogAndKillsTheProgram)
{
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        TempDir dir;
        Quelvane program(dir, {});
        ASSERT_FALSE(waitForWindow(kDialogTitle, 30).empty()) << program.errors();
        const auto sent = std::chrono::steady_clock::now();
        ASSERT_EQ(kill(program.pid(), sig), 0);
        double seconds = 0.0;
        program.waitAndTime(sent, seconds);
        EXPECT_EQ(program.killedBy(), sig);
        EXPECT_LT(seconds, kPromptSeconds);
        EXPECT_EQ(program.errors(), "");
        EXPECT_EQ(shellOutput("xdotool search --name '^" + std::string(kShowTitle) + "$'"), "") << "no show";
        std::printf("%s in the dialog to exit: %.3f s\n", strsignal(sig), seconds);
        std::fflush(stdout);
    }
}

TEST(ProgramFaultsX11, AnInterruptIgnoredAtStartStaysIgnored)
{
    TempDir dir;
    Options options;
    options.ignoreInterrupt = true;
    Quelvane program(dir, options);
    const std::string dialog = waitForWindow(kDialogTitle, 30);
    ASSERT_FALSE(dialog.empty()) << program.errors();
    ASSERT_EQ(kill(program.pid(), SIGINT), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(program.running()) << "the ignored interrupt closed the dialog";
    shell("xdotool windowfocus --sync " + dialog + " key Escape");
    EXPECT_EQ(program.waitForExit(std::chrono::seconds(20)), 0);
    EXPECT_EQ(program.killedBy(), 0);
}

TEST(ProgramFaultsX11, EnterHeldBeforeTheProgramStartsLeavesTheDialogOpenUntilPressedAgain)
{
    TempDir dir;
    HeldKey enter("Return");
    Quelvane program(dir, {});
    const std::string dialog = waitForWindow(kDialogTitle, 30);
    ASSERT_FALSE(dialog.empty()) << program.errors();
    // With the keyboard on the dialog, the X server repeats the held key into it.
    shell("xdotool windowfocus --sync " + dialog);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(program.running());
    EXPECT_EQ(shellOutput("xdotool search --name '^" + std::string(kShowTitle) + "$'"), "")
        << "the held Enter started the show";
    enter.release();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(program.running()) << "releasing the held Enter ended the dialog";

    const std::string show = startSmallShow(dialog);
    ASSERT_FALSE(show.empty()) << "Enter pressed in the dialog must start the show; " << program.errors();
    shell("xdotool windowfocus --sync " + show + " key Escape");
    EXPECT_EQ(program.waitForExit(std::chrono::seconds(20)), 0) << program.errors();
}

TEST(ProgramFaultsX11, TheXServerGoingAwayEndsTheProgramWithOneLine)
{
    for (bool inShow : {false, true}) {
        SCOPED_TRACE(inShow ? "under the show" : "under the dialog");
        PrivateXServer server;
        ASSERT_FALSE(server.display().empty()) << "no Xvfb of the test's own";
        TempDir dir;
        Options options;
        options.display = server.display();
        Quelvane program(dir, options);
        const std::string dialog = shellOutput(server.command("timeout 30 xdotool search --sync --onlyvisible --name '^") +
                                               kDialogTitle + "$' 2>/dev/null | head -n 1");
        ASSERT_FALSE(dialog.empty()) << program.errors();
        if (inShow) {
            ASSERT_FALSE(startSmallShow(dialog, "DISPLAY=" + server.display() + " ").empty()) << program.errors();
        }

        const auto stopping = std::chrono::steady_clock::now();
        server.stop();
        const auto stopped = std::chrono::steady_clock::now();
        double seconds = 0.0;
        const int status = program.waitAndTime(stopped, seconds);
        std::printf("%s: the server took %.3f s to stop, the program ended %.3f s later\n",
                    inShow ? "show" : "dialog", std::chrono::duration<double>(stopped - stopping).count(), seconds);
        std::fflush(stdout);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(program.killedBy(), 0) << "no crash, no core dump";
        EXPECT_LT(seconds, kPromptSeconds);
        const std::string errors = program.errors();
        EXPECT_EQ(lineCount(errors), 1) << errors;
        EXPECT_EQ(errors, "quelvane: lost the connection to the X server " + options.display + "\n");
    }
}

TEST(ProgramFaultsX11, WithNoWindowSystemAtAllOneLineAndStatus1)
{
    TempDir dir;
    Options options;
    options.noWindowSystem = true;
    Quelvane program(dir, options);
    EXPECT_EQ(program.waitForExit(std::chrono::seconds(20)), 1);
    const std::string errors = program.errors();
    EXPECT_EQ(errors, "quelvane: Cannot open the launch dialog: no window system could be reached (is DISPLAY or "
                      "WAYLAND_DISPLAY set?)\n");
}
