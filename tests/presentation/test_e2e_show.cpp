// End to end on a real X server: the quelvane program, its dialog driven with xdotool, the
// full-screen show, its sound on SDL's disk driver, and Escape.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* kDialogTitle = "Quelvane - burning flames / smoky embers";
const char* kShowTitle = "peace and quite";

struct CommandResult {
    int status;
    std::string output;
};

CommandResult shell(const std::string& command)
{
    CommandResult result{-1, {}};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/qv-e2e-XXXXXX";
        if (mkdtemp(pattern))
            mPath = pattern;
    }
    ~TempDir()
    {
        if (!mPath.empty())
            shell("rm -rf '" + mPath + "'");
    }
    const std::string& path() const { return mPath; }

private:
    std::string mPath;
};

// The quelvane program in a child process with its own sound driver settings.
class ShowProcess {
public:
    ShowProcess(const std::string& dir, const std::string& audioDriver, const std::string& diskFile)
    {
        mPid = fork();
        if (mPid == 0) {
            setenv("SDL_AUDIODRIVER", audioDriver.c_str(), 1);
            if (!diskFile.empty())
                setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
            unsetenv("SDL_VIDEODRIVER");
            const std::string out = dir + "/stdout.txt", err = dir + "/stderr.txt";
            if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr))
                _exit(126);
            execl(QUELVANE_EXE, QUELVANE_EXE, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~ShowProcess()
    {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }
    bool started() const { return mPid > 0; }

    // Waits up to `timeout` for the program to end; its exit status, or -1 if it is still running
    // (or was ended by a signal).
    int waitForExit(std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            const pid_t r = waitpid(mPid, &status, WNOHANG);
            if (r == mPid) {
                mPid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

private:
    pid_t mPid = -1;
};

std::string findWindow(const char* title, int seconds)
{
    return trimmed(shell("timeout " + std::to_string(seconds) + " xdotool search --sync --onlyvisible --name '^" +
                         std::string(title) + "$' | head -n 1")
                       .output);
}

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    int brightness(int x, int y) const
    {
        const unsigned char* p = &rgb[(std::size_t(y) * width + x) * 3];
        return std::max({int(p[0]), int(p[1]), int(p[2])});
    }
};

bool screenshot(const std::string& window, const std::string& dir, Picture& picture)
{
    const std::string png = dir + "/shot.png", ppm = dir + "/shot.ppm";
    if (shell("import -window " + window + " " + png + " && convert " + png + " -depth 8 " + ppm).status != 0)
        return false;
    FILE* f = std::fopen(ppm.c_str(), "rb");
    if (!f)
        return false;
    int maxValue = 0;
    bool ok = std::fscanf(f, "P6 %d %d %d", &picture.width, &picture.height, &maxValue) == 3 && maxValue == 255 &&
              std::fgetc(f) != EOF && picture.width > 0 && picture.height > 0;
    if (ok) {
        picture.rgb.resize(std::size_t(picture.width) * picture.height * 3);
        ok = std::fread(picture.rgb.data(), 1, picture.rgb.size(), f) == picture.rgb.size();
    }
    std::fclose(f);
    return ok;
}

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
    const std::string dialog = findWindow(kDialogTitle, 30);
    if (dialog.empty())
        return {};
    std::string keys;
    for (int i = 0; i < downs; ++i)
        keys += " Down";
    shell("xdotool windowfocus --sync " + dialog + " key --delay 30" + keys + " Return");
    return findWindow(kShowTitle, 60);
}

// Waits until the show's picture has a ring and trails, or gives up after a while.
Picture waitForRingAndTrails(const std::string& window, const std::string& dir, RingCount& count)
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
    const std::string audio = dir.path() + "/audio.raw";
    ShowProcess show(dir.path(), "disk", audio);
    ASSERT_TRUE(show.started());

    // Row 17 is 1920x1080 (1080p), the size of the test's X screen.
    const std::string window = startThroughDialog(18);
    ASSERT_FALSE(window.empty()) << "no show window; stderr: " << readFile(dir.path() + "/stderr.txt");
    EXPECT_EQ(trimmed(shell("xdotool getwindowname " + window).output), kShowTitle);
    EXPECT_NE(shell("xdotool getwindowgeometry " + window).output.find("1920x1080"), std::string::npos);

    RingCount count;
    const Picture picture = waitForRingAndTrails(window, dir.path(), count);
    EXPECT_EQ(picture.width, 1920);
    EXPECT_EQ(picture.height, 1080);
    EXPECT_GT(count.onRing, 500) << "the ring of balls";
    EXPECT_GT(count.inside, 200) << "the fed-back trails";

    double seconds = 0.0;
    int status = -1;
    ASSERT_TRUE(quitWithEscape(window, show, seconds, status)) << "Escape did not end the show";
    EXPECT_EQ(status, 0);
    EXPECT_LT(seconds, 1.0) << "Escape took " << seconds << " s";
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
    ShowProcess show(dir.path(), "no-such-driver", "");
    ASSERT_TRUE(show.started());

    // Starting without touching the list opens the default 1920x1080 mode.
    const std::string window = startThroughDialog(0);
    ASSERT_FALSE(window.empty()) << "no show window; stderr: " << readFile(dir.path() + "/stderr.txt");
    RingCount count;
    waitForRingAndTrails(window, dir.path(), count);
    EXPECT_GT(count.onRing, 500);
    EXPECT_GT(count.inside, 200);

    double seconds = 0.0;
    int status = -1;
    ASSERT_TRUE(quitWithEscape(window, show, seconds, status));
    EXPECT_EQ(status, 0);
    EXPECT_LT(seconds, 1.0);
    const std::string err = readFile(dir.path() + "/stderr.txt");
    EXPECT_FALSE(err.empty()) << "one line should say the show runs silently";
    std::printf("stderr: %s", err.c_str());
}
