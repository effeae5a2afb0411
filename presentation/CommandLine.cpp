// The quelvane program's options, their checks and messages, and the parse that turns argv into a CommandLine.
#include "presentation/CommandLine.h"

#include "core/Log.h"
#include "presentation/DisplayModes.h"
#include "presentation/Version.h"
#include "record/Encoder.h"
#include "record/RecordOptions.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace quelvane {

using qv::record::formatQuality;

namespace {

const char* const kProgram = qv::log::kProgram;
const char* const kTryHelp = "Try 'quelvane --help'\n";

// True only for a non-empty run of decimal digits, so an empty value is never read as row 0 or
// display 0. Each char is cast to unsigned char because std::isdigit is undefined for negative
// values.
bool allDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// A check run on an option's text before it is converted; returns the problem, or empty.
CLI::Validator textCheck(std::function<std::string(const std::string&)> problem)
{
    // CLI11 counts an empty returned string as a pass and any other string as the error it
    // reports. The check runs on the raw text before the option's callback or conversion, so those
    // only ever see accepted text.
    return CLI::Validator([problem](std::string& text) { return problem(text); }, std::string());
}

// Accepted exactly when modeIndexFor finds a row. The message's upper row comes from the table
// size: with 23 modes it reads "0 to 22".
std::string modeProblem(const std::string& text)
{
    if (modeIndexFor(text) >= 0)
        return {};
    return "'" + text + "' is not a listed mode (WIDTHxHEIGHT as --list-modes shows it, or a row number 0 to " +
           std::to_string(kDisplayModeCount - 1) + ")";
}

// Only the form is checked here: one to four digits, so "0" to "9999" pass and "-1" or "12345" do
// not. Whether that display exists is checked in parseCommandLine against countDisplays.
std::string displayProblem(const std::string& text)
{
    if (allDigits(text) && text.size() <= 4)
        return {};
    return "'" + text + "' is not a display number (0 is the main display, then 1, 2, ...)";
}

// A usage error: the line saying what was wrong, then where to look.
CommandLine usageError(const std::string& problem)
{
    // Leaves output empty; errors get the formatted problem line followed by kTryHelp, which is
    // the two-line message the header promises.
    CommandLine result;
    result.exitNow = true;
    result.exitStatus = kUsageStatus;
    result.errors = qv::log::formatLine(nullptr, problem) + kTryHelp;
    return result;
}

// Used for --help, --version and --list-modes: exit status 0, the text goes to standard output,
// and errors stay empty.
CommandLine exitWithOutput(std::string output)
{
    CommandLine result;
    result.exitNow = true;
    result.exitStatus = 0;
    result.output = std::move(output);
    return result;
}

} // namespace

// Digits are read as a row number, but more than three digits are refused before atoi so long
// inputs cannot overflow. For example "007" gives 7, while "23" gives -1 because it is not below
// 23. Any other text must equal a label exactly and case-sensitively, so "1920x1080" gives 17 and
// "1920X1080" gives -1.
int32_t modeIndexFor(const std::string& text)
{
    if (allDigits(text)) {
        if (text.size() > 3)
            return -1;
        const int row = std::atoi(text.c_str());
        return row < int(kDisplayModeCount) ? int32_t(row) : -1;
    }
    for (std::size_t i = 0; i < displayModes.size(); ++i)
        if (text == displayModes[i].label)
            return int32_t(i);
    return -1;
}

std::string displayModeListing()
{
    std::string listing;
    // Each line is formatted into 64 bytes, and snprintf cuts anything longer. The row is padded
    // to 3 columns and a tagged label to 10, so row 17 reads "17  1920x1080  1080p".
    char line[64];
    for (std::size_t i = 0; i < displayModes.size(); ++i) {
        const DisplayMode& mode = displayModes[i];
        // Untagged rows skip the label padding so they carry no trailing spaces.
        if (mode.tag[0] != '\0')
            std::snprintf(line, sizeof line, "%-3zu %-10s %s\n", i, mode.label, mode.tag);
        else
            std::snprintf(line, sizeof line, "%-3zu %s\n", i, mode.label);
        listing += line;
    }
    return listing;
}

