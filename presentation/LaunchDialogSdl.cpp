// The launch dialog in an SDL window: SDL input to the dialog's behaviour, the template's controls drawn with ImGui.
#include "presentation/LaunchDialogSdl.h"

#include "app/AppImplSdl.h"
#include "app/GlContextAttributes.h"
#include "params/ImGuiLayer.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <memory>

namespace quelvane {

namespace {

// Text size matching the template's 8-point dialog font at the dialog-unit scale.
constexpr float kFontPixels = 13.0f;
// An idle dialog still redraws now and then (after a window-system expose, for instance).
constexpr int kIdleWaitMs = 100;
constexpr int kIdleStepMs = 5;
// List row backgrounds: the selection, and the row under the pointer.
const ImVec4 kSelectedRow(0.0f, 0.47f, 0.84f, 1.0f);
const ImVec4 kHoveredRow(0.80f, 0.89f, 0.98f, 1.0f);

// The SDL video subsystem, the window and its GL context, released in reverse order.
class DialogWindow {
public:
    DialogWindow(const char* title, int width, int height)
    {
        std::string error;
        if (!qv::app::platform::startVideo(error))
            throw LaunchDialogExc(error.c_str());
        mVideo = true;
        qv::app::setGlContextAttributes();
        mWindow = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!mWindow)
            fail();
        mContext = SDL_GL_CreateContext(mWindow);
        if (!mContext || SDL_GL_MakeCurrent(mWindow, mContext) != 0)
            fail();
        SDL_GL_SetSwapInterval(1); // where the driver offers it
    }
    ~DialogWindow() { release(); }
    DialogWindow(const DialogWindow&) = delete;
    DialogWindow& operator=(const DialogWindow&) = delete;

    SDL_Window* window() const { return mWindow; }
    uint32_t id() const { return SDL_GetWindowID(mWindow); }

private:
    [[noreturn]] void fail()
    {
        LaunchDialogExc error(SDL_GetError());
        release();
        throw error;
    }
    void release()
    {
        if (mContext) {
            SDL_GL_MakeCurrent(mWindow, nullptr);
            SDL_GL_DeleteContext(mContext);
            mContext = nullptr;
        }
        if (mWindow) {
            SDL_DestroyWindow(mWindow);
            mWindow = nullptr;
        }
        if (mVideo) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            mVideo = false;
        }
    }

    bool mVideo = false;
    SDL_Window* mWindow = nullptr;
    SDL_GLContext mContext = nullptr;
};

bool dialogKeyFor(SDL_Keycode key, DialogKey& out)
{
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: out = DialogKey::Enter; return true;
    case SDLK_ESCAPE: out = DialogKey::Escape; return true;
    case SDLK_SPACE: out = DialogKey::Space; return true;
    case SDLK_TAB: out = DialogKey::Tab; return true;
    case SDLK_UP: out = DialogKey::Up; return true;
    case SDLK_DOWN: out = DialogKey::Down; return true;
    case SDLK_PAGEUP: out = DialogKey::PageUp; return true;
    case SDLK_PAGEDOWN: out = DialogKey::PageDown; return true;
    case SDLK_HOME: out = DialogKey::Home; return true;
    case SDLK_END: out = DialogKey::End; return true;
    default: return false;
    }
}

// Passes one SDL event on: pointer input to ImGui (the controls react in the next frame),
// keys and the close request straight to the dialog. Returns true when the event concerned the dialog.
bool handleEvent(const SDL_Event& e, uint32_t windowId, LaunchDialogModel& model, qv::params::ImGuiLayer& ui)
{
    switch (e.type) {
    case SDL_QUIT:
        model.requestClose();
        return true;
    case SDL_WINDOWEVENT:
        if (e.window.windowID != windowId)
            return false;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            model.requestClose();
        else if (e.window.event == SDL_WINDOWEVENT_LEAVE)
            ui.mouseLeft();
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.windowID != windowId)
            return false;
        ui.mousePosition(float(e.motion.x), float(e.motion.y));
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.windowID != windowId)
            return false;
        const int button = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
                           : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        ui.mousePosition(float(e.button.x), float(e.button.y));
        if (button >= 0)
            ui.mouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
        return true;
    }
    case SDL_MOUSEWHEEL:
        if (e.wheel.windowID != windowId)
            return false;
        ui.mouseWheel(float(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y));
        return true;
    case SDL_KEYDOWN: {
        if (e.key.windowID != windowId)
            return false;
        DialogKey key;
        if (dialogKeyFor(e.key.keysym.sym, key))
            model.pressKey(key, (e.key.keysym.mod & KMOD_SHIFT) != 0);
        return true;
    }
    default:
        return false;
    }
}

ImVec2 toImVec(int x, int y) { return ImVec2(float(x), float(y)); }

// Draws a thin frame around the control that has the keyboard focus.
void drawFocus(const qv::Recti& r)
{
    ImGui::GetWindowDrawList()->AddRect(toImVec(r.x1 - 2, r.y1 - 2), toImVec(r.x2 + 2, r.y2 + 2),
                                        IM_COL32(40, 90, 200, 255), 0.0f, 0, 1.0f);
}

