// Test support: a video file decoded back through libavformat and libavcodec.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace rectest {

// What a file holds, decoded.
struct DecodedMedia {
    std::string container;           // libavformat's name of the format
    std::string videoCodec, soundCodec;
    int width = 0, height = 0;
    int frameRateNum = 0, frameRateDen = 1; // the stream's average frame rate
    std::string pixelFormat;
    int colorPrimaries = 0, colorTrc = 0, colorSpace = 0, colorRange = 0; // FFmpeg's enum values
    std::vector<double> pictureTimes;  // presentation time of each decoded picture, seconds
    std::vector<uint64_t> pictureHashes; // FNV-1a of each decoded picture's planes
    std::vector<std::vector<uint8_t>> rgb; // RGB (rows top first) of the pictures asked for, in order
    int sampleRate = 0, channelCount = 0; // of the stream (samples may be resampled, see decodeMedia)
    int samplesRate = 0;                  // of `samples`
    double soundStart = 0.0;         // presentation time of the first decoded sample, seconds
    std::vector<float> samples;      // interleaved, -1 to 1
    double soundSeconds() const { return channelCount ? double(samples.size()) / channelCount / samplesRate : 0.0; }
};

// Decodes the whole file; keeps the RGB of the pictures whose indices are in keepRgb, and
// resamples the sound to soundRate unless that is 0 (sampleRate then tells the rate given).
// Throws std::runtime_error when the file cannot be opened or decoded.
DecodedMedia decodeMedia(const std::string& path, const std::set<int>& keepRgb = {}, int soundRate = 0);

} // namespace rectest
