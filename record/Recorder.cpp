// The offline recorder: the frame driver (driven clock, manual sound device, read-back) and the run around it.
#include "record/Recorder.h"

#include "app/App.h"
#include "app/AppImplSdl.h"
#include "app/Clock.h"
#include "app/FrameDriver.h"
#include "app/QuitSignals.h"
#include "audio/DeviceManual.h"
#include "audio/OutputImplSdl.h"
#include "gl/PixelReadback.h"
#include "record/EncodeWorker.h"
#include "record/Progress.h"

#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace qv {
namespace record {

namespace {

// Lets an offline run work without a display: SDL's offscreen driver (EGL) when no video driver
// is asked for and no window system can be reached; the hint is put back afterwards.
class OfflineVideo {
public:
    OfflineVideo()
    {
        const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER); // the environment counts too
        if (asked && *asked)
            return;
        if (displayReachable())
            return; // a hidden window on the real display
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        mSet = true;
    }
    ~OfflineVideo()
    {
        if (mSet)
            SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    OfflineVideo(const OfflineVideo&) = delete;
    OfflineVideo& operator=(const OfflineVideo&) = delete;

private:
    static bool displayReachable()
    {
        const char* x11 = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        if ((!x11 || !*x11) && (!wayland || !*wayland))
            return false;
        std::string error;
        if (!app::platform::startVideo(error))
            return false;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return true;
    }

    bool mSet = false;
};

// Puts the process-wide sound output back when it goes.
class OutputSwap {
public:
    explicit OutputSwap(audio::OutputImplRef output) : mPrevious(audio::replaceOutputInstance(std::move(output))) {}
    ~OutputSwap() { audio::replaceOutputInstance(std::move(mPrevious)); }
    OutputSwap(const OutputSwap&) = delete;
    OutputSwap& operator=(const OutputSwap&) = delete;

private:
    audio::OutputImplRef mPrevious;
};

// Opens the file and the thread that encodes into it.
std::unique_ptr<EncodeWorker> openWorker(const RecordSettings& settings, const EncoderSettings& e)
{
    return std::make_unique<EncodeWorker>(settings.encoderFactory ? settings.encoderFactory(e) : openEncoder(e),
                                          e.height, std::size_t(e.width) * 4, settings.queuedPictures);
}

// Paces the app's frames: the clock, the sound of each frame, the read-back of each picture.
class RecordingDriver : public app::FrameDriver {
public:
    // The worker is made here at the first frame when the settings leave the picture size to the window.
    RecordingDriver(const RecordSettings& settings, std::shared_ptr<app::DrivenClock> clock,
                    std::shared_ptr<audio::DeviceManual> device, std::shared_ptr<audio::OutputImplSdl> output,
                    std::unique_ptr<EncodeWorker>& worker, Progress& progress)
        : mSettings(settings), mEncoder(settings.encoder), mClock(std::move(clock)), mDevice(std::move(device)),
          mOutput(std::move(output)), mWorker(worker), mProgress(progress)
    {
    }

    bool beginFrame(app::App& app, uint64_t index) override
    {
        if (app::quitSignal() != 0 || (mWorker && mWorker->failed()))
            return false;
        if (mSettings.frameLimit > 0 && index >= mSettings.frameLimit)
            return false;
        EncoderSettings& e = mEncoder;
        if (index == 0) {
            if (!mWorker) {
                e.width = app.windowWidth();
                e.height = app.windowHeight();
                mWorker = openWorker(mSettings, e);
            }
            if (app.windowWidth() != e.width || app.windowHeight() != e.height)
                throw RecorderException("cannot record to '" + e.path + "': the window came out " +
                                        std::to_string(app.windowWidth()) + "x" + std::to_string(app.windowHeight()) +
                                        ", not " + std::to_string(e.width) + "x" + std::to_string(e.height));
            mProgress.start();
        }
        mClock->set(double(index) / double(e.frameRate));

        // The samples that play during this frame: those from frame index's start to the next's,
        // counted from the start so that the remainders add up.
        const uint64_t first = index * e.sampleRate / uint64_t(e.frameRate);
        const uint64_t next = (index + 1) * e.sampleRate / uint64_t(e.frameRate);
        const uint32_t frames = uint32_t(next - first);
        std::vector<int16_t> sound(std::size_t(frames) * e.channelCount);
        mDevice->renderFed(sound.data(), frames, [this] { mOutput->waitForIdleTracks(); });
        // The workers refill what was played before the update looks at the captures.
        mOutput->waitForIdleTracks();
        return mWorker->pushSound(std::move(sound), frames);
    }

