// A Dear ImGui context of our own: the embedded UI font, queued input and drawing on the current GL context.
#pragma once

#include "core/DataSource.h"

#include <cstdint>
#include <vector>

struct ImGuiContext;

namespace qv {
namespace params {

// Keys passed on to ImGui; the values index ImGui's key-down table.
enum class UiKey {
    Tab, Left, Right, Up, Down, PageUp, PageDown, Home, End, Insert, Delete, Backspace, Space, Enter,
    Escape, KeypadEnter, A, C, V, X, Y, Z, Count
};

enum class UiStyle { Dark, Light };

// One ImGui context with its font ("TTF" 128 from the executable's resources) and the
// OpenGL 2 renderer. Input arrives between frames and is queued; each frame takes it in
// order but stops before an event that would hide an earlier one (a second change of the
// same button or key, a move next to a button change), so quick clicks, drags and key taps
// all count.
// Main thread only. Frames may be drawn only while a GL context is current.
class ImGuiLayer {
public:
    // Makes the context; throws ResourceLoadExc when the font resource is missing.
    ImGuiLayer(float fontPixels, UiStyle style);
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    // The mouse moved to (x, y) in window pixels.
    void mousePosition(float x, float y);
    // The mouse left the window.
    void mouseLeft();
    // Button 0 left, 1 right, 2 middle went down or up.
    void mouseButton(int button, bool down);
    // Wheel notches, positive away from the user.
    void mouseWheel(float steps);
    // A key went down or up.
    void key(UiKey key, bool down);
    // A typed character (Unicode code point).
    void character(uint32_t codepoint);
    // The modifier keys held now.
    void modifiers(bool shift, bool ctrl, bool alt);
    // True while queued input waits for a frame.
    bool hasPendingInput() const { return !mQueue.empty(); }

    // Makes this context current and starts a frame of the given size, taking the queued input.
    void beginFrame(float width, float height);
    // Ends the frame and draws it on the current GL context, leaving the GL state as it was.
    void endFrame();
    // Ends the frame without drawing.
    void endFrameWithoutDrawing();
    // Drops the GL objects (font texture); they are made again at the next frame.
    void releaseGlObjects();

    // Makes this context the current ImGui context.
    void makeCurrent();
    ImGuiContext* context() const { return mContext; }

private:
    enum class InputKind { Move, Leave, Button, Wheel, Key, Char, Modifiers };
    struct Input {
        InputKind kind;
        float x, y;
        int32_t code;
        bool down;
        bool shift, ctrl, alt;
    };
    void push(const Input& input);
    void applyQueuedInput();

    ImGuiContext* mContext = nullptr;
    DataSourceRef mFontData;
    std::vector<Input> mQueue;
    bool mInFrame = false;
    bool mRendererReady = false;
    double mLastFrameTime = -1.0;
};

} // namespace params
} // namespace qv
