// The one place that says what kind of GL context a window asks SDL for.
#pragma once

#include <cstdint>

namespace qv::app {

// What a window's GL context is asked for beyond the fixed part (double-buffered compatibility
// profile, 8-bit red, green and blue, no stencil). The defaults are the renderer's.
struct GlContextAttributes {
    // Samples per pixel; 0 for a single-sampled window.
    int32_t samples = 0;
    // Bits of alpha; -1 asks for 8 with multisampling and none without.
    int32_t alphaBits = -1;
    // Bits of depth.
    int32_t depthBits = 16;
};

// Resets SDL's GL attributes to its defaults and sets them for a window made next with
// SDL_WINDOW_OPENGL. Needs SDL's video subsystem; does nothing without it.
void setGlContextAttributes(const GlContextAttributes& attributes = GlContextAttributes());

} // namespace qv::app
