// sound: plays an embedded sample, reads back what was played every frame and draws its spectrum as bars and its level as a line; space pauses and resumes.
#include "app/AppBasic.h"
#include "app/RendererGl.h"
#include "app/Resources.h"
#include "audio/IoRegistrar.h"
#include "audio/Output.h"
#include "gl/Gl.h"
#include "presentation/Kiss.h"
#include "record/RunOrRecord.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

using namespace qv;

// The sample's number and type in the resource table that CMake's qv_embed_resources() makes.
constexpr int32_t kSampleResource = 1;
constexpr const char* kSampleType = "MP3";
constexpr int32_t kBlockFrames = 2048; // frames analysed per capture
constexpr double kSampleRate = 44100.0; // the sample's rate
constexpr int kBarCount = 32;

class SoundApp : public app::AppBasic {
public:
    void configureSettings(Settings* settings) override
    {
        settings->setWindowSize(640, 360);
        settings->setTitle("Quelvane sound");
    }

    void setup() override
    {
        // The bytes stay in the executable; the decoder reads them in place.
        DataSourceRef data = app::loadEmbeddedResource(kSampleResource, kSampleType);
        mTrack = audio::outputInstance()->addSourceTrack(audio::openAudioSource(data, "mp3"), false);
        mTrack->setCapture(true); // keep a copy of what is played, for latestCapture()
        mTrack->start();          // decoding runs on the track's own thread from now on
        mKiss = quelvane::Kiss::create(kBlockFrames);
        mMono.assign(kBlockFrames, 0.0f);
        mBars.assign(kBarCount, 0.0f);
    }

    void update() override
    {
        // The newest whole buffer of played samples (floats from 0 to 1, silence at 0.5), which the
        // track's worker thread published and never writes again.
        audio::PcmBufferTRef capture = mTrack->latestCapture();
        if (capture && !mTrack->isPaused()) // nothing played yet, or nothing new while paused
            analyse(capture);
        // Played to its end: start it over (after the read, so that a recording never depends
        // on how far the new worker got).
        if (!mTrack->isRunning()) {
            mTrack->seekTo(0.0);
            mTrack->start();
        }
    }

    void draw() override
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        const float w = float(windowWidth()), h = float(windowHeight()), barWidth = w / kBarCount;
        // Bars along the bottom, green while playing and grey while paused.
        const bool paused = mTrack->isPaused();
        glColor4f(paused ? 0.5f : 0.2f, paused ? 0.5f : 0.9f, paused ? 0.5f : 0.4f, 1.0f);
        for (int b = 0; b < kBarCount; ++b)
            glRectf(b * barWidth + 2.0f, h, (b + 1) * barWidth - 2.0f, h - mBars[b] * h * 0.6f);
        // The level of the last frames as a line across the top, newest on the right.
        glColor4f(1.0f, 0.8f, 0.2f, 1.0f);
        glBegin(GL_LINE_STRIP);
        for (std::size_t i = 0; i < mLevels.size(); ++i)
            glVertex2f(w - float(mLevels.size() - i) * w / 300.0f, h * 0.35f - mLevels[i] * h * 1.2f);
        glEnd();
    }

    void onKeyPress(app::KeyEvent event) override
    {
        if (event.code() == app::key::Space)
            mTrack->setPaused(!mTrack->isPaused()); // the queued sound waits; nothing is skipped
        else if (event.code() == app::key::Escape)
            requestQuit();
    }

private:
    // The level of a capture, and its spectrum as bars (0 to 1).
    void analyse(const audio::PcmBufferTRef& capture)
    {
        audio::PcmBlockRef block = capture->interleavedSamples();
        const uint32_t channels = block->channelCount, frames = std::min<uint32_t>(block->frameCount, kBlockFrames);
        std::fill(mMono.begin(), mMono.end(), 0.0f);
        double power = 0.0;
        for (uint32_t i = 0; i < frames; ++i) { // the channels' mean, centred on 0
            for (uint32_t c = 0; c < channels; ++c)
                mMono[i] += (block->data[i * channels + c] - 0.5f) / float(channels);
            power += double(mMono[i]) * mMono[i];
        }
        mLevels.push_back(float(std::sqrt(power / kBlockFrames)));
        if (mLevels.size() > 300)
            mLevels.pop_front();

        // The spectrum's bins are kSampleRate / kBlockFrames apart; bars span 40 Hz to 16 kHz.
        mKiss->setData(mMono.data());
        mKiss->computeSpectrum();
        for (int b = 0; b < kBarCount; ++b) {
            const auto bin = [](double hz) { return int32_t(hz * kBlockFrames / kSampleRate); };
            const int32_t lo = bin(40.0 * std::pow(400.0, double(b) / kBarCount));
            const int32_t hi = std::max(lo + 1, bin(40.0 * std::pow(400.0, double(b + 1) / kBarCount)));
            float peak = 0.0f;
            for (int32_t i = lo; i < hi; ++i)
                peak = std::max(peak, std::hypot(mKiss->realParts()[i], mKiss->imagParts()[i]));
            const float decibels = 20.0f * std::log10(peak + 1e-9f); // 0 dB: a full-scale sine
            mBars[b] = std::clamp((decibels + 66.0f) / 60.0f, 0.0f, 1.0f);
        }
    }

    audio::TrackRef mTrack;
    quelvane::KissRef mKiss;
    std::vector<float> mMono, mBars;
    std::deque<float> mLevels;
};

int main(int argc, char** argv)
{
    return record::runOrRecord(std::make_unique<SoundApp>(), std::make_shared<app::RendererGl>(), "sound", argc, argv);
}
