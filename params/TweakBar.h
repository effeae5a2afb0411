// A small tweak-bar library: bars of named, typed variables bound in place, fed with input events and drawn with Dear ImGui.
#pragma once

#include <string>

namespace qv {
namespace params {

// An opaque bar handle.
struct TwBar;

// Graphics back ends; only OpenGL is available. The enumerations below take any int a caller
// passes (a fixed underlying type), so a value outside them is refused, never undefined.
enum TwGraphAPI : int { TW_OPENGL = 1 };

// Variable types that can be bound.
enum TwType : int {
    TW_TYPE_UNDEF = 0,
    TW_TYPE_FLOAT = 12, // one float
    TW_TYPE_QUAT4F = 19, // four floats x, y, z, w, edited as a rotation
    TW_TYPE_DIR3F = 21, // three floats x, y, z, edited as a direction
};

enum TwMouseAction : int { TW_MOUSE_RELEASED = 0, TW_MOUSE_PRESSED = 1 };
enum TwMouseButtonID : int { TW_MOUSE_LEFT = 1, TW_MOUSE_MIDDLE = 2, TW_MOUSE_RIGHT = 3 };

// Modifier bits of TwKeyPressed.
enum TwKeyModifier : int { TW_KMOD_NONE = 0x0000, TW_KMOD_SHIFT = 0x0003, TW_KMOD_CTRL = 0x00C0, TW_KMOD_ALT = 0x0100 };

// Keys of TwKeyPressed without a character of their own (characters are passed as themselves).
enum TwKeySpecial : int {
    TW_KEY_BACKSPACE = '\b',
    TW_KEY_TAB = '\t',
    TW_KEY_RETURN = '\r',
    TW_KEY_ESCAPE = 0x1B,
    TW_KEY_DELETE = 0x7F,
    TW_KEY_UP = 273,
    TW_KEY_DOWN = 274,
    TW_KEY_RIGHT = 275,
    TW_KEY_LEFT = 276,
    TW_KEY_INSERT = 277,
    TW_KEY_HOME = 278,
    TW_KEY_END = 279,
    TW_KEY_PAGE_UP = 280,
    TW_KEY_PAGE_DOWN = 281,
};

// Copies a library string into a client string. Stored only: none of the bindable types is a string.
using TwCopyStdStringToClient = void (*)(std::string& destinationClientString,
                                         const std::string& sourceLibraryString);

// Initialises the library for a graphics back end (no device is needed for OpenGL); 0 on
// failure (unsupported back end, or already initialised).
int TwInit(TwGraphAPI graphAPI, void* device);
// Deletes every bar and releases the library; 0 when it was not initialised.
int TwTerminate();
// A new bar with a unique name; null on failure.
TwBar* TwNewBar(const char* barName);
// Deletes a bar; 0 when it is not a live bar.
int TwDeleteBar(TwBar* bar);
// Applies a definition: a target ("`bar name`" or "bar", optionally "/var" or "/`var name`")
// followed by parameters key=value (values may be quoted with ', " or `). Bar parameters:
// label, help, size='w h', position='x y', color='r g b', alpha (0-255), visible, iconified.
// Variable parameters: label, help, readonly, visible, min, max, step, precision.
// Returns 0 at the first bad parameter; the ones before it stay applied.
int TwDefine(const char* def);
// Sets the function that copies library strings to client strings.
void TwCopyStdStringToClientFunc(TwCopyStdStringToClient copyFunc);
// Binds a variable the bar may change; def holds variable parameters as in TwDefine. 0 on failure.
int TwAddVarRW(TwBar* bar, const char* name, TwType type, void* var, const char* def);
// Binds a variable the bar only shows. 0 on failure.
int TwAddVarRO(TwBar* bar, const char* name, TwType type, const void* var, const char* def);

// Input. Each returns 1 when a bar used the event: the pointer is over a visible bar that
// has been drawn, a drag begun on a bar is going on, or a value is being edited. A bar that
// has never been drawn has no area on screen and edits nothing, so it uses no event at all.
int TwMouseButton(TwMouseAction action, TwMouseButtonID button);
int TwMouseMotion(int mouseX, int mouseY);
// The absolute wheel position (the library takes the difference from the previous one).
int TwMouseWheel(int pos);
int TwKeyPressed(int key, int modifiers);
// The size of the window the bars are drawn in; (0, 0) releases the GL objects. Returns 1.
int TwWindowSize(int width, int height);

// Draws every visible bar on the current GL context; 0 when not initialised or the window
// size is unknown. Edits write the bound variables in place.
int TwDraw();

enum TwParamValueType : int { TW_PARAM_INT32 = 0, TW_PARAM_FLOAT = 1, TW_PARAM_DOUBLE = 2, TW_PARAM_CSTRING = 3 };

// Reads a parameter of a bar (varName null) or of one of its variables into outValues.
// Bar: size, position, color, alpha, visible, iconified (int), label, help (text).
// Variable: readonly, visible, precision, rect (int; x1 y1 x2 y2 of the value field as last
// drawn), min, max, step (float), label, help (text; outValueMaxCount is the buffer size).
// Returns the number of values written (1 for text), 0 on error.
int TwGetParam(TwBar* bar, const char* varName, const char* paramName, TwParamValueType paramValueType,
               unsigned int outValueMaxCount, void* outValues);

// The live bar of that name, or null.
TwBar* TwGetBarByName(const char* barName);

// The text of the last error, empty when none.
const char* TwGetLastError();

} // namespace params
} // namespace qv
