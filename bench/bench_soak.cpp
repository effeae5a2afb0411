// The whole show as fast as the machine allows: the real RaveRivadApp with its soundtrack on a
// manual sound device pulled in step, its analysis and its panel, run by the framework's offline
// frame driver on an exact clock from the first frame to its own quit at slot 35 (21,000 frames
// at 60 fps), on a hidden window of the given size (SDL's offscreen driver unless another is
// asked for). Watches memory, threads, file descriptors and frame time over the whole length.
//
// Usage: bench_soak WIDTH HEIGHT
// Prints frames=, quit_frame=, rss_mb_at_10s=, rss_mb_end=, peak_gaps=, peak_gap_list_kb=,
// threads_at_10s=, threads_max=, fds_at_10s=, fds_end=, frame_ms_first_minute=,
// frame_ms_last_minute=, cpu_ms_per_frame_first_minute=, cpu_ms_per_frame_last_minute= (processor
// time of all threads, which a loaded machine disturbs less), main_thread_cpu_ms_first_minute=,
// main_thread_cpu_ms_last_minute= (the main thread alone), main_thread_cpu_ms_by_minute=,
// heap_in_use_mb_at_10s=,
// heap_in_use_growth_less_list_mb= (bytes allocated and not freed), rss_growth_less_list_mb= and,
// last, rss_growth_mb= (end minus 10 s).
#include "app/App.h"
#include "app/Clock.h"
#include "app/FrameDriver.h"
#include "app/RendererGl.h"
#include "audio/DeviceManual.h"
#include "audio/Output.h"
#include "audio/OutputImplSdl.h"
#include "presentation/RaveRivadApp.h"

#include <dirent.h>
#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace {

constexpr int kFrameRate = 60;
constexpr uint32_t kSampleRate = 44100;
constexpr uint64_t kFramesAt10s = 10 * kFrameRate;
constexpr std::size_t kMinute = 60 * kFrameRate;
constexpr std::size_t kShowFrames = 350 * kFrameRate; // the show quits at slot 35

// Resident memory of this process in MB.
double residentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Bytes the allocator has handed out and not had back, in MB (freed blocks it keeps do not count).
double heapInUseMb()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Processor time in milliseconds of the whole process (every thread) or of the calling thread.
double cpuMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// Entries of a /proc folder (threads in task/, descriptors in fd/), without . and .. and
// without the listing's own entries (fd/ shows the descriptor that reads it).
int entriesOf(const char* folder, int ownEntries = 0)
{
    int count = 0;
    if (DIR* dir = opendir(folder)) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                ++count;
        closedir(dir);
    }
    return count - ownEntries;
}

// The figures over the run.
struct Figures {
    uint64_t frames = 0;
    double rssAt10s = 0.0, rssEnd = 0.0, heapAt10s = 0.0, heapEnd = 0.0;
    int threadsAt10s = 0, threadsMax = 0, fdsAt10s = 0, fdsEnd = 0;
    std::size_t peakGaps = 0, listBytesAt10s = 0, listBytesEnd = 0;
    std::vector<double> frameMs; // from one frame's start to the next one's, wall-clock
    std::vector<double> cpuMs;   // the same span in processor time of all threads
    std::vector<double> mainCpuMs; // and of the main thread alone (update, draw, GL calls)

    // Mean of frames [from, from + count) of a series.
    static double mean(const std::vector<double>& series, std::size_t from, std::size_t count)
    {
        if (from >= series.size())
            return 0.0;
        const std::size_t end = std::min(series.size(), from + count);
        double sum = 0.0;
        for (std::size_t i = from; i < end; ++i)
            sum += series[i];
        return sum / double(end - from);
    }
};

// Paces the unchanged show: before each frame the clock at frame / 60 s and the frame's samples
// pulled from the manual device (waiting for the track's worker rather than taking silence);
// after each frame the figures.
class SoakDriver : public qv::app::FrameDriver {
public:
    SoakDriver(std::shared_ptr<qv::app::DrivenClock> clock, std::shared_ptr<qv::audio::DeviceManual> device,
               std::shared_ptr<qv::audio::OutputImplSdl> output, Figures& figures)
        : mClock(std::move(clock)), mDevice(std::move(device)), mOutput(std::move(output)), mFigures(figures)
    {
        // The series take their room now, so that they add nothing to the growth after 10 s.
        mFigures.frameMs.reserve(kShowFrames + kFrameRate);
        mFigures.cpuMs.reserve(kShowFrames + kFrameRate);
        mFigures.mainCpuMs.reserve(kShowFrames + kFrameRate);
    }

    bool beginFrame(qv::app::App&, uint64_t index) override
    {
        const auto now = std::chrono::steady_clock::now();
        const double cpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
        const double mainCpu = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        if (index > 0) {
            mFigures.frameMs.push_back(std::chrono::duration<double, std::milli>(now - mLastStart).count());
            mFigures.cpuMs.push_back(cpu - mLastCpu);
            mFigures.mainCpuMs.push_back(mainCpu - mLastMainCpu);
        }
        mLastStart = now;
        mLastCpu = cpu;
        mLastMainCpu = mainCpu;

        mClock->set(double(index) / double(kFrameRate));
        // The samples that play during this frame, counted from the start so the remainders add up.
        const uint64_t first = index * kSampleRate / kFrameRate;
        const uint64_t next = (index + 1) * kSampleRate / kFrameRate;
        mSound.resize(std::size_t(next - first) * mDevice->channelCount());
        mDevice->renderFed(mSound.data(), uint32_t(next - first), [this] { mOutput->waitForIdleTracks(); });
        mOutput->waitForIdleTracks(); // the captures hold what was pulled before the update looks
        return true;
    }

