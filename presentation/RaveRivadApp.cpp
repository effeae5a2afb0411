// RaveRivadApp: the show's application object (setup, per-frame sound analysis, drawing, timeline).
#include "presentation/RaveRivadApp.h"

#include "app/DefaultMatricesGl.h"
#include "app/Display.h"
#include "app/Resources.h"
#include "audio/IoRegistrar.h"
#include "audio/Output.h"
#include "audio/PcmBuffer.h"
#include "gl/Fbo.h"
#include "gl/Gl.h"
#include "gl/TextureFont.h"
#include "presentation/Captions.h"
#include "presentation/ControlsOverlay.h"
#include "presentation/Kiss.h"
#include "presentation/SceneMath.h"
#include "presentation/ShowResources.h"

#include <algorithm>
#include <chrono>

namespace quelvane {

// The off-screen picture that is fed back every frame, and the copy of the previous frame the
// feedback pass draws from (drawing from the texture being rendered into is undefined in GL).
struct FeedbackTarget {
    qv::gl::Fbo fbo;
    qv::gl::Texture previous;
};

namespace {

// Real time for the overlay's frame timing, whatever clock drives the show.
double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

RaveRivadApp::RaveRivadApp(int32_t width, int32_t height, const ShowOptions& options)
    : mChosenWidth(width), mChosenHeight(height), mOptions(options)
{
}

RaveRivadApp::~RaveRivadApp() = default;

void RaveRivadApp::configureSettings(Settings* settings)
{
    settings->setFullScreenSize(mChosenWidth, mChosenHeight);
    settings->setFrameRate(60.0f);
    hideCursorForShow();
    settings->setTitle("peace and quite");
    settings->setFullScreen(true);
    hideCursorForShow();
    settings->setWindowIcon(qv::app::loadEmbeddedResource(WINDOW_ICON_RESOURCE.number, WINDOW_ICON_RESOURCE.typeName));

    if (mOptions.windowed) {
        settings->setFullScreen(false);
        settings->setWindowSize(mChosenWidth, mChosenHeight);
    }
    if (mOptions.display >= 0) {
        // The command line has checked the number; a display gone since then leaves the main one.
        const auto& displays = qv::app::Display::displays();
        if (std::size_t(mOptions.display) < displays.size())
            settings->setDisplay(displays[std::size_t(mOptions.display)]);
    }
}

void RaveRivadApp::hideCursorForShow()
{
    if (!mOptions.controls)
        hideCursor();
}

void RaveRivadApp::resetAnalysis()
{
    examinedCount = 0;
    firstPeakGap = -1;
    analyserMade = false;
    captureFrames = 0;
    peakRadius = 6;
    peakGaps.clear();
    tempoEstimate = 0.0f;
    peakThreshold = 0.1f;
    gapCounter = 0;
}

void RaveRivadApp::setup()
{
    changeFrameRate(60.0f);

    glEnable(GL_LINE_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_POLYGON_SMOOTH);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);

    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    resetAnalysis();

    qv::DataSourceRef fontData = qv::app::loadEmbeddedResource(FONT_RESOURCE.number, FONT_RESOURCE.typeName);
    qv::Font font(fontData, 146.0f);
    qv::gl::TextureFontFormat format;
    format.setTextureSize(1024, 1024).setPremultiplied(false).enableMipmapping(false);
    textFont = qv::gl::TextureFont::create(font, CAPTION_GLYPHS, format);

