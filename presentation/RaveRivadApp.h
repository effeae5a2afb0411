// RaveRivadApp: the show's application object (setup, per-frame sound analysis, drawing, timeline).
#pragma once

#include "app/AppBasic.h"
#include "core/Vector.h"
#include "params/ParamPanel.h"
#include "presentation/FrameStats.h"
#include "presentation/ShowOptions.h"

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

class ControlsOverlay;
class Kiss;
struct FeedbackTarget;

// The presentation: a ring of 200 faint balls fed back through an off-screen framebuffer that is
// turned and zoomed every frame, the embedded soundtrack with a running analysis of what it
// plays, and a caption timeline that ends the show after 35 ten-second slots.
class RaveRivadApp : public qv::app::AppBasic {
public:
    // The show at the chosen display mode (the size the window and framebuffer take), run as
    // the options say (the defaults are the show as the launch dialog starts it).
    RaveRivadApp(int32_t width, int32_t height, const ShowOptions& options = ShowOptions());
    ~RaveRivadApp() override;

    // Full screen at the chosen size, 60 frames per second, title "peace and quite", no cursor,
    // the embedded window icon; then the options: a centred window of that size, the display,
    // the cursor kept for the controls.
    void configureSettings(Settings* settings) override;
    // GL state, caption font, feedback framebuffer, control panel, soundtrack (and the overlay
    // of the live controls when they are on).
    void setup() override;
    // Quits once the show's time reaches the options' end; takes the soundtrack's latest
    // capture and updates peak gaps, tempo and level history.
    void update() override;
    // Feedback pass, ball ring, the framebuffer on the window, caption; quits after slot 34.
    // With the live controls on, the panel and the overlay are drawn over it all.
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
    // One of the show's cursor hide requests; the live controls keep the cursor.
    void hideCursorForShow();
    // The panel and the overlay over the finished picture.
    void drawControls();

    int32_t mChosenWidth;
    int32_t mChosenHeight;
    ShowOptions mOptions;
    int32_t mCaptionSlot = 0;
    // The picture that is fed back, the scratch picture its feedback pass draws into, the ring's fans.
    std::unique_ptr<FeedbackTarget> mFeedback;
    // The block captureSamples points into, held until a later capture replaces it.
    std::shared_ptr<qv::audio::SampleBlock<float>> mAnalysedBlock;
    // Running sum of peakGaps (wrapping 32-bit) over its first mSummedGapCount entries.
    uint32_t mPeakGapSum = 0;
    size_t mSummedGapCount = 0;
    // The live controls' overlay and its frame timing (only with the controls on).
    std::unique_ptr<ControlsOverlay> mOverlay;
    FrameStats mFrameStats;
};

} // namespace quelvane
