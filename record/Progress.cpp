// The recorder's progress lines.
#include "record/Progress.h"

#include <unistd.h>

#include <cmath>

namespace qv {
namespace record {

namespace {

// Minutes and seconds, or hours, minutes and seconds.
std::string clockText(double seconds)
{
    // Negative seconds count as 0 and the rest are rounded to whole seconds; for example, 3725.4
    // gives 3725, which prints as "1:02:05" (3725 / 3600 = 1, 62 % 60 = 2, 3725 % 60 = 5).
    const long total = long(std::lround(std::max(seconds, 0.0)));
    char text[32];
    if (total >= 3600)
        std::snprintf(text, sizeof(text), "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof(text), "%ld:%02ld", total / 60, total % 60);
    return text;
}

} // namespace

// A frame rate of 0 or less becomes 1, so describe never divides by zero. mTerminal decides
// between rewriting one line in place and printing a line per tenth.
Progress::Progress(std::FILE* out, uint64_t totalFrames, int32_t frameRate)
    : mOut(out), mTerminal(out && isatty(fileno(out))), mTotal(totalFrames), mFrameRate(frameRate > 0 ? frameRate : 1),
      mStart(std::chrono::steady_clock::now())
{
}

void Progress::start()
{
    // The constructor already sets the clock, so without start the speed is measured from
    // construction.
    mStart = std::chrono::steady_clock::now();
}

double Progress::secondsSinceStart() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - mStart).count();
}

std::string Progress::describe(uint64_t done, double seconds) const
{
    std::string line = "recording";
    char part[160];
    if (mTotal > 0) {
        // min holds the percentage at 100 when done passes the total; for example, 250 of 1000
        // shows " 25%".
        std::snprintf(part, sizeof(part), " %3d%% (%llu/%llu frames)", int(100 * std::min(done, mTotal) / mTotal),
                      (unsigned long long)done, (unsigned long long)mTotal);
    } else {
        std::snprintf(part, sizeof(part), " %llu frames", (unsigned long long)done);
    }
    line += part;
    if (seconds > 0.0 && done > 0) {
        const double fps = double(done) / seconds;
        std::snprintf(part, sizeof(part), ", %.1f fps, %.2fx real time", fps, fps / mFrameRate);
        line += part;
        // The time left is the remaining frames at the speed so far; for example, 600 frames left
        // at 30 fps shows "0:20 left".
        if (mTotal > done)
            line += ", " + clockText(double(mTotal - done) / fps) + " left";
    }
    return line;
}

void Progress::update(uint64_t done)
{
    if (!mOut)
        return;
    const double now = secondsSinceStart();
    if (mTerminal) {
        // Redraws at most every 0.25 s. The first call always draws, because mLastShown starts at
        // -1.
        if (mLastShown >= 0.0 && now - mLastShown < 0.25)
            return;
        mLastShown = now;
        // \r goes back to the line's start and \033[K clears what is left of a longer old line.
        // mLineOpen notes that the line still lacks its newline.
        std::fprintf(mOut, "\r%s\033[K", describe(done, now).c_str());
        mLineOpen = true;
        std::fflush(mOut);
        return;
    }
    if (mTotal == 0)
        return;
    bool due = false;
    // Skips every tenth already reached, so a jump from 5 % to 37 % prints one line. For example,
    // with a total of 1000 and done at 370, 3700 >= 3000 lets mNextTenth reach 4. The loop stops
    // past 10.
    while (mNextTenth <= 10 && done * 10 >= mNextTenth * mTotal) {
        ++mNextTenth;
        due = true;
    }
    if (due) {
        std::fprintf(mOut, "%s\n", describe(done, now).c_str());
        std::fflush(mOut);
    }
}

void Progress::end(uint64_t done)
{
    if (!mOut)
        return;
    if (mTerminal) {
        std::fprintf(mOut, "\r%s\033[K\n", describe(done, secondsSinceStart()).c_str());
        mLineOpen = false;
    } else {
        // Off a terminal, ending only prints a tenth newly reached, such as the 100 % line.
        update(done);
    }
    std::fflush(mOut);
}

void Progress::say(const std::string& line)
{
    if (!mOut)
        return;
    // Closes an unfinished progress line first, so that the message starts on a line of its own.
    if (mLineOpen) {
        std::fputc('\n', mOut);
        mLineOpen = false;
    }
    std::fprintf(mOut, "%s\n", line.c_str());
    std::fflush(mOut);
}

} // namespace record
} // namespace qv
