// The quelvane program's command line: its options in one struct, parsed with CLI11 without any window.
#pragma once

#include "presentation/ShowOptions.h"
#include "record/Encoder.h"

#include <cstdint>
#include <functional>
#include <string>

namespace CLI {
class App;
}

namespace quelvane {

// Everything the command line can ask for; the defaults are the program run without arguments.
struct CommandLineOptions {
    // Row of the display-mode list to run the show at; -1 shows the launch dialog.
    int32_t modeIndex = -1;
    // Opens no sound device: the soundtrack and its analysis run on the null device.
    bool noSound = false;
    // How the show runs (windowed, display, end time, live controls).
    ShowOptions show;
    // --record FILE with --size, --fps, --crf and --preset: a recording instead of the show on
    // screen (--seconds then ends it). An empty path: no recording; a size of 0 x 0: the mode's
    // (--mode), else 1920 x 1080. The sound's format is left to the recording.
    qv::record::EncoderSettings record;
};

// What the program does with its command line: run with the options, or end at once with
// exitStatus after writing `output` to standard output and `errors` to standard error.
struct CommandLine {
    CommandLineOptions options;
    bool exitNow = false;
    int exitStatus = 0;
    std::string output;
    std::string errors;
};

// Exit status for a command line that cannot be used.
constexpr int kUsageStatus = 2;

// The number of displays, counted without opening a window; -1 when they cannot be counted
// (then the show itself reports why it cannot open its window).
using DisplayCounter = std::function<int32_t()>;

// Adds every option of the program to `app`, each writing into `options`.
void addCommandLineOptions(CLI::App& app, CommandLineOptions& options);

// Parses the arguments (argv[0] is the program). --help, --version and --list-modes end with 0;
// bad input ends with kUsageStatus and two lines on standard error: what was wrong, naming the
// option, then "Try 'quelvane --help'". countDisplays is asked only when --display is given.
CommandLine parseCommandLine(int argc, const char* const* argv, const DisplayCounter& countDisplays);

// The row of a --mode value: a listed WIDTHxHEIGHT or a row number 0 to 22; -1 when it is neither.
int32_t modeIndexFor(const std::string& text);

// The --list-modes text: one line per mode with its row, WIDTHxHEIGHT and the tag where it has one.
std::string displayModeListing();

// Writes the output and errors of a command line that ends at once; returns its exit status.
int finishCommandLine(const CommandLine& commandLine);

} // namespace quelvane
