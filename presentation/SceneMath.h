// SceneMath: the time-driven numbers of the show's picture (turn, zoom, ball places, slot).
#pragma once

#include "core/Vector.h"

#include <cmath>
#include <cstdint>

namespace quelvane {

// Balls in the ring.
constexpr int32_t BALL_COUNT = 200;
// Triangle-fan segments of one ball.
constexpr int32_t BALL_SEGMENTS = 64;

// The show's phase: a tenth of the elapsed seconds, taken in double and kept as float.
inline float scenePhase(double elapsedSeconds)
{
    return static_cast<float>(elapsedSeconds * 0.1);
}

// The caption slot (ten seconds each) of a phase.
inline int32_t slotForPhase(float phase)
{
    return static_cast<int32_t>(phase);
}

// Degrees the fed-back picture turns about z this frame: cos(phase) half turns.
inline float feedbackTurnDegrees(float phase)
{
    const float c = std::cos(phase);
    return static_cast<float>(static_cast<double>(c) * 180.0);
}

// Zoom of the fed-back picture for the next frame, swinging between -1 and 1.
inline float feedbackZoom(float phase)
{
    const double a = phase;
    return static_cast<float>(std::sin(a * 0.98) * std::cos(std::cos(a * 0.4) + a * std::tan(a * 0.14)));
}

// Centre of ball `index` on the ellipse with half-axes width/2 and height/2 about the origin.
inline qv::Vec2f ballCentre(int32_t index, float phase, int32_t width, int32_t height)
{
    const float t = static_cast<float>(index) * phase;
    const float c = std::cos(t);
    const float s = std::sin(t);
    return qv::Vec2f(static_cast<float>(-static_cast<double>(c) * width * 0.5),
                     static_cast<float>(static_cast<double>(s) * height * 0.5));
}

// Ball radius: the size scaled by the whole-number aspect ratio of the mode.
inline float ballRadius(int32_t width, int32_t height, float ballSize)
{
    return static_cast<float>(width / height) * ballSize;
}

} // namespace quelvane
