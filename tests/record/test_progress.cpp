// The recorder's progress report: a line every 10 % off a terminal, one line rewritten in place on one.
#include "record/Progress.h"

#include <gtest/gtest.h>

#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

using qv::record::Progress;

namespace {

// Rewinds first, because Progress left the position at the end of what it wrote.
std::string readAll(std::FILE* file)
{
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    return text;
}

} // namespace

TEST(Progress, TheLineSaysPercentFramesSpeedAndTimeLeft)
{
    // 600 frames at 60 fps are 10 s of video. For 150 frames in 5 s: 30 fps, 30 / 60 = 0.50x, and
    // 450 frames left at 30 fps take 15 s.
    Progress progress(nullptr, 600, 60);
    EXPECT_EQ(progress.describe(150, 5.0), "recording  25% (150/600 frames), 30.0 fps, 0.50x real time, 0:15 left");
    EXPECT_EQ(progress.describe(600, 5.0), "recording 100% (600/600 frames), 120.0 fps, 2.00x real time");
    EXPECT_EQ(progress.describe(0, 0.0), "recording   0% (0/600 frames)");
    // One frame in 1 s leaves 21000 frames at 1 fps, 21000 s or 5:50:00, and 1 / 60 shows as
    // 0.02x.
    Progress long_(nullptr, 21001, 60);
    EXPECT_EQ(long_.describe(1, 1.0), "recording   0% (1/21001 frames), 1.0 fps, 0.02x real time, 5:50:00 left");
    // A total of 0 means the length is unknown, so no percent or time left; 42 frames in 2 s is 21
    // fps, 0.35x of 60.
    Progress open(nullptr, 0, 60);
    EXPECT_EQ(open.describe(42, 2.0), "recording 42 frames, 21.0 fps, 0.35x real time");
}

TEST(Progress, OffATerminalALineComesEveryTenPercent)
{
    std::FILE* file = std::tmpfile();
    Progress progress(file, 600, 60);
    progress.start();
    // Lines are expected at 60, 120 and so on up to 600 frames: ten reports plus the closing
    // message makes 11.
    for (uint64_t done = 1; done <= 600; ++done)
        progress.update(done);
    progress.end(600);
    progress.say("wrote it");
    const std::string text = readAll(file);
    std::fclose(file);
    std::vector<std::string> lines;
    for (std::size_t at = 0, next; (next = text.find('\n', at)) != std::string::npos; at = next + 1)
        lines.push_back(text.substr(at, next - at));
    ASSERT_EQ(lines.size(), 11u) << text;
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(lines[i].rfind("recording " + std::string(i < 9 ? " " : "") + std::to_string(10 * (i + 1)) + "% (" +
                                     std::to_string(60 * (i + 1)) + "/600 frames)", 0),
                  0u)
            << lines[i];
    EXPECT_EQ(lines[10], "wrote it");
    // Off a terminal no carriage return is written.
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(Progress, OnATerminalOneLineIsRewrittenInPlace)
{
    int master = -1, slave = -1;
    // A pseudo-terminal, so the slave end is a terminal to Progress and the output can be read
    // from the master end.
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    std::FILE* terminal = fdopen(slave, "w");
    Progress progress(terminal, 600, 60);
    progress.start();
    for (uint64_t done = 1; done <= 600; ++done)
        progress.update(done); // faster than the refresh: only the first is shown before the end
    progress.end(600);
    progress.say("wrote it");
    // The slave is closed before reading, so reads on the master end stop once the buffered output
    // is consumed.
    std::fclose(terminal);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(master, buffer, sizeof buffer)) > 0)
        text.append(buffer, std::size_t(n));
    close(master);
    // The terminal turns each newline into CR LF.
    EXPECT_EQ(text.rfind("\rrecording   0% (1/600 frames)", 0), 0u) << text;
    EXPECT_NE(text.find("\rrecording 100% (600/600 frames)"), std::string::npos) << text;
    // ESC[K clears the rest of the rewritten line before the newline and the message.
    EXPECT_NE(text.find("\033[K\r\nwrote it\r\n"), std::string::npos) << text;
    // Exactly two newlines: one ending the progress line and one after the message.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
}
