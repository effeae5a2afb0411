// Manual back end of the sound device.
#include "audio/DeviceManual.h"

namespace qv {
namespace audio {

DeviceManual::DeviceManual(uint16_t channelCount, uint32_t sampleRate) : Device(channelCount, sampleRate) {}

std::vector<int16_t> DeviceManual::render(uint32_t frameCount)
{
    std::vector<int16_t> out(std::size_t(frameCount) * channelCount());
    mix(out.data(), frameCount);
    return out;
}

void DeviceManual::renderFed(int16_t* out, uint32_t frameCount, const std::function<void()>& waitForFeeders)
{
    bool waited = false;
    while (frameCount > 0) {
        bool anyStarted = false;
        const uint32_t n = mixFed(out, frameCount, anyStarted);
        if (n > 0) {
            out += std::size_t(n) * channelCount();
            frameCount -= n;
            waited = false;
            continue;
        }
        if (!anyStarted) {
            mix(out, frameCount); // nothing plays: silence to the end
            return;
        }
        if (!waited) {
            if (waitForFeeders)
                waitForFeeders();
            waited = true;
            continue;
        }
        // The feeders have caught up and a started voice still lacks one whole frame (the last
        // input frame of a resampled voice, or a voice nobody feeds): let it play what it has.
        mix(out, 1);
        out += channelCount();
        --frameCount;
        waited = false;
    }
}

} // namespace audio
} // namespace qv