    void endFrame(qv::app::App& app, uint64_t index) override
    {
        const uint64_t drawn = index + 1;
        mFigures.frames = drawn;
        // The figures at the end are those of the last frame drawn (the one that quits).
        mFigures.rssEnd = residentMb();
        mFigures.heapEnd = heapInUseMb();
        mFigures.fdsEnd = entriesOf("/proc/self/fd", 1);
        if (drawn % kFrameRate == 0)
            mFigures.threadsMax = std::max(mFigures.threadsMax, entriesOf("/proc/self/task"));
        auto* show = dynamic_cast<quelvane::RaveRivadApp*>(&app);
        if (drawn == kFramesAt10s) {
            mFigures.rssAt10s = residentMb();
            mFigures.heapAt10s = heapInUseMb();
            mFigures.threadsAt10s = entriesOf("/proc/self/task");
            mFigures.fdsAt10s = entriesOf("/proc/self/fd", 1);
            mFigures.listBytesAt10s = show ? show->peakGaps.capacity() * sizeof(int32_t) : 0;
        }
        if (show) {
            mFigures.peakGaps = show->peakGaps.size();
            mFigures.listBytesEnd = show->peakGaps.capacity() * sizeof(int32_t);
        }
    }

    void endRun(qv::app::App&) override
    {
        mFigures.frameMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mLastStart).count());
        mFigures.cpuMs.push_back(cpuMs(CLOCK_PROCESS_CPUTIME_ID) - mLastCpu);
        mFigures.mainCpuMs.push_back(cpuMs(CLOCK_THREAD_CPUTIME_ID) - mLastMainCpu);
    }

private:
    std::shared_ptr<qv::app::DrivenClock> mClock;
    std::shared_ptr<qv::audio::DeviceManual> mDevice;
    std::shared_ptr<qv::audio::OutputImplSdl> mOutput;
    Figures& mFigures;
    std::vector<int16_t> mSound;
    std::chrono::steady_clock::time_point mLastStart;
    double mLastCpu = 0.0;
    double mLastMainCpu = 0.0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const int32_t width = std::atoi(argv[1]);
    const int32_t height = std::atoi(argv[2]);
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "bench_soak: WIDTH and HEIGHT must be positive\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);

    auto device = std::make_shared<qv::audio::DeviceManual>(2, kSampleRate);
    auto output = std::make_shared<qv::audio::OutputImplSdl>(device);
    qv::audio::replaceOutputInstance(output);
    Figures figures;
    auto clock = std::make_shared<qv::app::DrivenClock>();
    auto show = std::make_unique<quelvane::RaveRivadApp>(width, height);
    show->setClock(clock);
    show->setFrameDriver(std::make_shared<SoakDriver>(clock, device, output, figures));
    qv::app::launchApp(std::move(show), std::make_shared<qv::app::RendererGl>(0), "Quelvane");

    const std::size_t timed = figures.frameMs.size();
    std::printf("frames=%llu\n", (unsigned long long)figures.frames);
    std::printf("quit_frame=%llu\n", (unsigned long long)(figures.frames - 1));
    std::printf("rss_mb_at_10s=%.2f\n", figures.rssAt10s);
    std::printf("rss_mb_end=%.2f\n", figures.rssEnd);
    std::printf("peak_gaps=%zu\n", figures.peakGaps);
    std::printf("peak_gap_list_kb=%.1f\n", double(figures.listBytesEnd) / 1024.0);
    std::printf("threads_at_10s=%d\n", figures.threadsAt10s);
    std::printf("threads_max=%d\n", figures.threadsMax);
    std::printf("fds_at_10s=%d\n", figures.fdsAt10s);
    std::printf("fds_end=%d\n", figures.fdsEnd);
    const std::size_t lastMinute = timed > kMinute ? timed - kMinute : 0;
    std::printf("frame_ms_first_minute=%.3f\n", Figures::mean(figures.frameMs, 0, kMinute));
    std::printf("frame_ms_last_minute=%.3f\n", Figures::mean(figures.frameMs, lastMinute, kMinute));
    std::printf("cpu_ms_per_frame_first_minute=%.3f\n", Figures::mean(figures.cpuMs, 0, kMinute));
    std::printf("cpu_ms_per_frame_last_minute=%.3f\n", Figures::mean(figures.cpuMs, lastMinute, kMinute));
    std::printf("main_thread_cpu_ms_first_minute=%.3f\n", Figures::mean(figures.mainCpuMs, 0, kMinute));
    std::printf("main_thread_cpu_ms_last_minute=%.3f\n", Figures::mean(figures.mainCpuMs, lastMinute, kMinute));
    // The main thread's mean per minute of the show: flat when nothing grows with the run.
    std::printf("main_thread_cpu_ms_by_minute=");
    for (std::size_t minute = 0; minute * kMinute < timed; ++minute)
        std::printf("%s%.3f", minute ? "," : "", Figures::mean(figures.mainCpuMs, minute * kMinute, kMinute));
    std::printf("\n");
    const double growth = figures.rssEnd - figures.rssAt10s;
    const double listGrowth = (double(figures.listBytesEnd) - double(figures.listBytesAt10s)) / (1024.0 * 1024.0);
    std::printf("heap_in_use_mb_at_10s=%.2f\n", figures.heapAt10s);
    std::printf("heap_in_use_growth_less_list_mb=%.2f\n", figures.heapEnd - figures.heapAt10s - listGrowth);
    std::printf("rss_growth_less_list_mb=%.2f\n", growth - listGrowth);
    std::printf("rss_growth_mb=%.2f\n", growth);
    return 0;
}
