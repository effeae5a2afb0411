// The command line of a program that runs its app on screen or records it: what each takes, and
// the one line for what it does not.
#include "record/RunOrRecord.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using qv::record::parseRunOptions;
using qv::record::RunOptions;

namespace {

// Parses the arguments (after the program's name); the error's text, or empty.
std::string parse(std::vector<std::string> args, RunOptions& options)
{
    // parseRunOptions takes argv with the program's name first, so a name is put in front of the
    // arguments.
    args.insert(args.begin(), "example");
    // The pointers stay valid because args is not changed again while argv is in use.
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    try {
        // An empty string means success, which is why every case compares against "".
        options = parseRunOptions(int(argv.size()), argv.data());
        return {};
    } catch (const std::invalid_argument& e) {
        // Only std::invalid_argument is caught; any other exception escapes and fails the test.
        return e.what();
    }
}

} // namespace

TEST(RunOptions, WhatEachOptionSets)
{
    struct Case {
        std::vector<std::string> args;
        std::string path;
        double seconds;
        int fps;
        double crf;
        std::string preset;
        bool help;
    };
    // The first case shows the defaults: no file, 0 seconds, 60 frames a second, quality -1 while
    // --crf is absent, and no preset.
    const Case cases[] = {
        {{}, "", 0.0, 60, -1.0, "", false},
        {{"--record", "a.mp4"}, "a.mp4", 0.0, 60, -1.0, "", false},
        {{"--record=a.webm", "--seconds", "2.5", "--fps=30", "--crf", "40", "--preset", "fast"}, "a.webm", 2.5, 30,
         40.0, "fast", false},
        {{"--help"}, "", 0.0, 60, -1.0, "", true},
        {{"-h", "--fps", "30"}, "", 0.0, 30, -1.0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        RunOptions options;
        // "-h" with "--fps" parses here, while "--fps" alone is refused below: help lifts the
        // recording-only rule, but not the check for unknown options.
        ASSERT_EQ(parse(c.args, options), "");
        EXPECT_EQ(options.record.path, c.path);
        EXPECT_EQ(options.seconds, c.seconds);
        EXPECT_EQ(options.record.frameRate, c.fps);
        EXPECT_EQ(options.record.quality, c.crf);
        EXPECT_EQ(options.record.preset, c.preset);
        EXPECT_EQ(options.help, c.help);
        // No option sets a size, so width stays 0 in every case.
        EXPECT_EQ(options.record.width, 0) << "the window's size";
    }
}

TEST(RunOptions, WhatIsRefusedIsOneLineNamingTheOption)
{
    // Shared tail of the message for anything that is not an option, listing the options that are.
    const std::string notAnOption = " is not an option (--record FILE, --seconds S, --fps N, --crf Q, --preset P, --help)";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-h", "--bogus"}, "'--bogus'" + notAnOption},
        {{"example.mp4"}, "'example.mp4'" + notAnOption},
        {{"--fps", "30"}, "--fps: only a recording takes it (--record FILE)"},
        {{"--seconds", "3", "--crf", "1"}, "--seconds: only a recording takes it (--record FILE)"},
        {{"--record"}, "--record: a value is missing"},
        {{"--record="}, "--record: a file name is missing"},
        {{"--record", "a.mp4", "--seconds", "0"}, "--seconds: '0' is not a number of seconds above 0"},
        {{"--record", "a.mp4", "--fps", "241"}, "--fps: '241' is not a whole number of frames per second from 1 to 240"},
        {{"--record", "a.mp4", "--crf", "52"}, "--crf: '52' is above 51, the most the video encoder for 'a.mp4' takes"},
        {{"--record", "a.mp4", "--crf", "-1"},
         "--crf: '-1' is not a quality factor (0 for the best; 51 the most for H.264, 63 for VP9)"},
        {{"--record", "a.mp4", "--preset", "warp"},
         "--preset: 'warp' is not a preset (ultrafast, superfast, veryfast, faster, fast, medium, slow, slower, "
         "veryslow, placebo)"},
    };
    for (const auto& [args, error] : cases) {
        RunOptions options;
        EXPECT_EQ(parse(args, options), error) << ::testing::PrintToString(args);
    }
    RunOptions options;
    // The same 52 refused for a.mp4 passes for a.webm: the CRF ceiling follows the extension's
    // encoder, 51 for H.264 and 63 for VP9.
    EXPECT_EQ(parse({"--record", "a.webm", "--crf", "52"}, options), "") << "VP9 takes up to 63";
}
