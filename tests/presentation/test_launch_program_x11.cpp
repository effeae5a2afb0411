// The quelvane program on a real X server: leaving the dialog, starting the show, and failing without a display.
#include "tests/support/XSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

using namespace qv::test;

namespace {

const char* kDialogTitle = "Quelvane - burning flames / smoky embers";

// The quelvane executable in a child process with its stderr in a file and sound going to a file.
class Program : public ChildProgram {
public:
    Program(const TempDir& dir, bool withDisplay)
        : ChildProgram(QV_QUELVANE_PATH,
                       [&] {
                           setenv("SDL_AUDIODRIVER", "disk", 1);
                           setenv("SDL_DISKAUDIOFILE", dir.file("sound.raw").c_str(), 1);
                           if (!withDisplay) {
                               // A session with no window system at all and no driver asked for:
                               // SDL must not fall back to drawing nowhere.
                               unsetenv("DISPLAY");
                               unsetenv("WAYLAND_DISPLAY");
                               unsetenv("SDL_VIDEODRIVER");
                               setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
                           }
                           redirectOutput("/dev/null", dir.file("stderr.txt"));
                       }),
          mErr(dir.file("stderr.txt")), mSound(dir.file("sound.raw"))
    {}

    // The exit status, or -1 when the program did not end within the time.
    int waitForExit(int seconds) { return ChildProgram::waitForExit(std::chrono::seconds(seconds)); }
    std::string errors() const { return readFile(mErr); }
    const std::string& soundFile() const { return mSound; }

private:
    std::string mErr, mSound;
};

} // namespace

TEST(LaunchProgramX11, EscapeInTheDialogEndsWithZeroWithoutAWindowOrSound)
{
    TempDir dir;
    Program program(dir, true);
    const std::string dialog = waitForWindow(kDialogTitle, 20);
    ASSERT_FALSE(dialog.empty()) << program.errors();
    shellOutput("xdotool windowfocus --sync " + dialog + " key Escape");
    EXPECT_EQ(program.waitForExit(20), 0);
    EXPECT_EQ(program.errors(), "");
    EXPECT_EQ(shellOutput("xdotool search --name '^peace and quite$'"), "") << "no show window";
    EXPECT_EQ(fileSize(program.soundFile()), -1) << "no sound device was opened";
}

TEST(LaunchProgramX11, WithoutADisplayItSaysWhyAndFails)
{
    TempDir dir;
    Program program(dir, false);
    EXPECT_EQ(program.waitForExit(20), 1);
    const std::string errors = program.errors();
    EXPECT_EQ(errors.rfind("quelvane: Cannot open the launch dialog: ", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

TEST(LaunchProgramX11, EnterStartsTheShowWhichEscapeEnds)
{
#ifndef QV_HAVE_SOUNDTRACK
    GTEST_SKIP() << "the build has no soundtrack resource";
#endif
    TempDir dir;
    Program program(dir, true);
    const std::string dialog = waitForWindow(kDialogTitle, 20);
    ASSERT_FALSE(dialog.empty()) << program.errors();
    // Row 0 (320x200) keeps the software renderer's work small.
    shellOutput("xdotool windowfocus --sync " + dialog + " key Down Return");
    const std::string show = waitForWindow("peace and quite", 60);
    ASSERT_FALSE(show.empty()) << program.errors();
    // The soundtrack reaches the sound device while the show runs.
    for (int i = 0; i < 100 && fileSize(program.soundFile()) <= 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GT(fileSize(program.soundFile()), 0);
    shellOutput("xdotool windowfocus --sync " + show + " key Escape");
    EXPECT_EQ(program.waitForExit(60), 0) << program.errors();
}