    auto feedback = std::make_unique<FeedbackTarget>();
    feedback->fbo = qv::gl::Fbo(mChosenWidth, mChosenHeight, true, true, true);
    feedback->previous = qv::gl::Texture(mChosenWidth, mChosenHeight);
    {
        // A new framebuffer holds whatever the driver left in its memory: start from transparent black.
        qv::gl::FramebufferBindingGuard keepBinding;
        feedback->fbo.bind();
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    mFeedback = std::move(feedback);

    panel = qv::params::ParamPanel("Democontrols", qv::Vec2i(800, 800), qv::ColorA(0.3f, 0.3f, 0.3f, 0.4f));

    sceneRotation = qv::Quatf(0.0f, 0.0f, 0.0f, 0.0f);
    scenePosition = qv::Vec3f(static_cast<float>(-(mChosenWidth / 2)), static_cast<float>(-(mChosenHeight / 2)), 0.0f);
    sceneFeedback = qv::Vec3f(0.0f, 0.0f, 0.0f);
    ballSize = 15.0f;

    panel.addEntry("Scene rotation", &sceneRotation, "", false);
    panel.addEntry("Scene position", &scenePosition, "", false);
    panel.addEntry("Scene feedback", &sceneFeedback, "", false);
    panel.addEntry("ball size", &ballSize, "", false);

    startSoundtrack();
    hideCursorForShow();

    if (mOptions.controls)
        mOverlay = std::make_unique<ControlsOverlay>();
}

void RaveRivadApp::startSoundtrack()
{
    if (soundtrack) {
        soundtrack->setCapture(false);
        soundtrack->halt();
        soundtrack.reset();
    }
    firstPeakGap = -1;
    peakRadius = 6;
    peakGaps.clear();
    tempoEstimate = 0.0f;
    gapCounter = 0;

    qv::DataSourceRef data = qv::app::loadEmbeddedResource(SOUNDTRACK_RESOURCE.number, SOUNDTRACK_RESOURCE.typeName);
    qv::audio::SourceRef source = qv::audio::openAudioSource(data, "");
    soundtrack = qv::audio::outputInstance()->addSourceTrack(source, false);
    soundtrack->setCapture(true);
    soundtrack->start();
}

void RaveRivadApp::onKeyPress(qv::app::KeyEvent event)
{
    if (event.code() == qv::app::key::Escape) {
        requestQuit();
    }
}

void RaveRivadApp::update()
{
    if (mOptions.controls)
        mFrameStats.frameBegan(wallSeconds());
    if (mOptions.endAfterSeconds > 0.0 && elapsedSeconds() >= mOptions.endAfterSeconds)
        requestQuit(); // as Escape does: this frame is still drawn
    if (elapsedSeconds() < 0.5) {
        return;
    }
    if (!soundtrack || !soundtrack->isRunning() || !soundtrack->isCapturing()) {
        return;
    }
    capture = soundtrack->latestCapture();
    if (!capture) {
        return;
    }
    qv::audio::PcmBlockRef block = capture->interleavedSamples();
    if (!block) {
        return;
    }
    analyseBlock(block, windowHeight());
}

void RaveRivadApp::analyseBlock(const qv::audio::PcmBlockRef& block, int32_t windowHeight)
{
    if (!block) {
        return; // no block at all: like a missing capture, nothing changes
    }
    const int32_t frames = static_cast<int32_t>(block->frameCount);
    if (frames != 0) {
        if (!analyserMade) {
            analyserMade = true;
            analyser = Kiss::create(frames);
            analyser->setFilter(Kiss::FILTER_LOW_PASS, 0.2f);
        }
        // The analyser reads N values from the block; a block with less room is not analysed.
        const uint64_t blockValues = block->byteSize / sizeof(float);
        if (block->data != nullptr && blockValues >= static_cast<uint64_t>(analyser->sampleCount())) {
            captureSamples = block->data;
            captureFrames = frames;
            // captureSamples is read again on frames that bring no samples; keep its block alive.
            mAnalysedBlock = block;

            // The analyser copies its N first values: interleaved, so N / 2 stereo frames.
            analyser->setData(captureSamples);
            analysedSamples = analyser->getData();
            examinedCount = analyser->binCount();

            // A peak is a value of at least the threshold above every neighbour in a window of
            // six indices below and five above (upper end exclusive, the last index never a neighbour).
            for (int32_t i = 0; i < examinedCount; ++i) {
                const float v = analysedSamples[i];
                if (v >= peakThreshold) {
                    const int32_t lo = std::max(0, i - peakRadius);
                    const int32_t hi = std::min(i + peakRadius, examinedCount - 1);
                    bool isPeak = true;
                    for (int32_t j = lo; j < hi; ++j) {
                        if (j != i && !(analysedSamples[j] < v)) {
                            isPeak = false;
                            break;
                        }
                    }
                    if (isPeak) {
                        if (firstPeakGap < 0) {
                            firstPeakGap = gapCounter;
                        } else {
                            peakGaps.push_back(gapCounter);
                        }
                        gapCounter = 0;
                    }
                }
                gapCounter += 1;
            }
        }
    }

    // Tempo from the mean gap, as samples at 44.1 kHz per beat.
    const size_t gapCount = peakGaps.size();
    if (gapCount >= 2) {
        uint32_t wrappedSum = 0; // the 32-bit sum, wrapping as 32-bit arithmetic does
        for (int32_t gap : peakGaps) {
            wrappedSum += static_cast<uint32_t>(gap);
        }
        const int32_t sum = static_cast<int32_t>(wrappedSum);
        if (sum <= 0) {
            tempoEstimate = 0.0f;
        } else {
            const double meanGap = static_cast<double>(sum) / static_cast<double>(gapCount);
            tempoEstimate = static_cast<float>(44100.0 / meanGap * 60.0 / 1000.0);
        }
    }

    // Level: the analysed block against every eighth frame of the capture.
    const int32_t maxLength = windowHeight / 8;
    float acc = 0.0f;
    for (int32_t i = 0; i < examinedCount; ++i) {
        if (8 * i < captureFrames) {
            acc = static_cast<float>(2.0 * analysedSamples[i] * captureSamples[8 * i] + acc);
        }
    }
    const float level = acc / static_cast<float>(examinedCount);
    levelHistory.push_back(level);
    // The history keeps fewer than maxLength entries.
    while (!levelHistory.empty() && static_cast<int32_t>(levelHistory.size()) >= maxLength) {
        levelHistory.erase(levelHistory.begin());
    }
}

void RaveRivadApp::draw()
{
    namespace gl = qv::gl;
    const float phase = scenePhase(elapsedSeconds());
    const float cx = static_cast<float>(mChosenWidth / 2);
    const float cy = static_cast<float>(mChosenHeight / 2);
    const qv::Rectf windowRect(0.0f, 0.0f, static_cast<float>(windowWidth()), static_cast<float>(windowHeight()));
    const qv::Rectf pictureRect(0.0f, 0.0f, static_cast<float>(mChosenWidth), static_cast<float>(mChosenHeight));

    // The picture is drawn in the framebuffer's own pixels (the chosen size). The window has that
    // size too, unless the display mode could not be changed; then the picture is still whole and
    // the show pass stretches it over the window.
    FeedbackTarget& feedback = *mFeedback;
    feedback.fbo.bind();
    gl::saveMatrices();
    qv::app::loadDefaultMatrices(mChosenWidth, mChosenHeight);

    // Feedback pass: last frame's picture, turned and zoomed about the centre, drawn over itself.
    {
        gl::TextureBindingGuard keepTexture(GL_TEXTURE_2D);
        feedback.previous.bind();
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, mChosenWidth, mChosenHeight);
    }
    gl::saveMatrices();
    gl::disableBlending();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    gl::translateBy(qv::Vec2f(cx + sceneFeedback.x, cy + sceneFeedback.y));
    gl::rotateByAngles(qv::Vec3f(0.0f, 0.0f, feedbackTurnDegrees(phase)));
    gl::scaleBy(qv::Vec3f(sceneFeedback.z, sceneFeedback.z, 0.0f));
    gl::translateBy(qv::Vec2f(static_cast<float>(-(mChosenWidth / 2)) - sceneFeedback.x,
                              static_cast<float>(-(mChosenHeight / 2)) - sceneFeedback.y));
    gl::drawTexture(feedback.previous, pictureRect);
    gl::restoreMatrices();
    gl::disableBlending();

