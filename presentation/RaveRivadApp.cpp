// RaveRivadApp: the show's application object (setup, per-frame sound analysis, drawing, timeline).
#include "presentation/RaveRivadApp.h"

#include "app/Clock.h"
#include "app/DefaultMatricesGl.h"
#include "app/Display.h"
#include "app/Resources.h"
#include "audio/IoRegistrar.h"
#include "audio/Output.h"
#include "audio/PcmBuffer.h"
#include "gl/CircleFans.h"
#include "gl/Fbo.h"
#include "gl/Gl.h"
#include "gl/TextureFont.h"
#include "presentation/Captions.h"
#include "presentation/ControlsOverlay.h"
#include "presentation/Kiss.h"
#include "presentation/SceneMath.h"
#include "presentation/ShowResources.h"

#include <algorithm>

namespace quelvane {

// The off-screen picture that is fed back every frame, the scratch picture its feedback pass draws
// into, and the ring's fans, kept from frame to frame. Drawing from the texture being drawn into is
// undefined in GL, and the picture keeps last frame's pixels wherever the turned and zoomed quad
// does not reach, so the quad is drawn into the scratch picture and then exactly the pixels it
// covers are put back into the picture: no copy of the whole picture each frame.
struct FeedbackTarget {
    qv::gl::Fbo fbo;
    qv::gl::Fbo scratch;
    qv::gl::CircleFans ring;
};

namespace {

// Real time for the overlay's frame timing, whatever clock drives the show.
double wallSeconds()
{
    return qv::app::SteadyClock().seconds();
}

// The scratch picture: colour only, read back pixel for pixel (nearest sampling).
qv::gl::FboFormat scratchFormat()
{
    qv::gl::FboFormat format;
    format.depthBuffer = false;
    format.minFilter = GL_NEAREST;
    format.magFilter = GL_NEAREST;
    return format;
}

// The feedback pass's turn and zoom about `centre`, multiplied onto the current matrix.
void turnAndZoom(const qv::Vec2f& centre, float degrees, float zoom)
{
    qv::gl::translateBy(centre);
    qv::gl::rotateByAngles(qv::Vec3f(0.0f, 0.0f, degrees));
    qv::gl::scaleBy(qv::Vec3f(zoom, zoom, 0.0f));
    qv::gl::translateBy(qv::Vec2f(-centre.x, -centre.y));
}

// Draws `area` (the whole picture) under the current matrices with every pixel it covers taken
// from the same pixel of `scratch`: the texture matrix repeats the turn and zoom, so each corner
// reads the place it lands on, and nearest sampling makes it an exact copy of those pixels.
void putBack(const qv::gl::Texture& scratch, const qv::Rectf& area, const qv::Vec2f& centre, float degrees, float zoom)
{
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    // Picture pixels (y down) to texture coordinates (row 0 at the bottom).
    glTranslatef(0.0f, 1.0f, 0.0f);
    glScalef(1.0f / area.x2, -1.0f / area.y2, 1.0f);
    turnAndZoom(centre, degrees, zoom);
    // The quad's texture coordinates to picture pixels.
    glScalef(area.x2, area.y2, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    qv::gl::drawTexture(scratch, area);
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// Sets the minifying and magnifying filter of a 2D texture.
void setFiltering(const qv::gl::Texture& texture, GLenum filter)
{
    qv::gl::TextureBindingGuard keepBinding(GL_TEXTURE_2D);
    texture.bind();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(filter));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(filter));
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
    feedback->scratch = qv::gl::Fbo(mChosenWidth, mChosenHeight, scratchFormat());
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
    if (peakGaps.size() < mSummedGapCount) {
        // The list was cleared (a restart of the soundtrack): the running sum starts again.
        mSummedGapCount = 0;
        mPeakGapSum = 0;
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
    // The sum of the whole list, kept as it grows; it wraps as 32-bit arithmetic does.
    for (; mSummedGapCount < gapCount; ++mSummedGapCount) {
        mPeakGapSum += static_cast<uint32_t>(peakGaps[mSummedGapCount]);
    }
    if (gapCount >= 2) {
        const int32_t sum = static_cast<int32_t>(mPeakGapSum);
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
    gl::saveMatrices();
    qv::app::loadDefaultMatrices(mChosenWidth, mChosenHeight);

    // Feedback pass: last frame's picture, turned and zoomed about the centre, drawn over itself
    // (through the scratch picture, see FeedbackTarget).
    const qv::Vec2f turnCentre(cx + sceneFeedback.x, cy + sceneFeedback.y);
    const float turn = feedbackTurnDegrees(phase);
    gl::saveMatrices();
    gl::disableBlending();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    turnAndZoom(turnCentre, turn, sceneFeedback.z);
    feedback.scratch.bind();
    gl::drawTexture(feedback.fbo.colorTexture(0), pictureRect);
    feedback.fbo.bind();
    putBack(feedback.scratch.colorTexture(0), pictureRect, turnCentre, turn, sceneFeedback.z);
    gl::restoreMatrices();
    gl::disableBlending();

    // Ring pass.
    gl::saveMatrices();
    drawBallRing();
    gl::restoreMatrices();

    gl::restoreMatrices();
    gl::Fbo::unbindScreen();
    glViewport(0, 0, windowWidth(), windowHeight());

    // Show pass. When the window has the picture's size each window pixel is one picture pixel,
    // and nearest sampling reads the same texels as linear sampling with less work.
    gl::saveMatrices();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const gl::Texture picture = feedback.fbo.colorTexture(0);
    const bool pixelForPixel = windowWidth() == mChosenWidth && windowHeight() == mChosenHeight;
    if (pixelForPixel)
        setFiltering(picture, GL_NEAREST);
    gl::drawTexture(picture, windowRect);
    if (pixelForPixel)
        setFiltering(picture, GL_LINEAR);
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
    // The 200 fans in one array, drawn with one call: the pixels of fillCircle ball by ball.
    gl::CircleFans& balls = mFeedback->ring;
    balls.begin(ballRadius(mChosenWidth, mChosenHeight, ballSize), BALL_SEGMENTS);
    for (int32_t i = 0; i < BALL_COUNT; ++i)
        balls.add(ballCentre(i, phase, mChosenWidth, mChosenHeight));
    glColor4f(1.0f, 1.0f, 1.0f, 0.1f);
    balls.draw();
    gl::disableBlending();
}

} // namespace quelvane
