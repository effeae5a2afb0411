// feedback: a picture fed back through itself by two framebuffers, a caption in a texture font, and a parameter panel whose two values change the picture live.
#include "app/AppBasic.h"
#include "app/DefaultMatricesGl.h"
#include "app/RendererGl.h"
#include "app/Resources.h"
#include "gl/Fbo.h"
#include "gl/Gl.h"
#include "gl/TextureFont.h"
#include "params/ParamPanel.h"
#include "record/RunOrRecord.h"

#include <cmath>
#include <memory>

using namespace qv;

// The caption font's number and type in the resource table that CMake's qv_embed_resources() makes.
constexpr int32_t kFontResource = 128; // the parameter panel draws its text in it too
constexpr const char* kFontType = "TTF";
constexpr int32_t kWidth = 640, kHeight = 480;

class FeedbackApp : public app::AppBasic {
public:
    void configureSettings(Settings* settings) override
    {
        settings->setWindowSize(kWidth, kHeight);
        settings->setTitle("Quelvane feedback");
    }

    void setup() override
    {
        // Two framebuffers take turns: each frame draws the other's last picture into itself
        // (a framebuffer must not read the texture it is drawing into).
        for (gl::Fbo& fbo : mFbo) {
            fbo = gl::Fbo(kWidth, kHeight, true, true, false);
            gl::FramebufferBindingGuard keepBinding;
            fbo.bind();
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f); // new framebuffer memory holds anything: clear it
            glClear(GL_COLOR_BUFFER_BIT);
        }
        Font font(app::loadEmbeddedResource(kFontResource, kFontType), 48.0f);
        mCaption = gl::TextureFont::create(font, "Quelvane feedback");
        // The panel edits the two floats in place, between frames (its callbacks see the input first).
        mPanel = params::ParamPanel("feedback", Vec2i(240, 90), ColorA(0.2f, 0.2f, 0.3f, 0.7f));
        mPanel.addEntry("zoom", &mZoom, "min=0.9 max=1.1 step=0.001");
        mPanel.addEntry("turn", &mTurn, "min=-10 max=10 step=0.05");
    }

    void draw() override
    {
        gl::Fbo& target = mFbo[mCurrent];
        gl::Fbo& previous = mFbo[1 - mCurrent];
        const float cx = kWidth / 2.0f, cy = kHeight / 2.0f, t = float(elapsedSeconds());

        // A texture's first row goes to the top edge of the rectangle it is drawn over, but a
        // framebuffer's first row is its bottom one: its textures are drawn upside down here.
        target.bind();
        gl::saveMatrices();
        app::loadDefaultMatrices(kWidth, kHeight); // the framebuffer's own pixels, y down
        // The last picture, turned and zoomed about the centre and a little darker...
        gl::saveMatrices();
        glColor4f(0.94f, 0.94f, 0.94f, 1.0f);
        gl::translateBy(Vec2f(cx, cy));
        gl::rotateByAngles(Vec3f(0.0f, 0.0f, mTurn));
        gl::scaleBy(Vec3f(mZoom, mZoom, 1.0f));
        gl::translateBy(Vec2f(-cx, -cy));
        gl::drawTexture(previous.colorTexture(), Rectf(0.0f, float(kHeight), float(kWidth), 0.0f));
        gl::restoreMatrices();
        // ...with a new dot on top that wanders along a Lissajous curve.
        glColor4f(1.0f, 0.6f, 0.2f, 1.0f);
        gl::fillCircle(Vec2f(cx + 200.0f * std::sin(t * 1.3f), cy + 150.0f * std::sin(t * 2.1f)), 10.0f);
        gl::restoreMatrices();
        gl::Fbo::unbindScreen();
        glViewport(0, 0, windowWidth(), windowHeight());

        // The framebuffer's picture fills the window; caption and panel go on top.
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        gl::drawTexture(target.colorTexture(), Rectf(0.0f, float(windowHeight()), float(windowWidth()), 0.0f));
        gl::enableBlending();
        mCaption->drawText("Quelvane feedback", Vec2f(20.0f, float(windowHeight()) - 24.0f));
        gl::disableBlending();
        mPanel.draw();
        mCurrent = 1 - mCurrent;
    }

    // The panel's callbacks see input first: a key or click it uses never arrives here.
    void onKeyPress(app::KeyEvent event) override
    {
        if (event.code() == app::key::Escape)
            requestQuit();
    }

private:
    gl::Fbo mFbo[2];
    int mCurrent = 0;
    gl::TextureFontRef mCaption;
    float mZoom = 1.02f, mTurn = 2.0f; // declared before the panel, so they outlive it
    params::ParamPanel mPanel;
};

int main(int argc, char** argv)
{
    return record::runOrRecord(std::make_unique<FeedbackApp>(), std::make_shared<app::RendererGl>(), "feedback", argc, argv);
}
