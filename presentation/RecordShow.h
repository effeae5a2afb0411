// Recording the show offline into a video file: the entry point the command line calls.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace quelvane {

// What to record.
struct RecordOptions {
    // The file to write; its extension picks the container (.mp4, .mkv, .mov, .webm).
    std::string path;
    // The picture size and frames per second.
    int32_t width = 1920;
    int32_t height = 1080;
    int32_t frameRate = 60;
    // Seconds from the start (rounded to whole frames); 0 or less: the whole show.
    double seconds = 0.0;
    // The video encoder's quality factor (negative: its default) and preset (empty: its default).
    double quality = -1.0;
    std::string preset;
};

// Frames in the whole show at a frame rate: up to and including the one that ends it (the first
// frame of the slot after the last, at 350 s).
uint64_t showFrameCount(int32_t frameRate);

// Frames a recording with these options holds when it runs to its end.
uint64_t recordedFrameCount(const RecordOptions& options);

// Records the show offline (no window on screen, no sound device): progress and the closing
// line on `report`, a failure as one line on standard error. Returns the exit status: 0, 1 when
// the recording failed (no file is left), 128 + the signal when SIGINT or SIGTERM ended it early
// (the file then holds the frames so far).
int recordShow(const RecordOptions& options, std::FILE* report = stdout);

} // namespace quelvane
