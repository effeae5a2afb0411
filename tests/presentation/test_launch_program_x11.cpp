// The quelvane program on a real X server: leaving the dialog, starting the show, and failing without a display.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* kDialogTitle = "Quelvane - burning flames / smoky embers";

std::string shellOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[1024];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return out;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

long fileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// A temporary folder for the program's stderr and the captured sound.
class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/qv-program-XXXXXX";
        if (mkdtemp(pattern))
            mPath = pattern;
    }
    ~TempDir()
    {
        if (!mPath.empty())
            shellOutput("rm -rf '" + mPath + "'");
    }
    std::string file(const char* name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// The quelvane executable in a child process with its stderr in a file and sound going to a file.
class Program {
public:
    Program(const TempDir& dir, bool withDisplay) : mErr(dir.file("stderr.txt")), mSound(dir.file("sound.raw"))
    {
        mPid = fork();
        if (mPid == 0) {
            std::freopen(mErr.c_str(), "w", stderr);
            setenv("SDL_AUDIODRIVER", "disk", 1);
            setenv("SDL_DISKAUDIOFILE", mSound.c_str(), 1);
            if (!withDisplay) {
                unsetenv("DISPLAY");
                unsetenv("WAYLAND_DISPLAY");
                setenv("SDL_VIDEODRIVER", "x11", 1);
            }
            execl(QV_QUELVANE_PATH, "quelvane", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~Program()
    {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }

    // The exit status, or -1 when the program did not end within the time.
    int waitForExit(int seconds)
    {
        for (int i = 0; i < seconds * 20; ++i) {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    std::string errors() const { return readFile(mErr); }
    const std::string& soundFile() const { return mSound; }

private:
    pid_t mPid = -1;
    std::string mErr, mSound;
};

std::string waitForWindow(const std::string& title, int seconds)
{
    return shellOutput("timeout " + std::to_string(seconds) + " xdotool search --sync --onlyvisible --name '^" + title +
                       "$' 2>/dev/null | head -n 1");
}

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
