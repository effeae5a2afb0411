// The launch dialog's template, procedure and windowless behaviour.
#include "presentation/LaunchDialog.h"

#include "presentation/DisplayModes.h"

#include <algorithm>
#include <cmath>

namespace quelvane {

namespace {

// Both push buttons share this style; only the start button adds StyleDefaultButton, which the
// view draws with a thicker border.
constexpr uint32_t kButtonStyle = StyleVisible | StyleTabStop;

const DialogTemplate kLaunchDialog = {
    "Quelvane - burning flames / smoky embers",
    317,
    191,
    "MS Shell Dlg",
    8,
    400,
    {{
        {IDOK, ControlKind::PushButton, "Quelvane", kButtonStyle | StyleDefaultButton, {206, 174, 50, 14}},
        {IDCANCEL, ControlKind::PushButton, "Bail out trip", kButtonStyle, {260, 174, 50, 14}},
        {IDC_MODE_LIST, ControlKind::ListBox, "",
         StyleVisible | StyleTabStop | StyleBorder | StyleVerticalScroll | StyleNotify | StyleHasStrings |
             StyleNoIntegralHeight | StyleSingleSelection,
         {7, 7, 196, 181}},
        {IDC_TRIPPY_MODE, ControlKind::AutoCheckBox, "Enable trippy mode", StyleVisible | StyleTabStop,
         {213, 161, 77, 10}},
        {IDC_STATIC, ControlKind::StaticText,
         "Ladies, gentlemen, honored members of the Royal Scientist Society of London, dear conference "
         "visitors and commoners as well. Welcome to the hidden world of senses.",
         StyleVisible | StyleLeftAligned | StyleGroup, {211, 14, 91, 142}},
    }},
};

// Keyboard focus visits the tab stops in template order.
constexpr int32_t kTabOrder[] = {IDOK, IDCANCEL, IDC_MODE_LIST, IDC_TRIPPY_MODE};

// std::lround rounds halves away from zero, so the template width gives 317 × 1.5 = 475.5, which
// becomes 476.
int32_t toPixels(int32_t units, double scale) { return int32_t(std::lround(units * scale)); }

} // namespace

const DialogTemplate& launchDialogTemplate() { return kLaunchDialog; }

const DialogControl* findControl(const DialogTemplate& dialog, int32_t id)
{
    // Linear search over the five controls; the first control with a matching id wins, and an
    // unknown id gives null.
    for (const DialogControl& control : dialog.controls)
        if (control.id == id)
            return &control;
    return nullptr;
}

qv::Recti dialogUnitsToPixels(const DialogUnitsRect& rect)
{
    // Each edge is converted on its own rather than the width, so controls that share an edge in
    // dialog units also share it in pixels. For example, the start button {206, 174, 50, 14}
    // becomes (309, 283)–(384, 306), since 174 × 1.625 = 282.75 and 188 × 1.625 = 305.5.
    return qv::Recti(toPixels(rect.x, 1.5), toPixels(rect.y, 1.625), toPixels(rect.x + rect.width, 1.5),
                     toPixels(rect.y + rect.height, 1.625));
}

qv::Vec2i dialogSizePixels(const DialogTemplate& dialog)
{
    return qv::Vec2i(toPixels(dialog.width, 1.5), toPixels(dialog.height, 1.625));
}

intptr_t launchDialogProc(DialogHost& dialog, LaunchState& state, uint32_t message, uintptr_t wParam)
{
    switch (message) {
    case WM_INITDIALOG:
        // Rows are appended in displayModes order, so a row index is also a displayModes index;
        // chooseShowSize relies on this.
        for (const DisplayMode& mode : displayModes)
            dialog.addListString(IDC_MODE_LIST, displayModeText(mode));
        return 1;
    case WM_CLOSE:
        dialog.endDialog(CLOSED_RESULT);
        return 1;
    case WM_COMMAND: {
        // This reverses makeCommandParam: the control id comes from the low 16 bits and the
        // notification code from the high 16 bits.
        const int32_t id = int32_t(wParam & 0xFFFFu);
        const uint32_t code = uint32_t((wParam >> 16) & 0xFFFFu);
        if (id == IDOK) {
            dialog.endDialog(START_RESULT);
        } else if (id == IDCANCEL) {
            dialog.endDialog(LEAVE_RESULT);
        } else if (id == IDC_MODE_LIST && code == LBN_SELCHANGE) {
            // Takes the first row the host reports as selected; if no row is selected,
            // chosenModeIndex keeps its previous value.
            const int32_t count = dialog.listCount(IDC_MODE_LIST);
            for (int32_t i = 0; i < count; ++i) {
                if (dialog.listSelected(IDC_MODE_LIST, i) > 0) {
                    state.chosenModeIndex = i;
                    break;
                }
            }
        }
        return 1;
    }
    default:
        return 0;
    }
}

bool chooseShowSize(intptr_t dialogResult, LaunchState& state)
{
    if (dialogResult != START_RESULT)
        return false;
    const int32_t index = state.chosenModeIndex;
    // A chosenModeIndex that is still -1, or that lies past the end of the list, falls back to
    // 1920 × 1080.
    if (index >= 0 && index < int32_t(displayModes.size())) {
        state.chosenWidth = displayModes[std::size_t(index)].width;
        state.chosenHeight = displayModes[std::size_t(index)].height;
    } else {
        state.chosenWidth = 1920;
        state.chosenHeight = 1080;
    }
    return true;
}

// The list has the focus at first, so the arrow keys pick a mode straight away and Enter starts.
LaunchDialogModel::LaunchDialogModel(LaunchState& state) : mState(state), mFocus(IDC_MODE_LIST) {}

// Each call sends the init message again and appends another full copy of the rows.
void LaunchDialogModel::initialise() { launchDialogProc(*this, mState, WM_INITDIALOG, 0); }

void LaunchDialogModel::command(int32_t id, uint32_t code)
{
    // Once the dialog has ended, commands are dropped, so the first result stays.
    if (!mEnded)
        launchDialogProc(*this, mState, WM_COMMAND, makeCommandParam(id, code));
}

void LaunchDialogModel::clickControl(int32_t id)
{
    if (mEnded)
        return;
    const DialogControl* control = findControl(launchDialogTemplate(), id);
    // Only the two buttons and the check box react here; list rows come in through clickRow, and
    // the static text takes no clicks.
    if (!control || (control->kind != ControlKind::PushButton && control->kind != ControlKind::AutoCheckBox))
        return;
    mFocus = id;
    if (control->kind == ControlKind::AutoCheckBox)
        mTrippy = !mTrippy;
    command(id, BN_CLICKED);
}

void LaunchDialogModel::selectRow(int32_t index)
{
    // Reselecting the current row sends no notification. This method does not check mEnded itself,
    // but command does.
    if (index < 0 || index >= int32_t(mRows.size()) || index == mSelected)
        return;
    mSelected = index;
    command(IDC_MODE_LIST, LBN_SELCHANGE);
}

void LaunchDialogModel::clickRow(int32_t index)
{
    if (mEnded)
        return;
    mFocus = IDC_MODE_LIST;
    selectRow(index);
}

void LaunchDialogModel::requestClose()
{
    if (!mEnded)
        launchDialogProc(*this, mState, WM_CLOSE, 0);
}

void LaunchDialogModel::setRowsPerPage(int32_t rows) { mRowsPerPage = std::max(1, rows); }

void LaunchDialogModel::moveFocus(bool backwards)
{
    const int32_t n = int32_t(sizeof(kTabOrder) / sizeof(kTabOrder[0]));
    int32_t at = 0;
    for (int32_t i = 0; i < n; ++i)
        if (kTabOrder[i] == mFocus)
            at = i;
    // Adding n - 1 steps back by one within the cycle. For example, Shift+Tab from IDOK (position
    // 0) gives (0 + 3) % 4 = 3, which is the check box. A focus outside the tab order counts as
    // position 0.
    mFocus = kTabOrder[(at + (backwards ? n - 1 : 1)) % n];
}

void LaunchDialogModel::pressKey(DialogKey key, bool shift)
{
    if (mEnded)
        return;
    // With no rows, last is -1 and moveTo does nothing.
    const int32_t last = int32_t(mRows.size()) - 1;
    auto moveTo = [&](int32_t row) {
        if (last < 0)
            return;
        // Targets are clamped to the list. For example, with 8 rows, row 2 selected and 5 rows per
        // page, PageDown gives clamp(7, 0, 7) = 7. A scroll is requested only when the row
        // actually changes.
        const int32_t target = std::clamp(row, 0, last);
        if (target != mSelected)
            mScrollRequest = true;
        selectRow(target);
    };
    switch (key) {
    case DialogKey::Enter:
        // Enter presses the focused push button, or the default button anywhere else.
        command(mFocus == IDCANCEL ? IDCANCEL : IDOK, BN_CLICKED);
        break;
    case DialogKey::Escape:
        command(IDCANCEL, BN_CLICKED);
        break;
    case DialogKey::Space:
        // Space does nothing in the list; on a button or the check box it acts as a click.
        if (mFocus != IDC_MODE_LIST)
            clickControl(mFocus);
        break;
    case DialogKey::Tab:
        moveFocus(shift);
        break;
    default:
        // Movement keys act only while the list has the focus.
        if (mFocus != IDC_MODE_LIST)
            break;
        if (key == DialogKey::Home)
            moveTo(0);
        else if (key == DialogKey::End)
            moveTo(last);
        else if (mSelected < 0)
            moveTo(0); // the first move from no selection picks the first row
        else if (key == DialogKey::Up)
            moveTo(mSelected - 1);
        else if (key == DialogKey::Down)
            moveTo(mSelected + 1);
        else if (key == DialogKey::PageUp)
            moveTo(mSelected - mRowsPerPage);
        else if (key == DialogKey::PageDown)
            moveTo(mSelected + mRowsPerPage);
        break;
    }
}

void LaunchDialogModel::keyDown(int32_t physicalKey, DialogKey key, bool shift, bool repeat)
{
    if (mIgnored.count(physicalKey) != 0)
        return;
    // A repeat whose first press the dialog never saw is dropped, so a held key cannot start
    // acting partway through its auto-repeat.
    if (repeat && mPressed.count(physicalKey) == 0)
        return;
    mPressed.insert(physicalKey);
    pressKey(key, shift);
}

void LaunchDialogModel::keyUp(int32_t physicalKey)
{
    // Releasing a key clears both sets, so its next press acts normally.
    mIgnored.erase(physicalKey);
    mPressed.erase(physicalKey);
}

void LaunchDialogModel::keysHeldBefore(const std::vector<int32_t>& physicalKeys)
{
    for (int32_t key : physicalKeys) {
        mIgnored.insert(key);
        // Removing the key from mPressed makes its later repeats fail the test in keyDown as well.
        mPressed.erase(key);
    }
}

bool LaunchDialogModel::takeScrollRequest()
{
    const bool request = mScrollRequest;
    // Reading the request clears it, so each keyboard move scrolls the list once.
    mScrollRequest = false;
    return request;
}

void LaunchDialogModel::endDialog(intptr_t result)
{
    // Only the first endDialog counts; later results are ignored.
    if (mEnded)
        return;
    mEnded = true;
    mResult = result;
}

void LaunchDialogModel::addListString(int32_t controlId, const std::string& text)
{
    if (controlId == IDC_MODE_LIST)
        mRows.push_back(text);
}

int32_t LaunchDialogModel::listCount(int32_t controlId) const
{
    // Any control other than the list reports -1.
    return controlId == IDC_MODE_LIST ? int32_t(mRows.size()) : -1;
}

int32_t LaunchDialogModel::listSelected(int32_t controlId, int32_t index) const
{
    if (controlId != IDC_MODE_LIST || index < 0 || index >= int32_t(mRows.size()))
        return -1;
    return index == mSelected ? 1 : 0;
}

} // namespace quelvane
