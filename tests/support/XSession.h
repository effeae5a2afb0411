// Test support for runs on a real X server: shell commands, temporary folders, child programs,
// window lookup with xdotool, window icons read with xprop and screenshots read back as RGB pixels.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace qv::test {

// Output and exit status of a shell command (-1 when it did not exit normally).
struct ShellResult {
    int status = -1;
    std::string output;
};

inline ShellResult shell(const std::string& command)
{
    ShellResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// The text without trailing newlines and spaces.
inline std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

// A shell command's output, trimmed.
inline std::string shellOutput(const std::string& command) { return trimmed(shell(command).output); }

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Size of a file in bytes, -1 when it does not exist.
inline long fileSize(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// A temporary folder, removed with everything in it at the end of the scope.
class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/qv-test-XXXXXX";
        if (mkdtemp(pattern))
            mPath = pattern;
    }
    ~TempDir()
    {
        if (!mPath.empty())
            shell("rm -rf '" + mPath + "'");
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return mPath; }
    std::string file(const char* name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

// A program run in a child process with the given arguments. `prepare` runs in the child before
// the program starts (environment, redirections); the child is killed if it is still running at
// the end of the scope.
class ChildProgram {
public:
    ChildProgram(const std::string& path, const std::function<void()>& prepare,
                 const std::vector<std::string>& args = {})
    {
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        mPid = fork();
        if (mPid == 0) {
            if (prepare)
                prepare();
            execv(path.c_str(), argv.data());
            _exit(127);
        }
    }
    ~ChildProgram()
    {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool started() const { return mPid > 0; }
    // The running child's process id (-1 once it has ended).
    pid_t pid() const { return mPid; }
    // The signal that killed the program, 0 when it exited (valid after waitForExit).
    int killedBy() const { return mKilledBy; }

    // The exit status (128 + signal when killed), or -1 when the program is still running after `timeout`.
    int waitForExit(std::chrono::milliseconds timeout)
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            int status = 0;
            if (mPid > 0 && waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                mKilledBy = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() >= end)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

private:
    pid_t mPid = -1;
    int mKilledBy = 0;
};

// Sends stdout and stderr of the calling (child) process to files; ends it when that fails.
inline void redirectOutput(const std::string& out, const std::string& err)
{
    if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
        _exit(126);
}

// The first visible window whose whole title is `title`, waiting up to `seconds`; empty when none.
inline std::string waitForWindow(const std::string& title, int seconds)
{
    return shellOutput("timeout " + std::to_string(seconds) + " xdotool search --sync --onlyvisible --name '^" + title +
                       "$' 2>/dev/null | head -n 1");
}

// A window's _NET_WM_ICON as numbers: width, height, then width x height pixels as 0xAARRGGBB,
// rows top first (several icons follow one another). Empty when the window has none.
inline std::vector<uint32_t> windowIcon(const std::string& window)
{
    const std::string text =
        shellOutput("xprop -id " + window + " -notype -f _NET_WM_ICON 32c '=$0+' _NET_WM_ICON 2>/dev/null");
    std::vector<uint32_t> values;
    const std::size_t start = text.find("_NET_WM_ICON=");
    if (start == std::string::npos)
        return values;
    const char* p = text.c_str() + start + std::strlen("_NET_WM_ICON=");
    for (;;) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(p, &end, 10);
        if (end == p)
            break;
        values.push_back(uint32_t(value));
        p = end;
        while (*p == ',' || *p == ' ')
            ++p;
    }
    return values;
}

// Where a window is on the screen and its size, as xdotool reports them.
struct WindowGeometry {
    int x = -1, y = -1, width = 0, height = 0;
};

// The geometry of an X window; false when it cannot be read.
inline bool windowGeometry(const std::string& window, WindowGeometry& geometry)
{
    const std::string text = shell("xdotool getwindowgeometry --shell " + window + " 2>/dev/null").output;
    return std::sscanf(text.c_str(), "WINDOW=%*d X=%d Y=%d WIDTH=%d HEIGHT=%d", &geometry.x, &geometry.y,
                       &geometry.width, &geometry.height) == 4;
}

// An RGB picture, rows top first.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3]; }
    // The brightest of the three channels at (x, y).
    int brightness(int x, int y) const
    {
        const unsigned char* p = at(x, y);
        return std::max({int(p[0]), int(p[1]), int(p[2])});
    }
};

// Reads a binary PPM (P6, 8 bits per channel).
inline bool readPpm(const std::string& path, Picture& picture)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    int maxValue = 0;
    bool ok = std::fscanf(f, "P6 %d %d %d", &picture.width, &picture.height, &maxValue) == 3 && maxValue == 255 &&
              std::fgetc(f) != EOF && picture.width > 0 && picture.height > 0;
    if (ok) {
        picture.rgb.resize(std::size_t(picture.width) * std::size_t(picture.height) * 3);
        ok = std::fread(picture.rgb.data(), 1, picture.rgb.size(), f) == picture.rgb.size();
    }
    std::fclose(f);
    return ok;
}

// A screenshot of an X window (or "root") through ImageMagick, read back as pixels.
inline bool screenshot(const std::string& window, const TempDir& dir, Picture& picture)
{
    const std::string png = dir.file("shot.png"), ppm = dir.file("shot.ppm");
    if (shell("import -window " + window + " " + png + " && convert " + png + " -depth 8 " + ppm).status != 0)
        return false;
    return readPpm(ppm, picture);
}

} // namespace qv::test
