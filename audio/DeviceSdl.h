// The sound device over SDL2 audio: 16-bit output whose channel count and rate are read back.
#pragma once

#include "audio/Device.h"

#include <memory>
#include <string>

namespace qv {
namespace audio {

class DeviceSdl : public Device {
public:
    // Opens the default output (44.1 kHz stereo asked for); an empty handle and the reason if none opens.
    static std::shared_ptr<DeviceSdl> open(std::string& error);
    ~DeviceSdl() override;

    const char* name() const override { return mName.c_str(); }

private:
    DeviceSdl();
    static void callback(void* self, uint8_t* stream, int byteCount);

    uint32_t mDeviceId = 0;
    std::string mName;
};

} // namespace audio
} // namespace qv
