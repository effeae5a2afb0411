// The live controls' overlay, drawn with Dear ImGui in the bottom-right corner of the show's window.
#include "presentation/ControlsOverlay.h"

#include "params/ImGuiLayer.h"

#include <imgui.h>

#include <cfloat>
#include <cmath>

namespace quelvane {

namespace {

// Pixel size of the overlay's font, passed to its own ImGuiLayer.
constexpr float kFontPixels = 13.0f;
// Gap in pixels between the overlay and the window's bottom-right corner.
constexpr float kMargin = 8.0f;
// The level graph in amber, apart from the grey and white of the show and the panel.
const ImVec4 kGraphColour(1.0f, 0.69f, 0.16f, 1.0f);

} // namespace

ControlsOverlay::ControlsOverlay()
    : mUi(std::make_unique<qv::params::ImGuiLayer>(kFontPixels, qv::params::UiStyle::Dark))
{
}

ControlsOverlay::~ControlsOverlay() = default;

void ControlsOverlay::draw(const OverlayFigures& figures, int32_t windowWidth, int32_t windowHeight)
{
    // The graph is rebuilt each frame. A null history leaves it empty, and NaN or infinite levels
    // become 0 so they cannot upset PlotLines' automatic scaling.
    mGraph.clear();
    if (figures.levelHistory) {
        for (float level : *figures.levelHistory)
            mGraph.push_back(std::isfinite(level) ? level : 0.0f);
    }

    const float width = float(windowWidth), height = float(windowHeight);
    mUi->beginFrame(width, height);
    // A pivot of (1,1) pins the overlay's bottom-right corner kMargin in from the window corner.
    // ImGuiCond_Always keeps it there after a resize.
    ImGui::SetNextWindowPos(ImVec2(width - kMargin, height - kMargin), ImGuiCond_Always, ImVec2(1.0f, 1.0f));
    ImGui::SetNextWindowBgAlpha(0.75f);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                   ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    // ImGui::End must follow Begin even when Begin returns false, so the End call sits outside
    // this block.
    if (ImGui::Begin("##show statistics", nullptr, flags)) {
        ImGui::Text("%d fps   frame %.1f ms   work %.1f ms", figures.framesPerSecond, figures.frameMs, figures.workMs);
        ImGui::Text("time %.2f s   caption slot %d", figures.showSeconds, figures.captionSlot);
        // The tempo is widened to double for the varargs call, and the count uses %zu because it
        // is a size_t.
        ImGui::Text("tempo %.2f   peak gaps %zu", double(figures.tempoEstimate), figures.peakGapCount);
        ImGui::PushStyleColor(ImGuiCol_PlotLines, kGraphColour);
        // FLT_MAX for both scale limits lets ImGui fit the vertical range to the graph's own
        // smallest and largest values.
        ImGui::PlotLines("##levels", mGraph.data(), int(mGraph.size()), 0, "level history", FLT_MAX, FLT_MAX,
                         ImVec2(240.0f, 48.0f));
        ImGui::PopStyleColor();
    }
    ImGui::End();
    mUi->endFrame();
}

} // namespace quelvane
