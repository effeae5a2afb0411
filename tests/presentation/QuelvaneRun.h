// The quelvane program run with arguments on the test's X server: sound to SDL's disk driver,
// standard output and error to files, and what the tests ask of its window.
#pragma once

#include "tests/support/XSession.h"

#include <chrono>
#include <string>
#include <vector>

namespace qv::test {

const char* const kShowTitle = "peace and quite";
const char* const kDialogTitle = "Quelvane - burning flames / smoky embers";

class QuelvaneRun : public ChildProgram {
public:
    QuelvaneRun(const TempDir& dir, const std::vector<std::string>& args)
        : ChildProgram(
              QV_QUELVANE_PATH,
              [&dir] {
                  setenv("SDL_AUDIODRIVER", "disk", 1);
                  setenv("SDL_DISKAUDIOFILE", dir.file("sound.raw").c_str(), 1);
                  unsetenv("SDL_VIDEODRIVER");
                  redirectOutput(dir.file("stdout.txt"), dir.file("stderr.txt"));
              },
              args),
          mDir(dir), mStarted(std::chrono::steady_clock::now())
    {}

    std::string output() const { return readFile(mDir.file("stdout.txt")); }
    std::string errors() const { return readFile(mDir.file("stderr.txt")); }
    // What reached the sound device (empty when no device was opened).
    std::string sound() const { return readFile(mDir.file("sound.raw")); }
    bool soundDeviceOpened() const { return fileSize(mDir.file("sound.raw")) >= 0; }
    // Seconds since the program was started.
    double secondsRunning() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - mStarted).count();
    }

private:
    const TempDir& mDir;
    std::chrono::steady_clock::time_point mStarted;
};

// The window's WM_CLASS as xprop prints it ("QuelvaneWinClass" windowed, "QuelvaneWinFSClass" full screen).
inline std::string windowClass(const std::string& window)
{
    return shellOutput("xprop -id " + window + " WM_CLASS");
}

// Presses and releases Escape in the window (released explicitly: the window may close on the press).
inline void pressEscape(const std::string& window)
{
    shell("xdotool windowfocus --sync " + window + " key Escape; xdotool keyup Escape");
}

// Samples that are not silence in a raw sound capture.
inline std::size_t nonZeroBytes(const std::string& sound)
{
    std::size_t count = 0;
    for (char b : sound)
        count += b != 0;
    return count;
}

} // namespace qv::test