// One frame of the dialog: every control of the template at its converted rectangle.
void layOut(const DialogTemplate& dialog, LaunchDialogModel& model, LaunchDialogView& view)
{
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::Begin("##launch", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav);
    ImGui::PopStyleVar(3);

    view.rowRects.assign(model.rows().size(), qv::Recti());
    for (const DialogControl& control : dialog.controls) {
        const qv::Recti r = dialogUnitsToPixels(control.rect);
        const ImVec2 size(float(r.width()), float(r.height()));
        ImGui::SetCursorPos(toImVec(r.x1, r.y1));
        ImGui::PushID(control.id);
        switch (control.kind) {
        case ControlKind::PushButton: {
            const bool isDefault = (control.style & StyleDefaultButton) != 0;
            ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, isDefault ? 2.0f : 1.0f);
            if (ImGui::Button(control.text, size))
                model.clickControl(control.id);
            ImGui::PopStyleVar();
            break;
        }
        case ControlKind::ListBox: {
            ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
            const bool open = ImGui::BeginListBox("##modes", size);
            ImGui::PopStyleVar();
            if (open) {
                const bool scroll = model.takeScrollRequest();
                const auto& rows = model.rows();
                for (int32_t i = 0; i < int32_t(rows.size()); ++i) {
                    const bool selected = i == model.selectedRow();
                    // The picked row is solid blue with white text; the row under the pointer
                    // only gets a light tint, so it cannot be taken for the choice.
                    const ImVec4 tint = selected ? kSelectedRow : kHoveredRow;
                    ImGui::PushStyleColor(ImGuiCol_Header, kSelectedRow);
                    ImGui::PushStyleColor(ImGuiCol_HeaderHovered, tint);
                    ImGui::PushStyleColor(ImGuiCol_HeaderActive, tint);
                    ImGui::PushStyleColor(ImGuiCol_Text, selected ? ImVec4(1, 1, 1, 1) : ImGui::GetStyle().Colors[ImGuiCol_Text]);
                    const bool clicked = ImGui::Selectable(rows[std::size_t(i)].c_str(), selected);
                    ImGui::PopStyleColor(4);
                    if (clicked)
                        model.clickRow(i);
                    if (selected && scroll)
                        ImGui::SetScrollHereY(0.5f);
                    if (ImGui::IsItemVisible()) {
                        const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
                        view.rowRects[std::size_t(i)] = qv::Recti(int32_t(a.x), int32_t(a.y), int32_t(b.x), int32_t(b.y));
                    }
                }
                const float pitch = ImGui::GetTextLineHeightWithSpacing();
                model.setRowsPerPage(std::max(1, int32_t(ImGui::GetWindowHeight() / pitch) - 1));
                ImGui::EndListBox();
            }
            break;
        }
        case ControlKind::AutoCheckBox: {
            bool checked = model.trippyMode();
            ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(2.0f, 1.0f));
            ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
            if (ImGui::Checkbox(control.text, &checked))
                model.clickControl(control.id);
            ImGui::PopStyleVar(2);
            break;
        }
        case ControlKind::StaticText:
            ImGui::PushClipRect(toImVec(r.x1, r.y1), toImVec(r.x2, r.y2), true);
            ImGui::PushTextWrapPos(float(r.x2));
            ImGui::TextUnformatted(control.text);
            ImGui::PopTextWrapPos();
            ImGui::PopClipRect();
            break;
        }
        // The focus frame goes round what was drawn (a check box's label may run past its rectangle).
        if (control.id == model.focus()) {
            const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
            drawFocus(qv::Recti(int32_t(a.x), int32_t(a.y), int32_t(b.x), int32_t(b.y)));
        }
        ImGui::PopID();
    }
    ImGui::End();
}

} // namespace

intptr_t runLaunchDialog(LaunchState& state, const LaunchDialogHooks* hooks)
{
    const DialogTemplate& dialog = launchDialogTemplate();
    const qv::Vec2i size = dialogSizePixels(dialog);
    DialogWindow window(dialog.title, size.x, size.y);
    const uint32_t windowId = window.id();

    LaunchDialogModel model(state);
    LaunchDialogView view;
    view.windowId = windowId;
    {
        qv::params::ImGuiLayer ui(kFontPixels, qv::params::UiStyle::Light);
        ui.makeCurrent();
        ImGui::GetStyle().Colors[ImGuiCol_WindowBg] = ImVec4(0.94f, 0.94f, 0.94f, 1.0f);
        model.initialise();
        SDL_ShowWindow(window.window());
        SDL_RaiseWindow(window.window());

        int framesOwed = 2; // frames still to draw after the last input
        while (!model.ended()) {
            if (hooks && hooks->beforeFrame) {
                view.inputPending = ui.hasPendingInput();
                hooks->beforeFrame(view, model);
            }
            // Idle passes sleep in short steps. SDL's blocking wait is not used: on X11 its
            // wake-up message can reach the window after it is gone, which ends the process.
            SDL_Event e;
            for (int waited = 0; framesOwed == 0 && !ui.hasPendingInput() && waited < kIdleWaitMs;
                 waited += kIdleStepMs) {
                if (SDL_PollEvent(&e)) {
                    if (handleEvent(e, windowId, model, ui))
                        framesOwed = 2;
                    break;
                }
                SDL_Delay(kIdleStepMs);
            }
            while (!model.ended() && SDL_PollEvent(&e))
                if (handleEvent(e, windowId, model, ui))
                    framesOwed = 2;
            if (model.ended())
                break;
            ui.beginFrame(float(size.x), float(size.y));
            layOut(dialog, model, view);
            glViewport(0, 0, size.x, size.y);
            glClearColor(0.94f, 0.94f, 0.94f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            ui.endFrame();
            SDL_GL_SwapWindow(window.window());
            ++view.framesDrawn;
            framesOwed = std::max(0, framesOwed - 1);
        }
    }
    return model.result();
}

} // namespace quelvane
