// A program's entry for its app: the app on screen, or recorded into a video file when the command line asks.
#pragma once

#include "record/Recorder.h"

#include <memory>
#include <string>

namespace qv {
namespace record {

// What a program's command line asks for.
struct RunOptions {
    // The recording's file and encoder settings; an empty path runs the app on screen. The
    // picture is the size the app's window comes out.
    EncoderSettings record;
    // Seconds to record, rounded to whole frames (0: until the app quits or a quit signal).
    double seconds = 0.0;
    // --help was given.
    bool help = false;
};

// Reads --record FILE, --seconds S, --fps N, --crf Q, --preset P and --help (each value also
// as --option=VALUE). Throws std::invalid_argument with one line naming the option for anything
// else, a bad value, or a recording option without --record.
RunOptions parseRunOptions(int argc, const char* const* argv);

// The usage text for a program of that name.
std::string runUsage(const std::string& program);

// Runs the app: on screen through launchApp, or, with --record FILE, offline through recordApp
// (no window on screen, no sound device; progress on the standard output). Quit signals end
// either cleanly (catchQuitSignals). Failures are one line on the error stream that begins with
// the title. Returns the exit status: 0; 1 when the app or the recording failed (no file is then
// left); 2 for a command line it does not take; 128 + the signal when a quit signal ended a
// recording early (the file then holds the frames so far).
int runOrRecord(std::unique_ptr<app::App> app, std::shared_ptr<app::Renderer> renderer, const std::string& title,
                int argc, char** argv);

} // namespace record
} // namespace qv