    // Ring pass.
    gl::saveMatrices();
    drawBallRing();
    gl::restoreMatrices();

    gl::restoreMatrices();
    gl::Fbo::unbindScreen();
    glViewport(0, 0, windowWidth(), windowHeight());

    // Show pass.
    gl::saveMatrices();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    gl::drawTexture(feedback.fbo.colorTexture(0), windowRect);
    gl::restoreMatrices();

    // Caption pass and timeline.
    gl::saveMatrices();
    const float baselineY = static_cast<float>(windowHeight()) * 1.8f;
    mCaptionSlot = slotForPhase(phase);
    if (mCaptionSlot > LAST_SLOT) {
        requestQuit();
    }
    gl::enableBlending(false);
    gl::scaleBy(qv::Vec3f(0.35f, 0.35f, 0.0f));
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    gl::TextDrawOptions options;
    options.clipX = true;
    options.clipY = true;
    options.snapToPixels = true;
    options.useLigatures = false;
    options.scale = 1.0f;
    if (textFont) {
        textFont->drawText(captionForSlot(mCaptionSlot), qv::Vec2f(80.0f, baselineY), options);
    }
    gl::restoreMatrices();
    gl::disableBlending();

    if (mOptions.controls)
        drawControls();
}

void RaveRivadApp::drawControls()
{
    panel.draw();
    OverlayFigures figures;
    figures.framesPerSecond = mFrameStats.framesInLastSecond();
    figures.frameMs = mFrameStats.lastFrameMs();
    figures.workMs = mFrameStats.lastWorkMs();
    figures.showSeconds = elapsedSeconds();
    figures.captionSlot = mCaptionSlot;
    figures.tempoEstimate = tempoEstimate;
    figures.peakGapCount = peakGaps.size();
    figures.levelHistory = &levelHistory;
    if (mOverlay)
        mOverlay->draw(figures, windowWidth(), windowHeight());
    mFrameStats.frameDrawn(wallSeconds());
}

void RaveRivadApp::drawBallRing()
{
    namespace gl = qv::gl;
    const float phase = scenePhase(elapsedSeconds());
    sceneFeedback.z = feedbackZoom(phase);

    gl::enableBlending(false);
    gl::rotateByQuat(sceneRotation);
    gl::translateBy(qv::Vec3f(scenePosition.x, scenePosition.y, 0.0f));
    const float radius = ballRadius(mChosenWidth, mChosenHeight, ballSize);
    for (int32_t i = 0; i < BALL_COUNT; ++i) {
        const qv::Vec2f centre = ballCentre(i, phase, mChosenWidth, mChosenHeight);
        glColor4f(1.0f, 1.0f, 1.0f, 0.1f);
        gl::fillCircle(centre, radius, BALL_SEGMENTS);
    }
    gl::disableBlending();
}

} // namespace quelvane
