// Recording the show offline: the show's length, its sound format and renderer, and the exit status.
#include "presentation/RecordShow.h"

#include "app/RendererGl.h"
#include "core/Log.h"
#include "presentation/Captions.h"
#include "presentation/RaveRivadApp.h"
#include "presentation/SceneMath.h"
#include "record/Recorder.h"

#include <cmath>
#include <exception>
#include <memory>

namespace quelvane {

namespace {

// The soundtrack's own format: 44.1 kHz stereo.
constexpr uint32_t kSoundRate = 44100;
constexpr uint16_t kSoundChannels = 2;

} // namespace

RecordOptions::RecordOptions()
{
    encoder.width = 1920;
    encoder.height = 1080;
    encoder.frameRate = 60;
}

uint64_t showFrameCount(int32_t frameRate)
{
    if (frameRate <= 0)
        return 0;
    uint64_t n = 0;
    while (slotForPhase(scenePhase(double(n) / double(frameRate))) <= LAST_SLOT)
        ++n;
    return n + 1;
}

uint64_t recordedFrameCount(const RecordOptions& options)
{
    const uint64_t whole = showFrameCount(options.encoder.frameRate);
    if (!(options.seconds > 0.0))
        return whole;
    const double asked = std::llround(options.seconds * double(options.encoder.frameRate));
    return std::min<uint64_t>(whole, uint64_t(std::max(asked, 1.0)));
}

int recordShow(const RecordOptions& options, std::FILE* report)
{
    qv::record::RecordSettings settings;
    settings.encoder = options.encoder;
    settings.encoder.sampleRate = kSoundRate;
    settings.encoder.channelCount = kSoundChannels;
    settings.frameLimit = recordedFrameCount(options);
    settings.report = report;
    settings.title = "Quelvane";
    try {
        auto show = std::make_unique<RaveRivadApp>(options.encoder.width, options.encoder.height);
        // The anti-alias level the show asks for on screen; it gets what the off-screen context offers.
        auto renderer = std::make_shared<qv::app::RendererGl>(8);
        const qv::record::RecordResult result = qv::record::recordApp(std::move(show), renderer, settings);
        return result.interruptedBy != 0 ? 128 + result.interruptedBy : 0;
    } catch (const std::exception& e) {
        qv::log::error(e.what());
    } catch (...) {
        qv::log::error("the recording failed");
    }
    return 1;
}

} // namespace quelvane
