// SDL2 audio back end of the sound device: opens the default output and mixes in its callback.
#include "audio/DeviceSdl.h"

#include <SDL.h>

namespace qv {
namespace audio {

DeviceSdl::DeviceSdl() : Device(2, 44100) {}

std::shared_ptr<DeviceSdl> DeviceSdl::open(std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::shared_ptr<DeviceSdl> device(new DeviceSdl());
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = 44100;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = &DeviceSdl::callback;
    wanted.userdata = device.get();
    SDL_AudioSpec obtained;
    SDL_zero(obtained);
    // SDL converts to whatever the hardware takes; the values it reports are the ones we mix for.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (id == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    if (obtained.format != AUDIO_S16SYS || obtained.channels == 0 || obtained.freq <= 0) {
        error = "the device did not accept 16-bit samples";
        SDL_CloseAudioDevice(id);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    device->mDeviceId = id;
    const char* driver = SDL_GetCurrentAudioDriver();
    device->mName = std::string("sdl:") + (driver ? driver : "?");
    device->setFormat(obtained.channels, uint32_t(obtained.freq));
    SDL_PauseAudioDevice(id, 0);
    return device;
}

DeviceSdl::~DeviceSdl()
{
    if (mDeviceId != 0) {
        // Waits for a running callback; none runs afterwards.
        SDL_CloseAudioDevice(mDeviceId);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void DeviceSdl::callback(void* self, uint8_t* stream, int byteCount)
{
    auto* device = static_cast<DeviceSdl*>(self);
    const uint32_t frameBytes = 2u * device->channelCount();
    device->mix(reinterpret_cast<int16_t*>(stream), uint32_t(byteCount) / frameBytes);
}

} // namespace audio
} // namespace qv