    void endFrame(app::App&, uint64_t index) override
    {
        if (!mReadback)
            mReadback = std::make_unique<gl::PixelReadback>(mEncoder.width, mEncoder.height, mSettings.readbackDepth);
        mReadback->read(index, [this](uint64_t, const uint8_t* rows, std::size_t rowBytes) { take(rows, rowBytes); });
        ++mFramesDrawn;
        mProgress.update(mFramesDrawn);
    }

    void endRun(app::App&) override
    {
        if (!mReadback)
            return;
        mReadback->drain([this](uint64_t, const uint8_t* rows, std::size_t rowBytes) { take(rows, rowBytes); });
        mReadback.reset(); // while the context is current
    }

    uint64_t framesDrawn() const { return mFramesDrawn; }
    // The encoder's settings with the picture size recorded.
    const EncoderSettings& encoder() const { return mEncoder; }

private:
    void take(const uint8_t* rows, std::size_t rowBytes)
    {
        std::vector<uint8_t> buffer = mWorker->pictureBuffer();
        std::memcpy(buffer.data(), rows, rowBytes * std::size_t(mEncoder.height));
        mWorker->pushPicture(std::move(buffer));
    }

    const RecordSettings& mSettings;
    EncoderSettings mEncoder;
    std::shared_ptr<app::DrivenClock> mClock;
    std::shared_ptr<audio::DeviceManual> mDevice;
    std::shared_ptr<audio::OutputImplSdl> mOutput;
    std::unique_ptr<EncodeWorker>& mWorker;
    Progress& mProgress;
    std::unique_ptr<gl::PixelReadback> mReadback;
    uint64_t mFramesDrawn = 0;
};

// The usual name of a quit signal.
const char* signalName(int signal)
{
    switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

std::string sizeText(const EncoderSettings& e)
{
    return std::to_string(e.width) + "x" + std::to_string(e.height);
}

} // namespace

RecordResult recordApp(std::unique_ptr<app::App> app, std::shared_ptr<app::Renderer> renderer,
                       const RecordSettings& settings)
{
    if (!app)
        throw std::invalid_argument("recordApp: no application object");
    app::catchQuitSignals();
    // A size given: the file is made now, so that a file that cannot be made stops the run before
    // any window opens.
    std::unique_ptr<EncodeWorker> worker;
    if (settings.encoder.width != 0 || settings.encoder.height != 0)
        worker = openWorker(settings, settings.encoder);
    const EncoderSettings& asked = settings.encoder;
    Progress progress(settings.report, settings.expectedFrames ? settings.expectedFrames : settings.frameLimit,
                      asked.frameRate);

    auto device = std::make_shared<audio::DeviceManual>(asked.channelCount, asked.sampleRate);
    auto output = std::make_shared<audio::OutputImplSdl>(device);
    auto clock = std::make_shared<app::DrivenClock>();
    auto driver = std::make_shared<RecordingDriver>(settings, clock, device, output, worker, progress);
    app->setClock(clock);
    app->setFrameDriver(driver);
    {
        OfflineVideo video;
        OutputSwap swap(output);
        try {
            app::launchApp(std::move(app), std::move(renderer), settings.title);
        } catch (...) {
            if (worker)
                worker->abandon();
            progress.end(driver->framesDrawn());
            throw;
        }
    }
    const uint64_t frames = driver->framesDrawn();
    progress.end(frames);
    const EncoderSettings& e = driver->encoder();
    if (!worker)
        throw RecorderException("cannot record to '" + e.path + "': the app ended before its first frame");

    RecordResult result;
    result.interruptedBy = app::quitSignal();
    if (result.interruptedBy != 0)
        progress.say(std::string("interrupted by ") + signalName(result.interruptedBy) + ": the recording ends after " +
                     std::to_string(frames) + " frames");
    result.bytes = worker->finish();
    result.frames = frames;
    result.seconds = double(frames) / double(e.frameRate);
    result.description = worker->description();
    char line[160];
    std::snprintf(line, sizeof(line), ": %.3f s, %s at %d fps, %s, %llu bytes", result.seconds, sizeText(e).c_str(),
                  int(e.frameRate), result.description.c_str(), (unsigned long long)result.bytes);
    progress.say("wrote " + e.path + line);
    return result;
}

} // namespace record
} // namespace qv
