// The live controls' overlay: frame rate, frame time, show time and caption slot, and the sound
// analysis (tempo estimate, peak gaps, level history as a line graph) in a corner of the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qv::params {
class ImGuiLayer;
}

namespace quelvane {

// What the overlay shows, gathered by the show for each frame.
struct OverlayFigures {
    int32_t framesPerSecond = 0;
    double frameMs = 0.0;
    double workMs = 0.0;
    double showSeconds = 0.0;
    int32_t captionSlot = 0;
    float tempoEstimate = 0.0f;
    std::size_t peakGapCount = 0;
    const std::vector<float>* levelHistory = nullptr;
};

// Draws with a Dear ImGui context of its own and takes no input. Main thread only.
class ControlsOverlay {
public:
    // Makes the overlay's context and font ("TTF" 128); throws ResourceLoadExc when the font is missing.
    ControlsOverlay();
    ~ControlsOverlay();
    ControlsOverlay(const ControlsOverlay&) = delete;
    ControlsOverlay& operator=(const ControlsOverlay&) = delete;

    // Draws the figures in the bottom-right corner of a window of this size, on the current GL context.
    void draw(const OverlayFigures& figures, int32_t windowWidth, int32_t windowHeight);

private:
    std::unique_ptr<qv::params::ImGuiLayer> mUi;
    std::vector<float> mGraph; // the level history with non-numbers drawn as 0
};

} // namespace quelvane
