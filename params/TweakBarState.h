// The tweak-bar library's own state, shared by its files: bars, their variables and the process-wide library record.
#pragma once

#include "params/TweakBar.h"

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

namespace qv {
namespace params {

class ImGuiLayer;

// A bound variable of a bar.
struct TwVar {
    std::string name;
    TwType type;
    void* target;
    bool readOnly;
    std::string label;
    std::string help;
    bool visible = true;
    float min = -FLT_MAX;
    float max = FLT_MAX;
    float step = 0.0f; // 0: the type's default
    int precision = 3;
    int rect[4] = {0, 0, 0, 0}; // the value field as last drawn: x1 y1 x2 y2
};

struct TwBar {
    std::string name;
    std::string label;
    std::string help;
    int position[2];
    int size[2] = {200, 320};
    int color[3] = {17, 109, 143};
    int alpha = 200;
    bool visible = true;
    bool iconified = false;
    // A bar has an area on screen (and uses input) only once it has been drawn.
    bool drawn = false;
    // Set when a definition changed the value; the next draw imposes it on the window.
    bool positionChanged = true;
    bool sizeChanged = true;
    bool iconifiedChanged = true;
    std::vector<TwVar> vars;
};

// What the library has received since TwInit: calls of each input entry and their last arguments.
struct TwEventRecord {
    int mouseButtonCalls = 0, mouseMotionCalls = 0, mouseWheelCalls = 0, keyPressedCalls = 0, windowSizeCalls = 0;
    int lastAction = -1, lastButton = -1;
    int lastMouseX = 0, lastMouseY = 0;
    int lastWheelPos = 0;
    int lastKey = 0, lastModifiers = 0;
    int windowWidth = 0, windowHeight = 0;
};

namespace detail {

// The library's process-wide state (main thread only).
struct Library {
    bool initialised = false;
    std::vector<std::unique_ptr<TwBar>> bars;
    std::unique_ptr<ImGuiLayer> ui;
    int windowWidth = 0;
    int windowHeight = 0;
    int mouseX = 0, mouseY = 0;
    bool mouseKnown = false;
    int wheelPosition = 0;
    int capturedButtons = 0; // buttons pressed on a bar and not yet released
    bool editing = false;    // a value was being edited at the end of the last draw
    TwCopyStdStringToClient copyString = nullptr;
    std::string lastError;
    TwEventRecord received;
    int barsMade = 0;

    Library();
    ~Library();
    Library& operator=(Library&&);
};

// The one library of the process; never destroyed, since the library may be terminated from
// other objects' destructors at process exit.
Library& library();

// Records message as the last error, reports it as a warning and returns 0 (the failure result).
int fail(const std::string& message);

// bar when it is a live bar, else null.
TwBar* findBar(TwBar* bar);
// The live bar with this name, or null.
TwBar* findBarByName(const std::string& name);
// The bar's variable with this name, or null.
TwVar* findVar(TwBar& bar, const std::string& name);

// The amount a drag of one pixel changes the variable by: its step, else a two-hundredth of
// its range, else the type's default.
float stepOf(const TwVar& var);

} // namespace detail
} // namespace params
} // namespace qv
