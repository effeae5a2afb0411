// Dear ImGui context, font, input queue and GL drawing shared by the tweak bars and the launch dialog.
#include "params/ImGuiLayer.h"

#include "app/Resources.h"

#include <epoxy/gl.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>

#include <algorithm>
#include <cfloat>
#include <chrono>

namespace qv {
namespace params {

namespace {

// Buttons 0 to 4 are accepted; this bounds the io.MouseDown index and the per-frame change table.
constexpr int kButtonCount = 5;

// Only differences between calls are used, so the clock's epoch does not matter.
double secondsNow()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Binds the current context for the life of the guard and puts the previous one back.
class ContextScope {
public:
    explicit ContextScope(ImGuiContext* context) : mPrevious(ImGui::GetCurrentContext())
    {
        ImGui::SetCurrentContext(context);
    }
    ~ContextScope() { ImGui::SetCurrentContext(mPrevious); }

private:
    ImGuiContext* mPrevious;
};

} // namespace

// Loading the font before the context exists means a throw from loadEmbeddedResource leaves no
// context to destroy.
ImGuiLayer::ImGuiLayer(float fontPixels, UiStyle style)
{
    // Read the font first: a missing resource leaves nothing half made.
    mFontData = app::loadEmbeddedResource(128, "TTF");
    Buffer bytes = mFontData->buffer();

    // Saves the caller's current context and puts it back when the constructor returns, so making
    // a layer leaves the current context as it was.
    ContextScope scope(nullptr);
    mContext = ImGui::CreateContext();
    ImGui::SetCurrentContext(mContext);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // the program writes no files
    io.LogFilename = nullptr;
    // ImGui leaves the mouse cursor shape alone.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    // Each ImGui key is mapped to its UiKey value, the same index applyQueuedInput writes into
    // io.KeysDown.
    io.KeyMap[ImGuiKey_Tab] = int(UiKey::Tab);
    io.KeyMap[ImGuiKey_LeftArrow] = int(UiKey::Left);
    io.KeyMap[ImGuiKey_RightArrow] = int(UiKey::Right);
    io.KeyMap[ImGuiKey_UpArrow] = int(UiKey::Up);
    io.KeyMap[ImGuiKey_DownArrow] = int(UiKey::Down);
    io.KeyMap[ImGuiKey_PageUp] = int(UiKey::PageUp);
    io.KeyMap[ImGuiKey_PageDown] = int(UiKey::PageDown);
    io.KeyMap[ImGuiKey_Home] = int(UiKey::Home);
    io.KeyMap[ImGuiKey_End] = int(UiKey::End);
    io.KeyMap[ImGuiKey_Insert] = int(UiKey::Insert);
    io.KeyMap[ImGuiKey_Delete] = int(UiKey::Delete);
    io.KeyMap[ImGuiKey_Backspace] = int(UiKey::Backspace);
    io.KeyMap[ImGuiKey_Space] = int(UiKey::Space);
    io.KeyMap[ImGuiKey_Enter] = int(UiKey::Enter);
    io.KeyMap[ImGuiKey_Escape] = int(UiKey::Escape);
    io.KeyMap[ImGuiKey_KeyPadEnter] = int(UiKey::KeypadEnter);
    io.KeyMap[ImGuiKey_A] = int(UiKey::A);
    io.KeyMap[ImGuiKey_C] = int(UiKey::C);
    io.KeyMap[ImGuiKey_V] = int(UiKey::V);
    io.KeyMap[ImGuiKey_X] = int(UiKey::X);
    io.KeyMap[ImGuiKey_Y] = int(UiKey::Y);
    io.KeyMap[ImGuiKey_Z] = int(UiKey::Z);

    // The atlas reads the resource bytes in place; they live as long as the process.
    ImFontConfig config;
    // The atlas does not free the bytes, which mFontData keeps alive.
    config.FontDataOwnedByAtlas = false;
    io.Fonts->AddFontFromMemoryTTF(const_cast<uint8_t*>(bytes->data()), int(bytes->dataSize()), fontPixels,
                                   &config);
    // Any style other than Light gets the dark colours.
    if (style == UiStyle::Light)
        ImGui::StyleColorsLight();
    else
        ImGui::StyleColorsDark();
    ImGui_ImplOpenGL2_Init();
    // Shutdown in the destructor runs only once this is set.
    mRendererReady = true;
}

ImGuiLayer::~ImGuiLayer()
{
    ImGuiContext* previous = ImGui::GetCurrentContext();
    // The context must be current for EndFrame, the renderer shutdown and DestroyContext; an open
    // frame is closed first.
    ImGui::SetCurrentContext(mContext);
    if (mInFrame)
        ImGui::EndFrame();
    if (mRendererReady)
        ImGui_ImplOpenGL2_Shutdown();
    ImGui::DestroyContext(mContext);
    // When this layer was the current context, no context is current afterwards instead of a
    // destroyed one.
    ImGui::SetCurrentContext(previous == mContext ? nullptr : previous);
}

void ImGuiLayer::makeCurrent() { ImGui::SetCurrentContext(mContext); }

void ImGuiLayer::push(const Input& input)
{
    // Consecutive moves collapse into the last one, so the queue stays short when no frames are drawn.
    if (input.kind == InputKind::Move && !mQueue.empty() && mQueue.back().kind == InputKind::Move)
        mQueue.back() = input;
    else
        mQueue.push_back(input);
}

// Only the position fields matter for a move; the rest are zero or false.
void ImGuiLayer::mousePosition(float x, float y) { push({InputKind::Move, x, y, 0, false, false, false, false}); }

void ImGuiLayer::mouseLeft() { push({InputKind::Leave, 0, 0, 0, false, false, false, false}); }

void ImGuiLayer::mouseButton(int button, bool down)
{
    // Out-of-range buttons such as -1 or 5 are dropped rather than queued.
    if (button >= 0 && button < kButtonCount)
        push({InputKind::Button, 0, 0, button, down, false, false, false});
}

// The wheel amount travels in the y field.
void ImGuiLayer::mouseWheel(float steps) { push({InputKind::Wheel, 0, steps, 0, false, false, false, false}); }

void ImGuiLayer::key(UiKey key, bool down)
{
    // Count is not a key; dropping it keeps every queued code a valid index into io.KeysDown and
    // keyChanged.
    if (key != UiKey::Count)
        push({InputKind::Key, 0, 0, int32_t(key), down, false, false, false});
}

void ImGuiLayer::character(uint32_t codepoint)
{
    // A zero code point is ignored.
    if (codepoint != 0)
        push({InputKind::Char, 0, 0, int32_t(codepoint), false, false, false, false});
}

void ImGuiLayer::modifiers(bool shift, bool ctrl, bool alt)
{
    push({InputKind::Modifiers, 0, 0, 0, false, shift, ctrl, alt});
}

void ImGuiLayer::applyQueuedInput()
{
    // Moves and button changes take turns between frames, so ImGui sees a press where it
    // happened and a drag's last move before its release; a second change of the same
    // button or key waits for the next frame too.
    ImGuiIO& io = ImGui::GetIO();
    // The change tables start empty each frame and track what this frame has already applied.
    bool buttonChanged[kButtonCount] = {};
    bool keyChanged[int(UiKey::Count)] = {};
    bool anyButtonChanged = false, anyKeyChanged = false, moved = false;
    std::size_t used = 0;
    // Example: Move(10,10), left down, Move(20,20), left up take four frames, because a move after
    // a button change, and a button change after a move, each wait for the next frame.
    for (; used < mQueue.size(); ++used) {
        const Input& in = mQueue[used];
        bool stop = false;
        switch (in.kind) {
        case InputKind::Move:
        case InputKind::Leave: {
            // Leaving the window sets ImGui's no-mouse position of -FLT_MAX.
            const ImVec2 pos = in.kind == InputKind::Move ? ImVec2(in.x, in.y) : ImVec2(-FLT_MAX, -FLT_MAX);
            // A move to the position ImGui already has changes nothing and does not count as a
            // move.
            if (pos.x == io.MousePos.x && pos.y == io.MousePos.y)
                break;
            if (anyButtonChanged) {
                stop = true;
                break;
            }
            io.MousePos = pos;
            moved = true;
            break;
        }
        case InputKind::Button:
            // A button already in that state is skipped without ending the frame's intake; the
            // same holds for keys and unchanged modifiers.
            if (io.MouseDown[in.code] == in.down)
                break;
            if (buttonChanged[in.code] || moved) {
                stop = true;
                break;
            }
            io.MouseDown[in.code] = in.down;
            buttonChanged[in.code] = anyButtonChanged = true;
            break;
        case InputKind::Wheel:
            // Wheel steps and characters never stop the intake; wheel steps add up within a frame.
            io.MouseWheel += in.y;
            break;
        case InputKind::Key:
            if (io.KeysDown[in.code] == in.down)
                break;
            if (keyChanged[in.code]) {
                stop = true;
                break;
            }
            io.KeysDown[in.code] = in.down;
            keyChanged[in.code] = anyKeyChanged = true;
            break;
        case InputKind::Char:
            io.AddInputCharacter(uint32_t(in.code));
            break;
        case InputKind::Modifiers:
            if (io.KeyShift == in.shift && io.KeyCtrl == in.ctrl && io.KeyAlt == in.alt)
                break;
            // A modifier change after a key or button change waits, so that press is seen with the
            // modifiers held when it happened.
            if (anyKeyChanged || anyButtonChanged) {
                stop = true;
                break;
            }
            io.KeyShift = in.shift;
            io.KeyCtrl = in.ctrl;
            io.KeyAlt = in.alt;
            break;
        }
        if (stop)
            break;
    }
    // The stopping event is not counted in used, so it stays at the front of the queue with
    // everything after it.
    mQueue.erase(mQueue.begin(), mQueue.begin() + std::ptrdiff_t(used));
}

void ImGuiLayer::beginFrame(float width, float height)
{
    makeCurrent();
    // A frame that was started but never ended is closed without drawing.
    if (mInFrame)
        ImGui::EndFrame();
    ImGuiIO& io = ImGui::GetIO();
    // Sizes below one pixel, such as a minimised 0 by 0 window, become 1.
    io.DisplaySize = ImVec2(std::max(width, 1.0f), std::max(height, 1.0f));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    const double now = secondsNow();
    // The first frame assumes 1/60 s; later frames take the measured gap, kept at least 1e-4 s so
    // it stays positive when two reads of the clock match.
    io.DeltaTime = mLastFrameTime < 0.0 ? 1.0f / 60.0f : std::max(float(now - mLastFrameTime), 1.0e-4f);
    mLastFrameTime = now;
    // Input goes in before NewFrame so this frame's widgets see it.
    applyQueuedInput();
    ImGui_ImplOpenGL2_NewFrame();
    ImGui::NewFrame();
    mInFrame = true;
}

void ImGuiLayer::endFrame()
{
    makeCurrent();
    // Without a matching beginFrame there is nothing to end or draw.
    if (!mInFrame)
        return;
    ImGui::Render();
    mInFrame = false;
    // The fixed-function renderer draws from client arrays: no buffer objects or program may be bound.
    GLint arrayBuffer = 0, elementBuffer = 0, program = 0;
    // epoxy reports the version times ten, so 2.0 and later give 20 or more; only then are buffer
    // bindings and programs saved, cleared and restored.
    const bool modern = epoxy_gl_version() >= 20;
    if (modern) {
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glUseProgram(0);
    }
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    if (modern) {
        glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, GLuint(elementBuffer));
        glUseProgram(GLuint(program));
    }
}

void ImGuiLayer::endFrameWithoutDrawing()
{
    makeCurrent();
    // Like endFrame, does nothing outside a frame.
    if (!mInFrame)
        return;
    ImGui::EndFrame();
    mInFrame = false;
}

void ImGuiLayer::releaseGlObjects()
{
    // The renderer's objects belong to this layer's context, so it is made current just for the
    // call and the caller's context is put back.
    ContextScope scope(mContext);
    ImGui_ImplOpenGL2_DestroyDeviceObjects();
}

} // namespace params
} // namespace qv
