// The recorder's progress report: one line kept up to date on a terminal, a line every 10 % elsewhere.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace qv {
namespace record {

// Reports frames done out of a total: percentage, frames, speed (frames per second and times
// real time) and the time left. On a terminal one line is rewritten in place a few times a
// second; off a terminal a line is printed each time another 10 % is done.
class Progress {
public:
    // Reports to `out` (null: nothing); the total may be 0 when unknown.
    Progress(std::FILE* out, uint64_t totalFrames, int32_t frameRate);

    // Starts the clock the speed is measured on.
    void start();
    // Notes that `done` frames are finished.
    void update(uint64_t done);
    // Ends the progress line (on a terminal, with the last figures) before other lines follow.
    void end(uint64_t done);
    // Prints a line of its own.
    void say(const std::string& line);
    // The progress line for `done` frames after `seconds` of recording.
    std::string describe(uint64_t done, double seconds) const;

private:
    double secondsSinceStart() const;

    std::FILE* mOut;
    bool mTerminal;
    uint64_t mTotal;
    int32_t mFrameRate;
    std::chrono::steady_clock::time_point mStart;
    double mLastShown = -1.0;
    uint64_t mNextTenth = 1;
    bool mLineOpen = false;
};

} // namespace record
} // namespace qv
