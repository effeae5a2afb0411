// The program's command line on a real X server: each good form starts what it says, each bad
// form prints its line and ends with 2 without a window, --seconds ends the show by itself.
#include "QuelvaneRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace qv::test;

namespace {

std::string joined(const std::vector<std::string>& args)
{
    std::string text = "quelvane";
    for (const std::string& a : args)
        text += " " + a;
    return text;
}

// The first line of a text (without its newline).
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

} // namespace

TEST(CommandLineX11, GoodFormsStartTheShowTheyAskFor)
{
    struct Case {
        std::vector<std::string> args;
        int width, height;
        bool fullScreen;
        bool sound;
        int dialogDowns; // -1: no dialog may appear; otherwise Down presses, then Return, in the dialog
    };
    // The test's X screen is 1920 x 1080 with no other modes: a full-screen show covers it whatever
    // mode it asked for (the mode change fails and the show runs on, as it always has).
    const Case cases[] = {
        {{"--mode", "320x200", "--windowed"}, 320, 200, false, true, -1},
        {{"-m", "0", "-w", "--display", "0", "--no-sound"}, 320, 200, false, false, -1},
        {{"-m", "2", "--windowed"}, 640, 480, false, true, -1},
        {{"--mode", "1920x1080"}, 1920, 1080, true, true, -1},
        {{"--mode", "0", "--no-sound"}, 1920, 1080, true, false, -1},
        {{"--windowed"}, 320, 200, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        TempDir dir;
        QuelvaneRun program(dir, c.args);
        ASSERT_TRUE(program.started());
        if (c.dialogDowns >= 0) {
            const std::string dialog = waitForWindow(kDialogTitle, 30);
            ASSERT_FALSE(dialog.empty()) << "the dialog comes first without --mode; " << program.errors();
            std::string keys;
            for (int i = 0; i < c.dialogDowns; ++i)
                keys += " Down";
            shell("xdotool windowfocus --sync " + dialog + " key --delay 30" + keys + " Return");
        }
        const std::string window = waitForWindow(kShowTitle, 60);
        ASSERT_FALSE(window.empty()) << "no show window; " << program.errors();
        if (c.dialogDowns < 0) {
            EXPECT_EQ(shellOutput("xdotool search --name '^" + std::string(kDialogTitle) + "$'"), "")
                << "--mode skips the dialog";
        }

        // A full-screen window at a mode the server lacks is grown to cover the screen just
        // after it appears: give a loaded machine a moment before reading its final geometry.
        WindowGeometry g;
        ASSERT_TRUE(windowGeometry(window, g));
        for (int i = 0; i < 50 && (g.width != c.width || g.height != c.height); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ASSERT_TRUE(windowGeometry(window, g));
        }
        EXPECT_EQ(g.width, c.width);
        EXPECT_EQ(g.height, c.height);
        EXPECT_NE(windowClass(window).find(c.fullScreen ? "QuelvaneWinFSClass" : "\"QuelvaneWinClass\""),
                  std::string::npos)
            << windowClass(window);
        // Full screen covers the screen from its corner; a window is centred.
        EXPECT_EQ(g.x, c.fullScreen ? 0 : (1920 - c.width) / 2);
        EXPECT_EQ(g.y, c.fullScreen ? 0 : (1080 - c.height) / 2);

        if (c.sound) {
            for (int i = 0; i < 100 && program.sound().empty(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_FALSE(program.sound().empty()) << "the soundtrack reaches the sound device";
        }
        pressEscape(window);
        EXPECT_EQ(program.waitForExit(std::chrono::seconds(30)), 0) << program.errors();
        EXPECT_EQ(program.soundDeviceOpened(), c.sound) << "--no-sound opens no sound device";
    }
}

TEST(CommandLineX11, SecondsEndsAWindowedShowByItself)
{
    TempDir dir;
    QuelvaneRun program(dir, {"--mode", "2", "--windowed", "--seconds", "3"});
    ASSERT_TRUE(program.started());
    const std::string window = waitForWindow(kShowTitle, 60);
    ASSERT_FALSE(window.empty()) << program.errors();
    EXPECT_EQ(shellOutput("xdotool getwindowname " + window), kShowTitle);
    WindowGeometry g;
    ASSERT_TRUE(windowGeometry(window, g));
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 480);
    EXPECT_EQ(g.x, (1920 - 640) / 2);
    EXPECT_EQ(g.y, (1080 - 480) / 2);
    EXPECT_NE(windowClass(window).find("\"QuelvaneWinClass\""), std::string::npos) << windowClass(window);

    const int status = program.waitForExit(std::chrono::seconds(60));
    const double seconds = program.secondsRunning();
    EXPECT_EQ(status, 0) << program.errors();
    // Three seconds of the show's own time, which starts before its window opens.
    EXPECT_GE(seconds, 3.0);
    EXPECT_LT(seconds, 30.0);
    std::printf("--seconds 3 ended the program %.2f s after it started\n", seconds);

    const std::string sound = program.sound();
    EXPECT_GT(sound.size(), 44100u) << "the soundtrack reached the sound device";
    EXPECT_GT(nonZeroBytes(sound), sound.size() / 4) << "and it was not silence";
}

TEST(CommandLineX11, InformationAndBadFormsOpenNoWindow)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* output;    // start of standard output
        const char* firstError; // start of the first line of standard error
    };
    const Case cases[] = {
        {{"--help"}, 0, "Quelvane, a real-time audiovisual show.", ""},
        {{"-h"}, 0, "Quelvane, a real-time audiovisual show.", ""},
        {{"--version"}, 0, "quelvane 1.", ""},
        {{"--list-modes"}, 0, "0   320x200\n1   640x400\n", ""},
        {{"--bogus"}, 2, "", "quelvane: unknown option '--bogus'"},
        {{"--mode", "1921x1080"}, 2, "", "quelvane: --mode: '1921x1080' is not a listed mode"},
        {{"--mode", "23"}, 2, "", "quelvane: --mode: '23' is not a listed mode"},
        {{"--mode", "abc"}, 2, "", "quelvane: --mode: 'abc' is not a listed mode"},
        {{"--mode", "0", "--display", "1"}, 2, "", "quelvane: --display: there is no display 1 (1 display"},
        {{"--seconds", "0"}, 2, "", "quelvane: --seconds: '0' is not a number of seconds above 0"},
        {{"--mode", "0", "--seconds", "-1"}, 2, "", "quelvane: --seconds: '-1' is not a number of seconds above 0"},
        {{"--seconds", "soon"}, 2, "", "quelvane: --seconds: 'soon' is not a number of seconds above 0"},
    };

    // Every window made or shown on the server while the cases run.
    TempDir dir;
    const std::string events = dir.file("events.txt");
    ChildProgram watcher("/bin/sh", nullptr, {"-c", "exec stdbuf -oL xev -root -event substructure > " + events});
    ASSERT_TRUE(watcher.started());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string eventsBefore = readFile(events);

    for (const Case& c : cases) {
        SCOPED_TRACE(joined(c.args));
        TempDir runDir;
        QuelvaneRun program(runDir, c.args);
        ASSERT_TRUE(program.started());
        EXPECT_EQ(program.waitForExit(std::chrono::seconds(30)), c.status);
        EXPECT_EQ(program.output().rfind(c.output, 0), 0u) << program.output();
        const std::string errors = program.errors();
        if (c.status == 0) {
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_EQ(firstLine(errors).rfind(c.firstError, 0), 0u) << errors;
            EXPECT_EQ(errors.substr(errors.find('\n') + 1), "Try 'quelvane --help'\n");
        }
        EXPECT_FALSE(program.soundDeviceOpened());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string eventsDuring = readFile(events).substr(eventsBefore.size());
    EXPECT_EQ(eventsDuring.find("CreateNotify"), std::string::npos) << eventsDuring;
    EXPECT_EQ(eventsDuring.find("MapNotify"), std::string::npos) << eventsDuring;

    // The watcher does see a window the program opens.
    TempDir runDir;
    QuelvaneRun shown(runDir, {"--mode", "0", "--windowed", "--no-sound", "--seconds", "0.5"});
    EXPECT_EQ(shown.waitForExit(std::chrono::seconds(60)), 0) << shown.errors();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_NE(readFile(events).find("MapNotify", eventsBefore.size()), std::string::npos);
}