// The callbacks keep references to `options` and its record member, so `options` must outlive
// every parse that `app` runs.
void addCommandLineOptions(CLI::App& app, CommandLineOptions& options)
{
    // The check has already made sure the text names a row, so modeIndex here is never -1.
    app.add_option_function<std::string>(
           "-m,--mode", [&options](const std::string& text) { options.modeIndex = modeIndexFor(text); },
           "Run the show at MODE without the dialog: WIDTHxHEIGHT or row 0 to 22 as listed")
        ->check(textCheck(modeProblem))
        ->type_name("MODE");
    app.add_flag("-w,--windowed", options.show.windowed,
                 "Run in a centred window of the mode's size instead of full screen");
    app.add_option("--display", options.show.display, "Run on display N (0 is the main display)")
        ->check(textCheck(displayProblem))
        ->type_name("N");
    app.add_option("--seconds", options.show.endAfterSeconds,
                   "End the show after S seconds of its own time (S > 0)")
        ->check(textCheck(qv::record::secondsProblem))
        ->type_name("S");
    app.add_flag("--no-sound", options.noSound, "Open no sound device; the show runs silently");
    app.add_flag("--controls", options.show.controls,
                 "Draw the parameter panel and an overlay of timing and sound analysis");

    qv::record::EncoderSettings& record = options.record;
    app.add_option("--record", record.path,
                   "Record the show into a video file instead of showing it, with no window and no sound device,"
                   " to its end or for --seconds (.mp4 .mkv .mov: H.264 and AAC; .webm: VP9 and Opus)")
        ->type_name("FILE");
    app.add_option_function<std::string>(
           "--size", [&record](const std::string& text) { qv::record::parseSize(text, record.width, record.height); },
           "Picture size of a recording, even numbers up to 7680x4320 (default: the --mode's, else 1920x1080)")
        ->check(textCheck(qv::record::sizeProblem))
        ->type_name("WIDTHxHEIGHT");
    app.add_option("--fps", record.frameRate, "Frames per second of a recording, 1 to 240 (default 60)")
        ->check(textCheck(qv::record::fpsProblem))
        ->type_name("N");
    // The help shows the default quality for .mp4 and .webm. The upper limit depends on the file's
    // container, so it is checked later in recordingProblem, once --record is known.
    app.add_option("--crf", record.quality,
                   "Quality factor of a recording's video, lower is better (default " +
                       formatQuality(qv::record::defaultQuality(".mp4")) + " for H.264, 0-51; " +
                       formatQuality(qv::record::defaultQuality(".webm")) + " for VP9, 0-63)")
        ->check(textCheck(qv::record::qualityProblem))
        ->type_name("Q");
    app.add_option("--preset", record.preset,
                   "Speed preset of a recording's video encoder, ultrafast to placebo (default " +
                       qv::record::defaultPreset() + ")")
        ->check(textCheck(qv::record::presetProblem))
        ->type_name("P");
}

namespace {

// What is wrong with the recording options taken together (empty when nothing is).
std::string recordingProblem(const CLI::App& app, const CommandLineOptions& options)
{
    const qv::record::EncoderSettings& record = options.record;
    // Without --record, any option that only a recording uses is an error. app.count sees an
    // option even when it was given its default value.
    if (record.path.empty()) {
        for (const char* option : {"--size", "--fps", "--crf", "--preset"})
            if (app.count(option) > 0)
                return std::string(option) + ": only a recording takes it (--record FILE)";
        return {};
    }
    // A recording takes its size from --mode or from --size, and giving both is refused.
    if (app.count("--size") > 0 && app.count("--mode") > 0)
        return "--size: give the recording's size with --mode or with --size, not both";
    // Options that only make sense for an on-screen show are refused for a recording. The first
    // one found is the one reported.
    for (const char* option : {"--windowed", "--display", "--no-sound", "--controls"})
        if (app.count(option) > 0)
            return std::string(option) + ": not for a recording, which has no window and no sound device";
    // The quality limit comes from the recording's path. A value that passes qualityProblem on its
    // own can still be too high for that path's encoder.
    const double highest = qv::record::highestQuality(record.path);
    if (record.quality > highest)
        return "--crf: '" + formatQuality(record.quality) + "' is above " + formatQuality(highest) +
               ", the most the video encoder for '" + record.path + "' takes";
    return {};
}

} // namespace

