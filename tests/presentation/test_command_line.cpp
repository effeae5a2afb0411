// The program's command line without any window: good forms give the right options, --help,
// --version and --list-modes end with 0 and their text, bad forms end with 2 and two lines.
#include "presentation/CommandLine.h"
#include "presentation/DisplayModes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

using namespace quelvane;

namespace {

// Parses "quelvane <args>" with a machine of `displays` displays (-1: they cannot be counted).
CommandLine parse(std::initializer_list<const char*> args, int32_t displays = 1, int* counted = nullptr)
{
    // argv[0] is the program name, as main would receive it, so the parser sees the given
    // arguments from index 1 on.
    std::vector<const char*> argv{"quelvane"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The display counter is a callback, not a number, so the parser can skip counting; `counted`
    // rises by one per call, and `displays` is returned unchanged, -1 included.
    return parseCommandLine(int(argv.size()), argv.data(), [displays, counted] {
        if (counted)
            ++*counted;
        return displays;
    });
}

// std::getline drops each newline and makes no empty entry after a final one, so "a\nb\n" gives
// two lines and "" gives none.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Each argument is quoted so that an empty one, as in `--mode ''`, still shows in the failure
// trace.
std::string describe(std::initializer_list<const char*> args)
{
    std::string text = "quelvane";
    for (const char* a : args)
        text += std::string(" '") + a + "'";
    return text;
}

} // namespace

TEST(CommandLine, GoodFormsGiveTheirOptions)
{
    // A case's expected options: -1 for mode and display and 0.0 for seconds are what the parse
    // must give when those options are absent.
    struct Case {
        std::initializer_list<const char*> args;
        int32_t mode;
        bool windowed;
        int32_t display;
        double seconds;
        bool noSound;
        bool controls;
    };
    // The cases mix long forms, short forms, `--opt=value`, a short value attached (`-m22`) and
    // bundled short flags: `-wm 3` must set windowed and mode 3. Modes are given both as sizes and
    // as row numbers.
    const Case cases[] = {
        {{}, -1, false, -1, 0.0, false, false},
        {{"--mode", "1920x1080"}, 17, false, -1, 0.0, false, false},
        {{"--mode", "320x200"}, 0, false, -1, 0.0, false, false},
        {{"--mode", "2560x1600"}, 22, false, -1, 0.0, false, false},
        {{"-m", "2"}, 2, false, -1, 0.0, false, false},
        {{"--mode=0"}, 0, false, -1, 0.0, false, false},
        {{"-m22"}, 22, false, -1, 0.0, false, false},
        {{"-m", "1280x720", "--windowed"}, 5, true, -1, 0.0, false, false},
        {{"-w"}, -1, true, -1, 0.0, false, false},
        {{"-wm", "3"}, 3, true, -1, 0.0, false, false},
        {{"--display", "0"}, -1, false, 0, 0.0, false, false},
        {{"--seconds", "3"}, -1, false, -1, 3.0, false, false},
        {{"--seconds=0.25"}, -1, false, -1, 0.25, false, false},
        {{"--seconds", "1e1"}, -1, false, -1, 10.0, false, false},
        {{"--no-sound"}, -1, false, -1, 0.0, true, false},
        {{"--controls"}, -1, false, -1, 0.0, false, true},
        {{"--mode", "2", "--windowed", "--seconds", "3", "--no-sound", "--controls", "--display", "0"}, 2, true, 0, 3.0,
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        const CommandLine command = parse(c.args);
        // ASSERT stops this case on an unexpected exit and prints the parser's errors, so no
        // option checks run against a failed parse.
        ASSERT_FALSE(command.exitNow) << command.errors;
        EXPECT_EQ(command.output, "");
        EXPECT_EQ(command.errors, "");
        EXPECT_EQ(command.options.modeIndex, c.mode);
        EXPECT_EQ(command.options.show.windowed, c.windowed);
        EXPECT_EQ(command.options.show.display, c.display);
        // Compared as doubles because the value comes from text: "1e1" must read as 10.0 and
        // "0.25" as 0.25.
        EXPECT_DOUBLE_EQ(command.options.show.endAfterSeconds, c.seconds);
        EXPECT_EQ(command.options.noSound, c.noSound);
        EXPECT_EQ(command.options.show.controls, c.controls);
    }
}

TEST(CommandLine, EveryListedModeIsFoundByItsSizeAndByItsRow)
{
    // Each row of displayModes must be found twice: by its label and by its index written in
    // decimal, so labels must be unique.
    for (std::size_t i = 0; i < displayModes.size(); ++i) {
        EXPECT_EQ(modeIndexFor(displayModes[i].label), int32_t(i));
        EXPECT_EQ(modeIndexFor(std::to_string(i)), int32_t(i));
    }
}

TEST(CommandLine, DisplaysAreCountedOnlyForDisplayAndAnUncountableMachineIsLeftToTheShow)
{
    // `counted` is shared by both parses: 0 after the first proves no count without --display, and
    // 1 after the second proves a single count.
    int counted = 0;
    EXPECT_FALSE(parse({"--mode", "2"}, 1, &counted).exitNow);
    EXPECT_EQ(counted, 0) << "no display is looked at without --display";
    EXPECT_FALSE(parse({"--display", "1"}, 2, &counted).exitNow);
    EXPECT_EQ(counted, 1);
    // With an uncountable machine (-1), display 5 is accepted as given rather than rejected.
    const CommandLine unknown = parse({"--display", "5"}, -1);
    EXPECT_FALSE(unknown.exitNow) << "the show reports a machine without displays itself";
    EXPECT_EQ(unknown.options.show.display, 5);
}

TEST(CommandLine, HelpVersionAndListModesPrintAndEndWithZero)
{
    // The third form puts -h after a valid --mode, so help must win whatever comes before it.
    for (auto args : {std::initializer_list<const char*>{"--help"}, {"-h"}, {"--mode", "2", "-h"}}) {
        SCOPED_TRACE(describe(args));
        const CommandLine help = parse(args);
        ASSERT_TRUE(help.exitNow);
        EXPECT_EQ(help.exitStatus, 0);
        EXPECT_EQ(help.errors, "");
        EXPECT_NE(help.output.find("Usage: quelvane"), std::string::npos) << help.output;
        // Every option and the examples heading must appear somewhere in the help text; their
        // order and wording around them are not checked.
        for (const char* option : {"--help", "--version", "--list-modes", "--mode MODE", "--windowed", "--display N",
                                   "--seconds S", "--no-sound", "--controls", "--record FILE", "--size WIDTHxHEIGHT",
                                   "--fps N", "--crf Q", "--preset P", "Examples:"})
            EXPECT_NE(help.output.find(option), std::string::npos) << option << " missing from\n" << help.output;
    }

    const CommandLine version = parse({"--version"});
    ASSERT_TRUE(version.exitNow);
    EXPECT_EQ(version.exitStatus, 0);
    // QV_PROJECT_VERSION comes from the build; the output must be exactly that one line with its
    // newline.
    EXPECT_EQ(version.output, std::string("quelvane ") + QV_PROJECT_VERSION + "\n");
    EXPECT_EQ(version.errors, "");

    const CommandLine list = parse({"--list-modes"});
    ASSERT_TRUE(list.exitNow);
    EXPECT_EQ(list.exitStatus, 0);
    const std::vector<std::string> rows = lines(list.output);
    // 23 rows, numbered 0 to 22, which is why "23" is rejected as not listed in the bad forms
    // below.
    ASSERT_EQ(rows.size(), 23u);
    EXPECT_EQ(rows[0], "0   320x200");
    EXPECT_EQ(rows[2], "2   640x480");
    EXPECT_EQ(rows[5], "5   1280x720   720p");
    EXPECT_EQ(rows[12], "12  1600x900   16:9");
    EXPECT_EQ(rows[17], "17  1920x1080  1080p");
    EXPECT_EQ(rows[22], "22  2560x1600  ormek");
    // Each row is read as a number and then a word, so a trailing label such as "720p" is left
    // unread and only the size is checked.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Every row reads back: its number, then a size --mode takes for that row.
        std::istringstream row(rows[i]);
        int number = -1;
        std::string size;
        row >> number >> size;
        EXPECT_EQ(number, int(i));
        // The size printed in row i must map back to i, so listing and --mode agree on every row.
        EXPECT_EQ(modeIndexFor(size), int32_t(i)) << rows[i];
    }
}

TEST(CommandLine, BadFormsNameTheOptionAndEndWithTwo)
{
    struct Case {
        std::initializer_list<const char*> args;
        const char* firstLine; // the start of the first line
        // Defaults to a one-display machine; only the case that needs two displays sets it.
        int32_t displays = 1;
    };
    // Bad forms include sizes off by one pixel, an uppercase X, a row past the end, an empty
    // value, a missing value, a repeated option, displays out of range (singular and plural
    // wording), and seconds that are zero, negative, suffixed, nan, inf or overflowing (1e999).
    const Case cases[] = {
        {{"--bogus"}, "quelvane: unknown option '--bogus'"},
        {{"-x"}, "quelvane: unknown option '-x'"},
        {{"--mode", "2", "--fullscreen"}, "quelvane: unknown option '--fullscreen'"},
        {{"show"}, "quelvane: unexpected argument 'show'"},
        {{"--mode", "1921x1080"}, "quelvane: --mode: '1921x1080' is not a listed mode"},
        {{"--mode", "23"}, "quelvane: --mode: '23' is not a listed mode"},
        {{"--mode", "abc"}, "quelvane: --mode: 'abc' is not a listed mode"},
        {{"--mode", "1920X1080"}, "quelvane: --mode: '1920X1080' is not a listed mode"},
        {{"--mode", "1000"}, "quelvane: --mode: '1000' is not a listed mode"},
        {{"--mode", ""}, "quelvane: --mode: '' is not a listed mode"},
        {{"--mode"}, "quelvane: --mode: a value is missing"},
        {{"--mode", "1", "--mode", "2"}, "quelvane: --mode: given more than once"},
        {{"--display", "1"}, "quelvane: --display: there is no display 1 (1 display, numbered from 0)"},
        {{"--display", "2"}, "quelvane: --display: there is no display 2 (2 displays, numbered from 0)", 2},
        {{"--display", "x"}, "quelvane: --display: 'x' is not a display number"},
        {{"--display", "-1"}, "quelvane: --display: '-1' is not a display number"},
        {{"--seconds", "0"}, "quelvane: --seconds: '0' is not a number of seconds above 0"},
        {{"--seconds", "-2"}, "quelvane: --seconds: '-2' is not a number of seconds above 0"},
        {{"--seconds", "abc"}, "quelvane: --seconds: 'abc' is not a number of seconds above 0"},
        {{"--seconds", "3s"}, "quelvane: --seconds: '3s' is not a number of seconds above 0"},
        {{"--seconds", "nan"}, "quelvane: --seconds: 'nan' is not a number of seconds above 0"},
        {{"--seconds", "inf"}, "quelvane: --seconds: 'inf' is not a number of seconds above 0"},
        {{"--seconds", "1e999"}, "quelvane: --seconds: '1e999' is not a number of seconds above 0"},
        {{"--seconds"}, "quelvane: --seconds: a value is missing"},
        {{"--display"}, "quelvane: --display: a value is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        const CommandLine command = parse(c.args, c.displays);
        ASSERT_TRUE(command.exitNow);
        EXPECT_EQ(command.exitStatus, 2);
        EXPECT_EQ(command.output, "");
        const std::vector<std::string> errorLines = lines(command.errors);
        // Exactly two lines: the message naming the option and the pointer to --help.
        ASSERT_EQ(errorLines.size(), 2u) << command.errors;
        // rfind with position 0 only matches at the start, so this checks that the line begins
        // with the expected text and leaves the rest free.
        EXPECT_EQ(errorLines[0].rfind(c.firstLine, 0), 0u) << errorLines[0];
        EXPECT_EQ(errorLines[1], "Try 'quelvane --help'");
    }
}

TEST(CommandLine, RecordingFormsGiveTheirRequest)
{
    struct Case {
        std::initializer_list<const char*> args;
        const char* path;
        int32_t mode;
        int32_t width, height, fps;
        double quality;
        const char* preset;
        double seconds;
    };
    // When absent, width and height read 0, frameRate 60, quality -1.0 and preset empty. The last
    // case gives the encoder options before --record, so their order does not matter.
    const Case cases[] = {
        {{"--record", "show.mp4"}, "show.mp4", -1, 0, 0, 60, -1.0, "", 0.0},
        {{"--record", "show.mp4", "--mode", "2"}, "show.mp4", 2, 0, 0, 60, -1.0, "", 0.0},
        {{"--record", "a.webm", "--size", "7680x4320", "--fps", "240", "--crf", "63"}, "a.webm", -1, 7680, 4320, 240, 63.0,
         "", 0.0},
        {{"--record=a.mkv", "--size=2x2", "--fps=1", "--crf=0", "--preset=placebo", "--seconds=2.5"}, "a.mkv", -1, 2, 2, 1,
         0.0, "placebo", 2.5},
        {{"--preset", "ultrafast", "--crf", "20.5", "--record", "a.mov", "--seconds", "350"}, "a.mov", -1, 0, 0, 60, 20.5,
         "ultrafast", 350.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        const CommandLine command = parse(c.args);
        ASSERT_FALSE(command.exitNow) << command.errors;
        // Recording options live in their own EncoderSettings, apart from the show options checked
        // above.
        const qv::record::EncoderSettings& r = command.options.record;
        EXPECT_EQ(r.path, c.path);
        EXPECT_EQ(command.options.modeIndex, c.mode);
        EXPECT_EQ(r.width, c.width);
        EXPECT_EQ(r.height, c.height);
        EXPECT_EQ(r.frameRate, c.fps);
        EXPECT_DOUBLE_EQ(r.quality, c.quality);
        EXPECT_EQ(r.preset, c.preset);
        EXPECT_DOUBLE_EQ(command.options.show.endAfterSeconds, c.seconds);
    }
}

TEST(CommandLine, BadRecordingFormsNameTheOptionAndEndWithTwo)
{
    struct Case {
        std::initializer_list<const char*> args;
        const char* firstLine;
    };
    // Recording-only options without --record are refused, and show-only options with it. Sizes
    // must be even and at most 7680x4320, as the good cases allow. --size and --mode exclude each
    // other. The frame rate must be a whole number from 1 to 240. The crf ceiling follows the
    // file: 51 for a.mp4 but 63 for a.webm.
    const Case cases[] = {
        {{"--record"}, "quelvane: --record: a value is missing"},
        {{"--size", "640x480"}, "quelvane: --size: only a recording takes it (--record FILE)"},
        {{"--fps", "30"}, "quelvane: --fps: only a recording takes it"},
        {{"--crf", "18"}, "quelvane: --crf: only a recording takes it"},
        {{"--preset", "fast"}, "quelvane: --preset: only a recording takes it"},
        {{"--record", "a.mp4", "--size", "641x480"}, "quelvane: --size: '641x480' is not a size WIDTHxHEIGHT of even numbers"},
        {{"--record", "a.mp4", "--size", "7682x4320"}, "quelvane: --size: '7682x4320' is not a size"},
        {{"--record", "a.mp4", "--size", "7680x4322"}, "quelvane: --size: '7680x4322' is not a size"},
        {{"--record", "a.mp4", "--size", "0x0"}, "quelvane: --size: '0x0' is not a size"},
        {{"--record", "a.mp4", "--size", "640*480"}, "quelvane: --size: '640*480' is not a size"},
        {{"--record", "a.mp4", "--size", "640x480", "--mode", "2"}, "quelvane: --size: give the recording's size with --mode"},
        {{"--record", "a.mp4", "--fps", "0"}, "quelvane: --fps: '0' is not a whole number of frames per second from 1 to 240"},
        {{"--record", "a.mp4", "--fps", "241"}, "quelvane: --fps: '241' is not a whole number"},
        {{"--record", "a.mp4", "--fps", "29.97"}, "quelvane: --fps: '29.97' is not a whole number"},
        {{"--record", "a.mp4", "--crf", "-1"}, "quelvane: --crf: '-1' is not a quality factor"},
        {{"--record", "a.mp4", "--crf", "high"}, "quelvane: --crf: 'high' is not a quality factor"},
        {{"--record", "a.mp4", "--crf", "52"}, "quelvane: --crf: '52' is above 51"},
        {{"--record", "a.webm", "--crf", "64"}, "quelvane: --crf: '64' is above 63"},
        {{"--record", "a.mp4", "--preset", "warp"}, "quelvane: --preset: 'warp' is not a preset (ultrafast, superfast"},
        {{"--record", "a.mp4", "--windowed"}, "quelvane: --windowed: not for a recording"},
        {{"--record", "a.mp4", "--display", "0"}, "quelvane: --display: not for a recording"},
        {{"--record", "a.mp4", "--no-sound"}, "quelvane: --no-sound: not for a recording"},
        {{"--record", "a.mp4", "--controls"}, "quelvane: --controls: not for a recording"},
        {{"--record", "a.mp4", "--seconds", "0"}, "quelvane: --seconds: '0' is not a number of seconds above 0"},
    };
    // Unlike the earlier bad forms, standard output is not checked here, only the exit status and
    // the two error lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.args));
        const CommandLine command = parse(c.args);
        ASSERT_TRUE(command.exitNow);
        EXPECT_EQ(command.exitStatus, 2);
        const std::vector<std::string> errorLines = lines(command.errors);
        ASSERT_EQ(errorLines.size(), 2u) << command.errors;
        EXPECT_EQ(errorLines[0].rfind(c.firstLine, 0), 0u) << errorLines[0];
        EXPECT_EQ(errorLines[1], "Try 'quelvane --help'");
    }
}
