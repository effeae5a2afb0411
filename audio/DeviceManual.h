// The manual sound device: mixes only when its caller pulls, for tests and offline rendering.
#pragma once

#include "audio/Device.h"

#include <vector>

namespace qv {
namespace audio {

class DeviceManual : public Device {
public:
    DeviceManual(uint16_t channelCount = 2, uint32_t sampleRate = 44100);

    const char* name() const override { return "manual"; }

    // Mixes the next frameCount frames into out (frameCount × channelCount samples).
    void render(int16_t* out, uint32_t frameCount) { mix(out, frameCount); }
    // Mixes at most maxFrameCount frames, no further than the started voices' queued data
    // reaches (so nothing is padded with silence); returns the frames written.
    uint32_t renderQueued(int16_t* out, uint32_t maxFrameCount) { return mixQueued(out, maxFrameCount); }
    // The next frameCount frames as a new array.
    std::vector<int16_t> render(uint32_t frameCount);
};

} // namespace audio
} // namespace qv