CommandLine parseCommandLine(int argc, const char* const* argv, const DisplayCounter& countDisplays)
{
    CommandLine result;
    // Local flags: they decide only whether this call exits at once, so they are not part of
    // CommandLineOptions.
    bool version = false, listModes = false;

    CLI::App app("Quelvane, a real-time audiovisual show. Without --mode the launch dialog asks for\n"
                 "a display mode; the show then runs full screen (or windowed with --windowed)\n"
                 "until its timeline ends or Escape is pressed.\n",
                 kProgram);
    app.set_help_flag("-h,--help", "Print this help and exit");
    app.add_flag("--version", version, "Print the version and exit");
    app.add_flag("--list-modes", listModes, "List the display modes (row, WIDTHxHEIGHT, tag) and exit");
    // Options are written straight into result.options, so a clean parse returns them in place.
    addCommandLineOptions(app, result.options);
    app.footer("Examples:\n"
               "  quelvane --mode 1920x1080             full screen at 1920 x 1080, no dialog\n"
               "  quelvane -m 2 --windowed --controls   a 640 x 480 window with the live controls\n"
               "  quelvane --record show.mp4            the whole show as a 1920 x 1080 video at 60 fps\n"
               "  quelvane --list-modes                 the modes --mode accepts");
    // Unknown arguments are collected and reported below, in the program's own words.
    app.allow_extras();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // --help is raised as an exception during parse, so it wins over every later check and
        // exits with status 0.
        return exitWithOutput(app.help());
    } catch (const CLI::ArgumentMismatch& e) {
        // "--mode: 1 required MODE missing" or "--mode: At Most 1 required but received 2".
        const std::string what = e.what();
        // The option name is the text before the first colon. If there is no colon, the whole
        // message is used.
        const std::string option = what.substr(0, what.find(':'));
        // "missing" decides between the two wordings, and every other argument mismatch is
        // reported as a repeated option.
        if (what.find("missing") != std::string::npos)
            return usageError(option + ": a value is missing");
        return usageError(option + ": given more than once");
    } catch (const CLI::ParseError& e) {
        // All other parse errors, including failed validators, pass CLI11's own message through
        // unchanged.
        return usageError(e.what());
    }

    // Only the first leftover argument is reported.
    const std::vector<std::string> extras = app.remaining();
    if (!extras.empty()) {
        const std::string& first = extras.front();
        // A lone "-" is too short to count as an option, so it is reported as an unexpected
        // argument.
        if (first.size() > 1 && first[0] == '-')
            return usageError("unknown option '" + first + "'");
        return usageError("unexpected argument '" + first + "' (the program takes options only)");
    }
    // The checks run in a fixed order: extras, then --version, then recording conflicts, then
    // --list-modes, then the display check. So --version prints even when the recording options
    // clash, and it does not print when an unknown option was given.
    if (version)
        return exitWithOutput(std::string(kProgram) + " " + kVersion + "\n");
    const std::string recording = recordingProblem(app, result.options);
    if (!recording.empty())
        return usageError(recording);
    if (listModes)
        return exitWithOutput(displayModeListing());
    // The display count is asked for only when --display was given and a counter was supplied. A
    // count of -1 skips the check, leaving the show to report the failure itself.
    if (result.options.show.display >= 0 && countDisplays) {
        const int32_t count = countDisplays();
        const int32_t display = result.options.show.display;
        // For example, --display 2 with two displays gives "there is no display 2 (2 displays,
        // numbered from 0)".
        if (count >= 0 && display >= count)
            return usageError("--display: there is no display " + std::to_string(display) + " (" +
                              std::to_string(count) + (count == 1 ? " display, " : " displays, ") +
                              "numbered from 0)");
    }
    return result;
}

int finishCommandLine(const CommandLine& commandLine)
{
    // Empty strings write nothing, so the same call serves the success exits and the error exits.
    std::fputs(commandLine.output.c_str(), stdout);
    std::fputs(commandLine.errors.c_str(), stderr);
    std::fflush(stdout);
    return commandLine.exitStatus;
}

} // namespace quelvane
