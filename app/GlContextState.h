// The fixed-function GL state carried from one context to its replacement across a full-screen toggle.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace qv::app {

// A snapshot of the commonly set fixed-function state: capabilities, blending, depth,
// colours, sizes, hints and the three matrix stacks' top matrices.
class GlContextState {
public:
    // Reads the state of the current context.
    static GlContextState capture();
    // Applies the snapshot to the current context.
    void apply() const;

private:
    std::vector<std::pair<uint32_t, bool>> mCaps;
    std::vector<std::pair<uint32_t, int32_t>> mHints;
    int32_t mBlendSrcRgb = 0, mBlendDstRgb = 0, mBlendSrcAlpha = 0, mBlendDstAlpha = 0, mBlendEquation = 0;
    int32_t mDepthFunc = 0, mShadeModel = 0, mMatrixMode = 0, mAlphaFunc = 0;
    float mAlphaRef = 0.0f;
    bool mDepthMask = true;
    std::array<float, 4> mClearColor{}, mColor{};
    float mLineWidth = 1.0f, mPointSize = 1.0f;
    std::array<float, 16> mProjection{}, mModelView{}, mTexture{};
};

} // namespace qv::app
