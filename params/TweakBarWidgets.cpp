// Drawing the tweak bars with Dear ImGui: each bar a window, each variable a value field with its direction or rotation widget.
#include "params/TweakBar.h"

#include "core/QuatMath.h"
#include "params/ImGuiLayer.h"
#include "params/TweakBarState.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace qv {
namespace params {

using namespace detail;

namespace {

// Passed to the ImGuiLayer when the first draw creates it.
constexpr float kFontPixels = 14.0f;

ImVec4 rgba(int r, int g, int b, int a) { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }

// A square area below the fields showing a direction as an arrow (x right, y up, z out of the screen).
void drawDirectionGizmo(const float* dir)
{
    const float side = ImGui::GetFrameHeight() * 3.0f;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    // Reserves the square in the layout so that the following items go below the drawing.
    ImGui::Dummy(ImVec2(side, side));
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 centre(origin.x + side * 0.5f, origin.y + side * 0.5f);
    const float radius = side * 0.45f;
    draw->AddCircle(centre, radius, ImGui::GetColorU32(ImGuiCol_Border), 32);
    const float length = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    // A zero vector has no direction, so only the circle is drawn.
    if (length <= 0.0f)
        return;
    // The arrow uses the unit vector; y is subtracted because screen y points down. z shows only
    // in the colour: bright when it points toward the viewer (z >= 0), dim when it points away.
    const ImVec2 tip(centre.x + dir[0] / length * radius, centre.y - dir[1] / length * radius);
    const ImU32 colour = dir[2] >= 0.0f ? IM_COL32(255, 220, 80, 255) : IM_COL32(180, 150, 60, 200);
    draw->AddLine(centre, tip, colour, 2.0f);
    draw->AddCircleFilled(tip, 3.5f, colour);
}

// A square rotation widget: shows the rotated axes; dragging in it turns the quaternion.
bool drawRotationWidget(float* values, bool editable)
{
    const float side = ImGui::GetFrameHeight() * 3.0f;
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##rotation", ImVec2(side, side));
    Quatf q(values[0], values[1], values[2], values[3]);
    bool changed = false;
    const ImVec2 delta = ImGui::GetIO().MouseDelta;
    // The drag turns the quaternion by 0.01 rad per pixel about an axis perpendicular to the drag.
    // A drag of 3 right and 4 down gives 0.05 rad about (4, 3, 0)/5. The turn is multiplied on the
    // left, so it acts in screen axes.
    if (editable && ImGui::IsItemActive() && (delta.x != 0.0f || delta.y != 0.0f)) {
        const float angle = std::sqrt(delta.x * delta.x + delta.y * delta.y) * 0.01f;
        // Screen y points down: a drag to the right turns about +y, a drag down about +x.
        const float ax = delta.y, ay = delta.x;
        const float axisLength = std::sqrt(ax * ax + ay * ay);
        const float s = std::sin(angle * 0.5f) / axisLength;
        q = quatMultiply(Quatf(ax * s, ay * s, 0.0f, std::cos(angle * 0.5f)), q);
        values[0] = q.x;
        values[1] = q.y;
        values[2] = q.z;
        values[3] = q.w;
        changed = true;
    }
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const ImVec2 centre(origin.x + side * 0.5f, origin.y + side * 0.5f);
    const float radius = side * 0.45f;
    draw->AddCircle(centre, radius, ImGui::GetColorU32(ImGuiCol_Border), 32);
    // The axes are drawn from a normalised copy, so the display stays a rotation even when the
    // stored values are not of unit length.
    const float norm = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (norm > 0.0f) {
        const Quatf unit(q.x / norm, q.y / norm, q.z / norm, q.w / norm);
        const Vec3f axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        const ImU32 colours[3] = {IM_COL32(230, 70, 70, 255), IM_COL32(70, 200, 70, 255), IM_COL32(80, 120, 240, 255)};
        for (int i = 0; i < 3; ++i) {
            const Vec3f r = quatRotate(unit, axes[i]);
            draw->AddLine(centre, ImVec2(centre.x + r.x * radius, centre.y - r.y * radius), colours[i], 2.0f);
        }
    }
    return changed;
}

void drawVar(TwVar& var, float labelWidth)
{
    // The ID scope keeps the "##value" and "##rotation" IDs of different variables apart.
    ImGui::PushID(var.name.c_str());
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(var.label.empty() ? var.name.c_str() : var.label.c_str());
    if (!var.help.empty() && ImGui::IsItemHovered())
        ImGui::SetTooltip("%s", var.help.c_str());
    // The label takes the left column; the value field fills the rest of the row (-FLT_MIN).
    ImGui::SameLine(labelWidth);
    ImGui::SetNextItemWidth(-FLT_MIN);
    char format[16];
    // Precision 3 gives the format "%.3f".
    std::snprintf(format, sizeof format, "%%.%df", var.precision);
    const float speed = stepOf(var);
    // TW_TYPE_FLOAT edits 1 float, TW_TYPE_DIR3F 3 floats, and TW_TYPE_QUAT4F 4 floats.
    const int count = var.type == TW_TYPE_FLOAT ? 1 : var.type == TW_TYPE_DIR3F ? 3 : 4;
    float* values = static_cast<float*>(var.target);
    float shown[4];
    if (var.readOnly) {
        // A read-only value is shown from a copy, so nothing can write it.
        std::copy(values, values + count, shown);
        values = shown;
        ImGui::BeginDisabled();
    }
    // Clamping is used only when a bound was set; the unset bound stays ±FLT_MAX. Dear ImGui
    // treats 0, 0 as no bounds, and the vector fields are never clamped.
    const bool clamped = var.min > -FLT_MAX || var.max < FLT_MAX;
    const ImGuiSliderFlags flags = clamped ? ImGuiSliderFlags_AlwaysClamp : ImGuiSliderFlags_None;
    if (count == 1)
        ImGui::DragFloat("##value", values, speed, clamped ? var.min : 0.0f, clamped ? var.max : 0.0f, format, flags);
    else if (count == 3)
        ImGui::DragFloat3("##value", values, speed, 0.0f, 0.0f, format);
    else
        ImGui::DragFloat4("##value", values, speed, 0.0f, 0.0f, format);
    // The field's rectangle is kept, truncated to int, for TwGetParam's "rect".
    const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
    var.rect[0] = int(min.x);
    var.rect[1] = int(min.y);
    var.rect[2] = int(max.x);
    var.rect[3] = int(max.y);
    if (count == 3) {
        ImGui::SetCursorPosX(labelWidth);
        drawDirectionGizmo(values);
    } else if (count == 4) {
        ImGui::SetCursorPosX(labelWidth);
        drawRotationWidget(values, !var.readOnly);
    }
    if (var.readOnly)
        ImGui::EndDisabled();
    ImGui::PopID();
}

void drawBar(TwBar& bar)
{
    if (bar.positionChanged)
        ImGui::SetNextWindowPos(ImVec2(float(bar.position[0]), float(bar.position[1])), ImGuiCond_Always);
    if (bar.sizeChanged)
        ImGui::SetNextWindowSize(ImVec2(float(bar.size[0]), float(bar.size[1])), ImGuiCond_Always);
    if (bar.iconifiedChanged)
        ImGui::SetNextWindowCollapsed(bar.iconified, ImGuiCond_Always);
    bar.positionChanged = bar.sizeChanged = bar.iconifiedChanged = false;
    // From this draw on, overBar counts the bar as having an area on screen.
    bar.drawn = true;

    const int* c = bar.color;
    // Perceived brightness with weights 0.299, 0.587 and 0.114. The default colour 17, 109, 143
    // gives (5083 + 63983 + 16302)/1000 = 85, which is not above 140, so the text is white.
    const bool lightBackground = (c[0] * 299 + c[1] * 587 + c[2] * 114) / 1000 > 140 && bar.alpha > 127;
    ImGui::PushStyleColor(ImGuiCol_WindowBg, rgba(c[0], c[1], c[2], bar.alpha));
    // The title bars are darker versions of the bar colour, with more opacity (alpha + 64 or + 96,
    // capped at 255).
    ImGui::PushStyleColor(ImGuiCol_TitleBg, rgba(c[0] / 2, c[1] / 2, c[2] / 2, std::min(255, bar.alpha + 64)));
    ImGui::PushStyleColor(ImGuiCol_TitleBgActive, rgba(c[0] * 3 / 4, c[1] * 3 / 4, c[2] * 3 / 4, std::min(255, bar.alpha + 96)));
    ImGui::PushStyleColor(ImGuiCol_TitleBgCollapsed, rgba(c[0] / 2, c[1] / 2, c[2] / 2, std::min(255, bar.alpha + 64)));
    ImGui::PushStyleColor(ImGuiCol_Text, lightBackground ? ImVec4(0, 0, 0, 1) : ImVec4(1, 1, 1, 1));
    // With "###name" the window's ID depends only on the bar name, so changing the label keeps the
    // same window.
    const std::string title = (bar.label.empty() ? bar.name : bar.label) + "###" + bar.name;
    // Begin is always paired with End, even when it returns false because the window is collapsed.
    const bool open = ImGui::Begin(title.c_str(), nullptr, ImGuiWindowFlags_NoSavedSettings);
    if (open) {
        if (!bar.help.empty() && ImGui::IsItemHovered())
            ImGui::SetTooltip("%s", bar.help.c_str());
        const float labelWidth = std::max(60.0f, ImGui::GetWindowWidth() * 0.4f);
        for (TwVar& var : bar.vars)
            if (var.visible)
                drawVar(var, labelWidth);
    }
    // The window may have been moved, resized or folded by the user.
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    bar.position[0] = int(pos.x);
    bar.position[1] = int(pos.y);
    bar.iconified = ImGui::IsWindowCollapsed();
    // The unfolded size is kept while the bar is collapsed, so unfolding restores it.
    if (!bar.iconified) {
        bar.size[0] = int(size.x);
        bar.size[1] = int(size.y);
    }
    ImGui::End();
    // Pops the five colours pushed above.
    ImGui::PopStyleColor(5);
}

} // namespace

int TwDraw()
{
    Library& lib = library();
    if (!lib.initialised)
        return fail("the library is not initialised");
    if (lib.windowWidth <= 0 || lib.windowHeight <= 0)
        return fail("the window size is unknown (call TwWindowSize first)");
    // The ImGuiLayer is created by the first draw that gets this far; a mouse position received
    // earlier is passed on to it.
    if (!lib.ui) {
        lib.ui = std::make_unique<ImGuiLayer>(kFontPixels, UiStyle::Dark);
        if (lib.mouseKnown)
            lib.ui->mousePosition(float(lib.mouseX), float(lib.mouseY));
    }
    lib.ui->beginFrame(float(lib.windowWidth), float(lib.windowHeight));
    for (auto& bar : lib.bars)
        if (bar->visible)
            drawBar(*bar);
    // Measured after all bars are drawn and before the frame ends; this value decides how the
    // input calls treat events until the next draw.
    lib.editing = ImGui::IsAnyItemActive() || ImGui::GetIO().WantTextInput;
    lib.ui->endFrame();
    return 1;
}

} // namespace params
} // namespace qv
