// Recording the show offline into a video file: the entry point the command line calls.
#pragma once

#include "record/Encoder.h"

#include <cstdint>
#include <cstdio>

namespace quelvane {

// What to record.
struct RecordOptions {
    // 1920 x 1080 at 60 frames per second, with the video encoder's default quality and preset.
    RecordOptions();

    // The file (its extension picks the container: .mp4, .mkv, .mov, .webm), the picture size,
    // frames per second and the video encoder's quality and preset; the sound's format is the
    // soundtrack's, whatever is set here.
    qv::record::EncoderSettings encoder;
    // Seconds from the start (rounded to whole frames); 0 or less: the whole show.
    double seconds = 0.0;
};

// Frames in the whole show at a frame rate: up to and including the one that ends it (the first
// frame of the slot after the last, at 350 s).
uint64_t showFrameCount(int32_t frameRate);

// Frames a recording with these options holds when it runs to its end.
uint64_t recordedFrameCount(const RecordOptions& options);

// Records the show offline (no window on screen, no sound device): progress and the closing
// line on `report`, a failure as one line on standard error. Returns the exit status: 0, 1 when
// the recording failed (no file is left), 128 + the signal when a quit signal ended it early
// (the file then holds the frames so far, and the process ends of the signal at exit).
int recordShow(const RecordOptions& options, std::FILE* report = stdout);

} // namespace quelvane
