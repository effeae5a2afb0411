// The quelvane program recording, with no display and a sound driver that opens nothing:
// SIGINT and SIGTERM part way leave a playable file of the frames so far and end the program
// of the signal; failures leave no file.
#include "MediaFile.h"
#include "RecordTestSupport.h"

#include "../support/XSession.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <sstream>

using qv::test::ChildProgram;
using rectest::ScratchFolder;

namespace {

// The environment of a machine with no display, whose sound driver opens nothing.
void headlessEnvironment()
{
    // Clearing DISPLAY and WAYLAND_DISPLAY leaves the child no display to find, and overwrite 1
    // makes SDL_AUDIODRIVER "nothing" even when the test's own environment names another driver.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    setenv("SDL_AUDIODRIVER", "nothing", 1);
}

// A trailing newline adds no empty last line, and a last line without one still counts, so
// lines.back() is the program's last printed line.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(RecordProgram, ASignalOneSecondIntoTenEndsWithAPlayableFileOfTheFramesSoFar)
{
    struct Case {
        int signal;
        const char* name;
        const char* file;
    };
    // Each signal is paired with a different container, so both the MP4 and the WebM writer are
    // cut part way.
    for (const Case& c : {Case{SIGINT, "SIGINT", "cut.mp4"}, Case{SIGTERM, "SIGTERM", "cut.webm"}}) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const std::string out = folder.file("out.txt"), err = folder.file("err.txt"), video = folder.file(c.file);
        // The lambda runs in the forked child before exec, so the environment and the redirections
        // touch only the program, not the test.
        ChildProgram program(QV_QUELVANE_PATH, [&] {
            headlessEnvironment();
            qv::test::redirectOutput(out, err);
        }, {"--record", video, "--mode", "320x200", "--seconds", "10"});
        ASSERT_TRUE(program.started());
        // Off a terminal a progress line comes every 10 %: the first is one second into the recording.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        // Polls the output every 5 ms; after two minutes without the line the signal is sent
        // anyway and the checks below fail.
        while (qv::test::readFile(out).find(" 10% ") == std::string::npos && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // With --seconds 10 and 60 frames a second, 10 % is frame 60 of 600, one second in.
        kill(program.pid(), c.signal);
        // A killed child reports 128 + signal: SIGINT (2) gives 130, SIGTERM (15) gives 143.
        EXPECT_EQ(program.waitForExit(std::chrono::minutes(2)), 128 + c.signal);
        EXPECT_EQ(program.killedBy(), c.signal) << "the program ends of the signal, once the file is done";

        const std::vector<std::string> lines = linesOf(qv::test::readFile(out));
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0].rfind("recording  10% (60/600 frames), ", 0), 0u) << lines[0];
        // The second-to-last line is the interruption notice, and the last is the report of the
        // written file.
        const std::string& said = lines[lines.size() - 2];
        EXPECT_EQ(said.rfind(std::string("interrupted by ") + c.name + ": the recording ends after ", 0), 0u) << said;
        EXPECT_EQ(lines.back().rfind("wrote " + video + ": ", 0), 0u) << lines.back();
        EXPECT_EQ(qv::test::readFile(err), "");
        // Only the recording and the two redirect files: nothing else is left beside it.
        EXPECT_EQ(folder.names(), (std::vector<std::string>{c.file, "err.txt", "out.txt"}));

        const rectest::DecodedMedia m = rectest::decodeMedia(video);
        EXPECT_EQ(m.width, 320) << "the size of --mode";
        EXPECT_EQ(m.height, 200);
        const std::size_t frames = m.pictureTimes.size();
        // At least the 60 frames the progress line counted, at most 180, three seconds at 60
        // frames a second.
        EXPECT_GE(frames, 60u);
        EXPECT_LE(frames, 180u) << "the recording stopped soon after the signal";
        // The notice's frame count must be the number of decoded pictures.
        EXPECT_NE(said.find("after " + std::to_string(frames) + " frames"), std::string::npos) << said;
        // The tolerance is one 1024-sample block at the file's rate: for 120 frames, 2.0 s within
        // about 0.021 s at 48000 Hz.
        EXPECT_NEAR(m.soundSeconds(), double(frames) / 60.0, 1024.0 / m.sampleRate) << "the sound ends with the pictures";
    }
}

TEST(RecordProgram, EveryFailureIsOneLineWithStatusOneAndNoFile)
{
    ScratchFolder folder;
    const std::string out = folder.file("out.txt"), err = folder.file("err.txt");
    struct Case {
        std::string file;
        const char* says;
        bool fullDisk;
    };
    // A folder that does not exist, an extension no writer takes, and a write that fails part way.
    const Case cases[] = {
        {folder.file("missing/show.mp4"), "No such file or directory", false},
        {folder.file("show.avi"), "'.avi' is not a container the recorder writes", false},
        // A full disk, as a file size limit the file reaches part way; lossless, so that is soon.
        {folder.file("full.mp4"), "cannot write", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> args{"--record", c.file, "--mode", "320x200", "--seconds", "20"};
        // CRF 0 is lossless, so the file grows past the 16 KiB limit within the first frames.
        if (c.fullDisk)
            args.insert(args.end(), {"--crf", "0"});
        ChildProgram program(QV_QUELVANE_PATH, [&] {
            headlessEnvironment();
            qv::test::redirectOutput(out, err);
            if (c.fullDisk) {
                // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of killing
                // the process, so the program itself reports it and exits with 1.
                std::signal(SIGXFSZ, SIG_IGN);
                struct rlimit limit {};
                getrlimit(RLIMIT_FSIZE, &limit);
                // Only the soft limit drops to 16384 bytes; the hard limit read just above is
                // kept, and lowering below it is always allowed.
                limit.rlim_cur = 16 * 1024;
                setrlimit(RLIMIT_FSIZE, &limit);
            }
        }, args);
        // -1 here means the program was still running after two minutes.
        EXPECT_EQ(program.waitForExit(std::chrono::minutes(2)), 1);
        const std::vector<std::string> errors = linesOf(qv::test::readFile(err));
        ASSERT_EQ(errors.size(), 1u) << qv::test::readFile(err);
        EXPECT_EQ(errors[0].rfind("quelvane: cannot record to '" + c.file + "': ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
        // out.txt and err.txt are shared by all cases; each child reopens them with "w", so every
        // case starts from empty files.
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"err.txt", "out.txt"})) << "no file, under either name";
    }
}
