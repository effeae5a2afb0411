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

} // namespace audio
} // namespace qv
