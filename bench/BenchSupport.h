// What every benchmark program shares: a headless GL window, frame timing, a picture hash and the
// name=value figures (its own, and reading another program's).
#pragma once

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace qv::bench {

// Prints "<program>: <message>" on the error stream and ends the process with status 1.
[[noreturn]] void fail(const std::string& program, const std::string& message);

// What every frame benchmark takes first: WIDTH HEIGHT FRAMES, then its own options.
struct FrameArguments {
    int width = 0;
    int height = 0;
    int frames = 0;
    std::vector<std::string> options; // the arguments after FRAMES, in order
};
// Reads WIDTH HEIGHT FRAMES (a positive size, at least minFrames frames); on a missing or bad one
// prints "usage: <usage>" on the error stream and ends the process with status 2.
FrameArguments readFrameArguments(int argc, char** argv, const char* usage, int minFrames = 1);

// A window with a current GL context, made the way the renderer makes one (the same attributes
// for the same sample count), vsync off. SDL's offscreen driver unless the caller chose another.
class BenchWindow {
public:
    // Starts SDL video and opens the window; any failure ends the program through fail().
    BenchWindow(const char* program, int width, int height, int samples = 0);
    ~BenchWindow();
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    // Samples per pixel of the context as the driver made it.
    int samples() const;
    // Takes the window's events (an offscreen window has few) and swaps its buffers.
    void present();

private:
    SDL_Window* mWindow = nullptr;
    SDL_GLContext mContext = nullptr;
};

// Intervals from the start of one frame to the start of the next, in milliseconds.
class FrameTimer {
public:
    // Marks the start of a frame; from the second mark on, the interval since the last one is kept.
    void frameStarts();
    const std::vector<double>& intervalsMs() const { return mIntervals; }

private:
    std::vector<double> mIntervals;
    std::chrono::steady_clock::time_point mLast;
    bool mStarted = false;
};

// The middle value (the upper of the two middle ones for an even count); 0 for none.
double median(std::vector<double> values);

// FNV-1a hash of the RGBA bytes of the bound read framebuffer's w x h pixels (rows bottom up),
// and the count of pixels whose red is not 0: two programs drew the same picture when both agree.
struct PictureHash {
    uint64_t hash = 0;
    long litPixels = 0;
};
PictureHash hashPicture(int width, int height);

// One figure as a line "name=value": milliseconds and ratios with three decimals.
void printFigure(const char* name, double value);
void printFigure(const char* name, const std::string& value);
template <typename Integer, std::enable_if_t<std::is_integral_v<Integer>, int> = 0>
void printFigure(const char* name, Integer value)
{
    printFigure(name, std::to_string(value));
}
// The picture hash as picture_hash=<16 hex digits> and picture_lit_pixels=<count>.
void printPicture(const PictureHash& picture);

// Runs a shell command and returns the name=value lines it printed; false when it could not be
// run or ended with a status other than 0.
bool readFigures(const std::string& command, std::map<std::string, std::string>& figures);

} // namespace qv::bench
