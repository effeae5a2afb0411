// RaveRivadApp: the show's application object (setup, per-frame sound analysis, drawing, timeline).
#pragma once

#include "app/AppBasic.h"
#include "core/Vector.h"
#include "params/ParamPanel.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {
namespace audio {
class Track;
class PcmBufferT;
template <typename T>
struct SampleBlock;
} // namespace audio
namespace gl {
class TextureFont;
} // namespace gl
} // namespace qv

namespace quelvane {

class Kiss;
struct FeedbackTarget;

// The presentation: a ring of 200 faint balls fed back through an off-screen framebuffer that is
// turned and zoomed every frame, the embedded soundtrack with a running analysis of what it
// plays, and a caption timeline that ends the show after 35 ten-second slots.
class RaveRivadApp : public qv::app::AppBasic {
public:
    // The show at the chosen display mode (the size the window and framebuffer take).
    RaveRivadApp(int32_t width, int32_t height);
    ~RaveRivadApp() override;

    // Full screen at the chosen size, 60 frames per second, title "peace and quite", no cursor.
    void configureSettings(Settings* settings) override;
    // GL state, caption font, feedback framebuffer, control panel, soundtrack.
    void setup() override;
    // Takes the soundtrack's latest capture and updates peak gaps, tempo and level history.
    void update() override;
    // Feedback pass, ball ring, the framebuffer on the window, caption; quits after slot 34.
    void draw() override;
    // Escape (code 27) quits; every other key does nothing.
    void onKeyPress(qv::app::KeyEvent event) override;

    // (Re)starts the embedded soundtrack with capture on and resets the peak state.
    void startSoundtrack();
    // The ring of 200 balls; also sets the feedback zoom (sceneFeedback.z) for the next frame.
    void drawBallRing();
    // Analysis steps once a capture was fetched: `block` is its interleaved sample block
    // (it may hold no frames or no data); `windowHeight` bounds the level history.
    void analyseBlock(const std::shared_ptr<qv::audio::SampleBlock<float>>& block, int32_t windowHeight);
    // Resets the analysis state to its values before the first analysed frame.
    void resetAnalysis();

    // Chosen display-mode size.
    int32_t chosenWidth() const { return mChosenWidth; }
    int32_t chosenHeight() const { return mChosenHeight; }
    // Slot of the caption drawn by the last frame.
    int32_t captionSlot() const { return mCaptionSlot; }

    // The show's state, in this order; the panel edits the four scene values in place.
    std::shared_ptr<qv::audio::PcmBufferT> capture;
    std::shared_ptr<qv::audio::Track> soundtrack;
    std::shared_ptr<Kiss> analyser;
    bool analyserMade = false;
    int32_t examinedCount = 0;
    float* captureSamples = nullptr;
    int32_t captureFrames = 0;
    float* analysedSamples = nullptr;
    int32_t firstPeakGap = -1;
    int32_t peakRadius = 6;
    std::vector<int32_t> peakGaps;
    int32_t gapCounter = 0;
    float tempoEstimate = 0.0f;
    float peakThreshold = 0.1f;
    std::vector<float> levelHistory;
    std::shared_ptr<qv::gl::TextureFont> textFont;
    qv::params::ParamPanel panel;
    qv::Quatf sceneRotation{0.0f, 0.0f, 0.0f, 1.0f};
    qv::Vec3f scenePosition;
    qv::Vec3f sceneFeedback;
    float ballSize = 15.0f;

private:
    int32_t mChosenWidth;
    int32_t mChosenHeight;
    int32_t mCaptionSlot = 0;
    // The picture that is fed back, the scratch picture its feedback pass draws into, the ring's fans.
    std::unique_ptr<FeedbackTarget> mFeedback;
    // The block captureSamples points into, held until a later capture replaces it.
    std::shared_ptr<qv::audio::SampleBlock<float>> mAnalysedBlock;
};

} // namespace quelvane
