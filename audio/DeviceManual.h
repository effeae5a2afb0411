// The manual sound device: mixes only when its caller pulls, for tests and offline rendering.
#pragma once

#include "audio/Device.h"

#include <functional>
#include <vector>

namespace qv {
namespace audio {

// A device with no thread of its own: its caller pulls the mix.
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
    // Mixes exactly frameCount frames as a real-time device would have heard them from feeders
    // that are never late: whenever a started voice runs dry, calls waitForFeeders (which returns
    // once whoever feeds the voices has caught up) and goes on. Silence is mixed only where no
    // voice is started; a started voice its feeders leave short of one frame plays what it has.
    void renderFed(int16_t* out, uint32_t frameCount, const std::function<void()>& waitForFeeders);
};

} // namespace audio
} // namespace qv
