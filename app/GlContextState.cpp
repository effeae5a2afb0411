// Capture and re-application of fixed-function GL state between two contexts.
#include "app/GlContextState.h"

#include <epoxy/gl.h>

namespace qv::app {

namespace {

// Each capability is saved as on or off and re-enabled or disabled in apply(), in this order.
const GLenum kCaps[] = {GL_BLEND,        GL_DEPTH_TEST,    GL_CULL_FACE,      GL_TEXTURE_2D,    GL_LIGHTING,
                        GL_LINE_SMOOTH,  GL_POINT_SMOOTH,  GL_POLYGON_SMOOTH, GL_ALPHA_TEST,    GL_SCISSOR_TEST,
                        GL_MULTISAMPLE,  GL_COLOR_MATERIAL, GL_NORMALIZE,     GL_FOG,           GL_STENCIL_TEST};
// Each hint's mode is read as an integer and given back to glHint as an enum.
const GLenum kHints[] = {GL_LINE_SMOOTH_HINT, GL_POINT_SMOOTH_HINT, GL_POLYGON_SMOOTH_HINT,
                         GL_PERSPECTIVE_CORRECTION_HINT, GL_FOG_HINT};

GLint getInt(GLenum name)
{
    // The value stays 0 if the query writes nothing.
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

} // namespace

// Reads from whichever context is current, so the source context must be current. The queries are
// fixed-function state, which needs a compatibility profile.
GlContextState GlContextState::capture()
{
    GlContextState s;
    for (GLenum cap : kCaps)
        s.mCaps.emplace_back(cap, glIsEnabled(cap) == GL_TRUE);
    for (GLenum hint : kHints)
        s.mHints.emplace_back(hint, getInt(hint));
    s.mBlendSrcRgb = getInt(GL_BLEND_SRC_RGB);
    s.mBlendDstRgb = getInt(GL_BLEND_DST_RGB);
    s.mBlendSrcAlpha = getInt(GL_BLEND_SRC_ALPHA);
    s.mBlendDstAlpha = getInt(GL_BLEND_DST_ALPHA);
    // Only the RGB equation is read. apply() passes it to glBlendEquation, which sets both the RGB
    // and alpha equations to it.
    s.mBlendEquation = getInt(GL_BLEND_EQUATION_RGB);
    s.mDepthFunc = getInt(GL_DEPTH_FUNC);
    s.mShadeModel = getInt(GL_SHADE_MODEL);
    // The mode is saved so apply() can restore it last, after switching modes to load each matrix.
    s.mMatrixMode = getInt(GL_MATRIX_MODE);
    s.mAlphaFunc = getInt(GL_ALPHA_TEST_FUNC);
    glGetFloatv(GL_ALPHA_TEST_REF, &s.mAlphaRef);
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    s.mDepthMask = mask == GL_TRUE;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.mClearColor.data());
    glGetFloatv(GL_CURRENT_COLOR, s.mColor.data());
    glGetFloatv(GL_LINE_WIDTH, &s.mLineWidth);
    glGetFloatv(GL_POINT_SIZE, &s.mPointSize);
    // Each matrix is 16 floats in GL's column-major order, the top of its stack; deeper stack
    // entries are not kept.
    glGetFloatv(GL_PROJECTION_MATRIX, s.mProjection.data());
    glGetFloatv(GL_MODELVIEW_MATRIX, s.mModelView.data());
    glGetFloatv(GL_TEXTURE_MATRIX, s.mTexture.data());
    return s;
}

// Writes into whichever context is current, so the target context must be made current first.
void GlContextState::apply() const
{
    for (const auto& [cap, on] : mCaps) {
        if (on)
            glEnable(cap);
        else
            glDisable(cap);
    }
    for (const auto& [hint, mode] : mHints)
        glHint(hint, GLenum(mode));
    glBlendFuncSeparate(GLenum(mBlendSrcRgb), GLenum(mBlendDstRgb), GLenum(mBlendSrcAlpha), GLenum(mBlendDstAlpha));
    glBlendEquation(GLenum(mBlendEquation));
    glDepthFunc(GLenum(mDepthFunc));
    glDepthMask(mDepthMask ? GL_TRUE : GL_FALSE);
    glShadeModel(GLenum(mShadeModel));
    glAlphaFunc(GLenum(mAlphaFunc), mAlphaRef);
    glClearColor(mClearColor[0], mClearColor[1], mClearColor[2], mClearColor[3]);
    glColor4fv(mColor.data());
    glLineWidth(mLineWidth);
    glPointSize(mPointSize);
    // The texture matrix goes to the active texture unit only.
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(mTexture.data());
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(mProjection.data());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(mModelView.data());
    // Restored last; otherwise the mode would be left as GL_MODELVIEW from the load above.
    glMatrixMode(GLenum(mMatrixMode));
}

} // namespace qv::app
