// The offline recorder: any application run frame by frame on an exact clock, its picture and sound encoded into a video file.
#pragma once

#include "core/Exception.h"
#include "record/Encoder.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace qv {
namespace app {
class App;
class Renderer;
} // namespace app

namespace record {

// The recording could not be made; one line.
class RecorderException : public MessageException<512> {
public:
    explicit RecorderException(const std::string& message) { setMessage(message.c_str()); }
};

// How to record.
struct RecordSettings {
    // The file, the picture size (the app's window must come out this size; 0 x 0 takes the
    // size it comes out, and the file is then made once the window exists), the frame rate,
    // the sound's format (the manual sound device the app plays through takes it) and the
    // video encoder's quality and preset.
    EncoderSettings encoder;
    // At most this many frames (0: until the app quits or the recording is interrupted).
    uint64_t frameLimit = 0;
    // The frames the progress report counts towards (0: frameLimit).
    uint64_t expectedFrames = 0;
    // Where progress and the closing lines go (null: nowhere).
    std::FILE* report = nullptr;
    // Pictures waiting for the encoder at most, and read-backs in flight at most.
    uint32_t queuedPictures = 3;
    uint32_t readbackDepth = 3;
    // The title launchApp gives the app.
    std::string title;
    // Opens the encoder (null: openEncoder, FFmpeg's).
    std::function<std::unique_ptr<Encoder>(const EncoderSettings&)> encoderFactory;
};

// What was recorded.
struct RecordResult {
    uint64_t frames = 0;     // pictures in the file
    double seconds = 0.0;    // its length (frames / frame rate)
    uint64_t bytes = 0;      // its size
    int interruptedBy = 0;   // the quit signal that ended the recording early, else 0
    std::string description; // codecs and container
};

// Records an application offline. The app runs on a hidden window (SDL's offscreen driver when
// no display can be reached and none is asked for), on a driven clock: frame n sees
// elapsedSeconds() == n / frameRate and elapsedFrames() == n, however fast the machine is. Its
// sound plays through a manual device that is pulled for exactly the samples of each frame
// (the remainder carried, so none is lost or doubled), waiting for the tracks' workers rather
// than taking silence; update() then sees the captures of the samples pulled so far. Each
// picture is read back asynchronously and converted and encoded on a thread of its own.
//
// Ends at frameLimit, when the app quits (the frame that asked is the last one recorded), or
// at SIGINT, SIGTERM or SIGHUP: the file is then completed with the frames so far, and the
// process ends of the signal at exit (the framework's quit signals, which this catches when the
// program has not called catchQuitSignals itself). Throws EncoderException or RecorderException (with one line, and no file left
// under either name) when the file cannot be made or written; exceptions from the app pass
// out the same way.
RecordResult recordApp(std::unique_ptr<app::App> app, std::shared_ptr<app::Renderer> renderer,
                       const RecordSettings& settings);

} // namespace record
} // namespace qv
