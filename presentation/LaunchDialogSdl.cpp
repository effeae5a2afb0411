// The launch dialog in an SDL window: SDL input to the dialog's behaviour, the template's controls drawn with ImGui.
#include "presentation/LaunchDialogSdl.h"

#include "app/AppImplSdl.h"
#include "app/QuitSignals.h"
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
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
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

// The keys the dialog reacts to (see dialogKeyFor).
const std::vector<SDL_Keycode> kDialogKeys = {SDLK_RETURN, SDLK_KP_ENTER, SDLK_ESCAPE, SDLK_SPACE,
                                              SDLK_TAB, SDLK_UP, SDLK_DOWN, SDLK_PAGEUP, SDLK_PAGEDOWN,
                                              SDLK_HOME, SDLK_END};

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
            model.keyDown(e.key.keysym.sym, key, (e.key.keysym.mod & KMOD_SHIFT) != 0, e.key.repeat != 0);
        return true;
    }
    case SDL_KEYUP:
        if (e.key.windowID != windowId)
            return false;
        model.keyUp(e.key.keysym.sym);
        return true;
    default:
        return false;
    }
}

// Keys held since before the dialog opened whose release SDL never reports (it drops the release
// of a key it did not see go down, as when the X server does not repeat keys): the window
// system is asked which are still down, and its answer is applied once the events queued
// before it have been handled, so a repeat still in the queue stays ignored.
class UnseenReleases {
public:
    explicit UnseenReleases(SDL_Window* window) : mWindow(window) {}

    // Call with the event queue just drained.
    void update(LaunchDialogModel& model)
    {
        for (int32_t key : mReleased)
            model.keyUp(key);
        mReleased.clear();
        const std::vector<int32_t> ignored = model.ignoredKeys();
        if (ignored.empty())
            return;
        const std::vector<SDL_Keycode> asked(ignored.begin(), ignored.end());
        const std::vector<SDL_Keycode> held = qv::app::platform::keysHeldNow(mWindow, asked);
        for (SDL_Keycode key : asked)
            if (std::find(held.begin(), held.end(), key) == held.end())
                mReleased.push_back(key);
    }

private:
    SDL_Window* mWindow;
    std::vector<int32_t> mReleased;
};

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

// The window, the dialog's behaviour and the UI it is drawn with, released in reverse order.
struct LaunchDialogWindow::Impl {
    Impl(LaunchState& state, std::shared_ptr<SDL_Surface> icon)
        : dialog(launchDialogTemplate()), size(dialogSizePixels(dialog)), window(dialog.title, size.x, size.y),
          model(state), releases(window.window()), ui(kFontPixels, qv::params::UiStyle::Light)
    {
        if (icon)
            SDL_SetWindowIcon(window.window(), icon.get());
        view.windowId = window.id();
        ui.makeCurrent();
        ImGui::GetStyle().Colors[ImGuiCol_WindowBg] = ImVec4(0.94f, 0.94f, 0.94f, 1.0f);
        model.initialise();
        // A key already down (an Enter still held from the command that started the program)
        // belongs to whatever had the keyboard before; asked before the window can take it.
        const std::vector<SDL_Keycode> held = qv::app::platform::keysHeldNow(window.window(), kDialogKeys);
        model.keysHeldBefore(std::vector<int32_t>(held.begin(), held.end()));
        SDL_ShowWindow(window.window());
        SDL_RaiseWindow(window.window());
    }

    const DialogTemplate& dialog;
    const qv::Vec2i size;
    DialogWindow window;
    LaunchDialogModel model;
    LaunchDialogView view;
    UnseenReleases releases;
    qv::params::ImGuiLayer ui;
    int framesOwed = 2; // frames still to draw after the last input
};

LaunchDialogWindow::LaunchDialogWindow(LaunchState& state, const qv::DataSourceRef& windowIcon)
{
    std::shared_ptr<SDL_Surface> icon;
    if (windowIcon)
        icon = qv::app::platform::loadWindowIcon(windowIcon);
    mImpl = std::make_unique<Impl>(state, std::move(icon));
}

LaunchDialogWindow::~LaunchDialogWindow() = default;

bool LaunchDialogWindow::runPass()
{
    Impl& d = *mImpl;
    if (d.model.ended())
        return false;
    const uint32_t windowId = d.view.windowId;
    // Idle passes sleep in short steps. SDL's blocking wait is not used: on X11 its wake-up
    // message can reach the window after it is gone, which ends the process.
    SDL_Event e;
    for (int waited = 0; d.framesOwed == 0 && !d.ui.hasPendingInput() && waited < kIdleWaitMs &&
                         qv::app::quitSignal() == 0;
         waited += kIdleStepMs) {
        if (SDL_PollEvent(&e)) {
            if (handleEvent(e, windowId, d.model, d.ui))
                d.framesOwed = 2;
            break;
        }
        d.releases.update(d.model);
        SDL_Delay(kIdleStepMs);
    }
    while (!d.model.ended() && SDL_PollEvent(&e))
        if (handleEvent(e, windowId, d.model, d.ui))
            d.framesOwed = 2;
    if (!d.model.ended())
        d.releases.update(d.model);
    // An interrupt or termination signal closes the dialog like its close button.
    if (qv::app::quitSignal() != 0)
        d.model.requestClose();
    if (d.model.ended())
        return false;
    d.ui.beginFrame(float(d.size.x), float(d.size.y));
    layOut(d.dialog, d.model, d.view);
    glViewport(0, 0, d.size.x, d.size.y);
    glClearColor(0.94f, 0.94f, 0.94f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    d.ui.endFrame();
    SDL_GL_SwapWindow(d.window.window());
    ++d.view.framesDrawn;
    d.framesOwed = std::max(0, d.framesOwed - 1);
    d.view.inputPending = d.ui.hasPendingInput();
    return true;
}

const LaunchDialogView& LaunchDialogWindow::view() const { return mImpl->view; }

const LaunchDialogModel& LaunchDialogWindow::model() const { return mImpl->model; }

intptr_t runLaunchDialog(LaunchState& state, const qv::DataSourceRef& windowIcon)
{
    LaunchDialogWindow window(state, windowIcon);
    while (window.runPass()) {
    }
    return window.model().result();
}

} // namespace quelvane
