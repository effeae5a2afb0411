// The launch dialog as platform-free data and logic: template, procedure, and the dialog's behaviour.
#pragma once

#include "core/Rect.h"
#include "core/Vector.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quelvane {

// Results the dialog ends with.
constexpr intptr_t START_RESULT = 666;
constexpr intptr_t LEAVE_RESULT = 999;
constexpr intptr_t CLOSED_RESULT = 0;

// Control ids of the template.
constexpr int32_t IDOK = 1;
constexpr int32_t IDCANCEL = 2;
constexpr int32_t IDC_MODE_LIST = 1000;
constexpr int32_t IDC_TRIPPY_MODE = 1002;
constexpr int32_t IDC_STATIC = -1;

// Messages the dialog model sends to the procedure.
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_INITDIALOG = 0x0110;
constexpr uint32_t WM_COMMAND = 0x0111;
// Notification codes of a command, carried in the high 16 bits of its wParam.
constexpr uint32_t BN_CLICKED = 0;
constexpr uint32_t LBN_SELCHANGE = 1;

// wParam of a command: control id in the low 16 bits, notification code in the high 16 bits.
constexpr uintptr_t makeCommandParam(int32_t id, uint32_t code)
{
    return (uintptr_t(uint32_t(id) & 0xFFFFu)) | (uintptr_t(code & 0xFFFFu) << 16);
}

// Process-wide launch choice: the picked row (-1 for none) and the show's size.
struct LaunchState {
    int32_t chosenModeIndex = -1;
    int32_t chosenWidth = 0;
    int32_t chosenHeight = 0;
};

enum class ControlKind { PushButton, ListBox, AutoCheckBox, StaticText };

// Style bits of a control.
enum ControlStyle : uint32_t {
    StyleVisible = 1u << 0,
    StyleTabStop = 1u << 1,
    StyleBorder = 1u << 2,
    StyleVerticalScroll = 1u << 3,
    StyleNotify = 1u << 4,
    StyleHasStrings = 1u << 5,
    StyleNoIntegralHeight = 1u << 6,
    StyleGroup = 1u << 7,
    StyleDefaultButton = 1u << 8,
    StyleLeftAligned = 1u << 9,
    StyleSingleSelection = 1u << 10,
};

// A rectangle in dialog units: position and size.
struct DialogUnitsRect {
    int32_t x, y, width, height;
};

struct DialogControl {
    int32_t id;
    ControlKind kind;
    const char* text; // empty for the list box
    uint32_t style;   // ControlStyle bits
    DialogUnitsRect rect;
};

struct DialogTemplate {
    const char* title;
    int32_t width;  // dialog units
    int32_t height; // dialog units
    const char* fontName;
    int32_t fontPointSize;
    int32_t fontWeight;
    std::array<DialogControl, 5> controls; // in template order
};

// The launch dialog's template: title, size, font and the five controls in template order.
const DialogTemplate& launchDialogTemplate();

// The control with this id, or null.
const DialogControl* findControl(const DialogTemplate& dialog, int32_t id);

// Dialog units to pixels: x × 1.5 and y × 1.625, each edge rounded to the nearest pixel.
qv::Recti dialogUnitsToPixels(const DialogUnitsRect& rect);
// The dialog's client size in pixels (476 × 310 for the launch template).
qv::Vec2i dialogSizePixels(const DialogTemplate& dialog);

// What the dialog procedure may ask of the dialog it runs in.
class DialogHost {
public:
    virtual ~DialogHost() = default;
    // Ends the dialog; the run returns this result.
    virtual void endDialog(intptr_t result) = 0;
    // Appends a row to a list box.
    virtual void addListString(int32_t controlId, const std::string& text) = 0;
    // Number of rows of a list box.
    virtual int32_t listCount(int32_t controlId) const = 0;
    // Greater than 0 when the row is selected, 0 when not, negative on a bad row or control.
    virtual int32_t listSelected(int32_t controlId, int32_t index) const = 0;
};

// The dialog procedure: returns 1 for the messages it handles (init, close, command), 0 otherwise.
intptr_t launchDialogProc(DialogHost& dialog, LaunchState& state, uint32_t message, uintptr_t wParam);

// Turns the dialog's result into the show's size: false when the show must not start;
// otherwise chosenWidth and chosenHeight hold the picked row's size (1920 × 1080 for none).
bool chooseShowSize(intptr_t dialogResult, LaunchState& state);

// Keys the dialog reacts to.
enum class DialogKey { Enter, Escape, Space, Tab, Up, Down, PageUp, PageDown, Home, End };

// The launch dialog's behaviour without a window: its controls' state, keyboard focus and
// the messages user actions send to the procedure. A view draws it and feeds it input.
class LaunchDialogModel : public DialogHost {
public:
    explicit LaunchDialogModel(LaunchState& state);

    // Sends the init message (fills the list). Call once before any input.
    void initialise();
    // A click on a push button or on the check box (which toggles first).
    void clickControl(int32_t id);
    // A click on a list row (focuses the list; a change of row notifies the procedure).
    void clickRow(int32_t index);
    // The window's close request.
    void requestClose();
    // A key press made in the dialog; shift only matters for Tab.
    void pressKey(DialogKey key, bool shift = false);
    // A key going down as the window reports it: `physicalKey` tells keys apart (the main
    // Enter from the keypad's), `repeat` marks the window system's repeats of a held key.
    // Only keys pressed while the dialog is open act: a key held since before it opened (see
    // keysHeldBefore) and the repeats of a press the dialog did not see are ignored.
    void keyDown(int32_t physicalKey, DialogKey key, bool shift, bool repeat);
    // A key going up (or found released): it acts again on its next press.
    void keyUp(int32_t physicalKey);
    // Keys already held down when the dialog opened: each is ignored until it is released.
    void keysHeldBefore(const std::vector<int32_t>& physicalKeys);
    // The keys still ignored as held since before the dialog opened.
    std::vector<int32_t> ignoredKeys() const { return {mIgnored.begin(), mIgnored.end()}; }
    // How many rows the list shows at once (for page moves).
    void setRowsPerPage(int32_t rows);

    bool ended() const { return mEnded; }
    intptr_t result() const { return mResult; }
    const std::vector<std::string>& rows() const { return mRows; }
    int32_t selectedRow() const { return mSelected; }
    bool trippyMode() const { return mTrippy; }
    // Id of the control with keyboard focus.
    int32_t focus() const { return mFocus; }
    // Set when the selection moved by keyboard and the view should bring the row into sight.
    bool takeScrollRequest();

    // DialogHost
    void endDialog(intptr_t result) override;
    void addListString(int32_t controlId, const std::string& text) override;
    int32_t listCount(int32_t controlId) const override;
    int32_t listSelected(int32_t controlId, int32_t index) const override;

private:
    void command(int32_t id, uint32_t code);
    void selectRow(int32_t index);
    void moveFocus(bool backwards);

    LaunchState& mState;
    std::vector<std::string> mRows;
    int32_t mSelected = -1;
    bool mTrippy = false;
    int32_t mFocus;
    int32_t mRowsPerPage = 1;
    bool mScrollRequest = false;
    bool mEnded = false;
    intptr_t mResult = 0;
    std::set<int32_t> mIgnored; // held since before the dialog opened, not yet released
    std::set<int32_t> mPressed; // pressed in the dialog, not yet released
};

} // namespace quelvane
