// Running an app on screen or recording it, as its command line says; the options' parse and usage.
#include "record/RunOrRecord.h"

#include "app/App.h"
#include "app/QuitSignals.h"
#include "app/Renderer.h"
#include "core/Log.h"
#include "record/RecordOptions.h"
#include "record/Recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace qv {
namespace record {

namespace {

// Throws the option's problem, when it has one, as the parse's one line.
void check(const std::string& option, const std::string& problem)
{
    // An empty problem means the value passed its check, so callers hand the result of a *Problem
    // helper straight through; any other text becomes the exception message, prefixed by the
    // option name.
    if (!problem.empty())
        throw std::invalid_argument(option + ": " + problem);
}

} // namespace

// Reads argv once from index 1 and takes each option's value either after '=' or from the next
// argument; every option except --help needs a value. The rules that involve several options run
// only after the loop, so the order of options on the line does not matter.
RunOptions parseRunOptions(int argc, const char* const* argv)
{
    RunOptions options;
    std::string given; // the first recording option met, for the error when --record is missing
    for (int i = 1; i < argc; ++i) {
        // A null entry becomes an empty string, which is then rejected below as an unknown option.
        std::string option = argv[i] ? argv[i] : "";
        std::string value;
        bool hasValue = false;
        const std::size_t equals = option.find('=');
        // Only a long option is split, and only at its first '='. For example "--fps=30" gives
        // option "--fps" and value "30", while "--record=" gives an empty value, which the
        // --record check below rejects.
        if (option.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = option.substr(equals + 1);
            option = option.substr(0, equals);
            hasValue = true;
        }
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        if (option != "--record" && option != "--seconds" && option != "--fps" && option != "--crf" &&
            option != "--preset")
            throw std::invalid_argument("'" + option + "' is not an option (--record FILE, --seconds S, --fps N, "
                                        "--crf Q, --preset P, --help)");
        if (!hasValue) {
            if (i + 1 >= argc)
                throw std::invalid_argument(option + ": a value is missing");
            // This consumes the next argument even if it starts with "--", so "--record --fps"
            // records into a file named "--fps".
            value = argv[++i];
        }
        if (option == "--record") {
            // The ternary turns the emptiness test into the form check expects, where an empty
            // string means no problem.
            check(option, value.empty() ? "a file name is missing" : "");
            options.record.path = value;
            continue;
        }
        // Only the first recording option is kept, so "--fps 30 --crf 20" without --record is
        // reported against "--fps".
        if (given.empty())
            given = option;
        if (option == "--seconds") {
            check(option, secondsProblem(value));
            // Each value is validated by its helper before conversion, so strtod and atoi only see
            // text that the helper accepted.
            options.seconds = std::strtod(value.c_str(), nullptr);
        } else if (option == "--fps") {
            check(option, fpsProblem(value));
            options.record.frameRate = std::atoi(value.c_str());
        } else if (option == "--crf") {
            check(option, qualityProblem(value));
            options.record.quality = std::strtod(value.c_str(), nullptr);
        } else {
            check(option, presetProblem(value));
            options.record.preset = value;
        }
    }
    // --help wins over the rules below, so "--fps 30 --help" returns without demanding --record.
    if (options.help)
        return options;
    if (options.record.path.empty() && !given.empty())
        throw std::invalid_argument(given + ": only a recording takes it (--record FILE)");
    // The ceiling is looked up from the recording's path, so it depends on the file kind. It is
    // only enforced when a path was given.
    const double highest = highestQuality(options.record.path);
    if (!options.record.path.empty() && options.record.quality > highest)
        throw std::invalid_argument("--crf: '" + formatQuality(options.record.quality) + "' is above " +
                                    formatQuality(highest) + ", the most the video encoder for '" +
                                    options.record.path + "' takes");
    return options;
}

std::string runUsage(const std::string& program)
{
    // The defaults shown come from the same helpers the recorder uses, one for ".mp4" and one for
    // ".webm", so the text stays in step with them.
    return "Usage: " + program + " [--record FILE [--seconds S] [--fps N] [--crf Q] [--preset P]]\n"
           "Runs in a window; with --record, records into FILE instead (no window on screen, no sound\n"
           "device): .mp4, .mkv or .mov for H.264 and AAC, .webm for VP9 and Opus, at the window's size.\n"
           "  --record FILE  the video file to make\n"
           "  --seconds S    how long to record (default: until the program ends or Ctrl-C)\n"
           "  --fps N        frames per second, 1 to 240 (default 60)\n"
           "  --crf Q        the video's quality factor, lower is better (default " +
           formatQuality(defaultQuality(".mp4")) + " for H.264, " + formatQuality(defaultQuality(".webm")) +
           " for VP9)\n"
           "  --preset P     the video encoder's speed preset, ultrafast to placebo (default " + defaultPreset() +
           ")\n";
}

int runOrRecord(std::unique_ptr<app::App> app, std::shared_ptr<app::Renderer> renderer, const std::string& title,
                int argc, char** argv)
{
    RunOptions options;
    try {
        // Only std::invalid_argument is turned into exit status 2 with a pointer to --help.
        options = parseRunOptions(argc, argv);
    } catch (const std::invalid_argument& e) {
        log::error(title, std::string(e.what()) + " (try '" + title + " --help')");
        return 2;
    }
    if (options.help) {
        std::fputs(runUsage(title).c_str(), stdout);
        return 0;
    }
    // This is installed before either branch, so a quit signal can end the on-screen run as well
    // as the recording.
    app::catchQuitSignals();
    try {
        if (options.record.path.empty()) {
            app::launchApp(std::move(app), std::move(renderer), title, argc, argv);
            return 0;
        }
        RecordSettings settings;
        settings.encoder = options.record; // 0 x 0: the window's size
        if (options.seconds > 0.0)
            settings.frameLimit = uint64_t(std::max(1.0, std::round(options.seconds * settings.encoder.frameRate)));
        settings.report = stdout;
        settings.title = title;
        const RecordResult result = recordApp(std::move(app), std::move(renderer), settings);
        // This follows the shell convention, so a recording stopped by signal 2 exits with 130. A
        // recording that ran to its end returns 0.
        return result.interruptedBy != 0 ? 128 + result.interruptedBy : 0;
    } catch (const std::exception& e) {
        // Every failure after parsing ends here or in the catch-all below, and the function
        // returns status 1.
        log::error(title, e.what());
    } catch (...) {
        log::error(title, "failed");
    }
    return 1;
}

} // namespace record
} // namespace qv
