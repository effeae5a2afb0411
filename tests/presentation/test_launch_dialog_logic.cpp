// The launch dialog without a window: mode table, template, procedure, choice of size and start-up.
#include "presentation/DisplayModes.h"
#include "presentation/LaunchDialog.h"
#include "presentation/StartUp.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace quelvane;

namespace {

// state is declared before model, so it is constructed first and already exists when the model
// takes it. SetUp fills the model's rows before each test body runs.
struct ModelFixture : ::testing::Test {
    LaunchState state;
    LaunchDialogModel model{state};
    void SetUp() override { model.initialise(); }
};

} // namespace

TEST(LaunchModes, TwentyThreeRowsInOrderWithTagsOnlyWhereGiven)
{
    // The 23 mode labels must appear in displayModes order, each with a tag only where its mode
    // has one.
    const std::vector<std::string> expected = {
        "320x200", "640x400", "640x480", "800x480", "800x600", "1280x720 (720p)", "1024x768", "1280x768",
        "1360x768", "1366x768", "1280x800", "1440x900", "1600x900 (16:9)", "1280x960", "1280x1024",
        "1400x1050", "1680x1050", "1920x1080 (1080p)", "2048x1080", "1600x1200", "1920x1200 (ormek)",
        "2048x1536 (ormek)", "2560x1600 (ormek)"};
    LaunchState state;
    LaunchDialogModel model(state);
    // WM_INITDIALOG through the procedure returns 1, fills the rows and leaves no row selected
    // (-1).
    EXPECT_EQ(launchDialogProc(model, state, WM_INITDIALOG, 0), 1);
    EXPECT_EQ(model.rows(), expected);
    EXPECT_EQ(model.selectedRow(), -1);
    for (std::size_t i = 0; i < displayModes.size(); ++i) {
        // Rows 5, 12, 17, 20, 21 and 22 are the only tagged rows, so a parenthesis must appear in
        // exactly those.
        const bool tagged = i == 5 || i == 12 || i == 17 || i == 20 || i == 21 || i == 22;
        EXPECT_EQ(model.rows()[i].find('(') != std::string::npos, tagged) << "row " << i;
    }
}

TEST(LaunchTemplate, TitleControlsAndPixelSize)
{
    const DialogTemplate& t = launchDialogTemplate();
    EXPECT_STREQ(t.title, "Quelvane - burning flames / smoky embers");
    // The whole dialog converts from dialog units to 476 × 310 pixels.
    EXPECT_EQ(dialogSizePixels(t), qv::Vec2i(476, 310));
    struct Expect {
        int32_t id;
        ControlKind kind;
        const char* text;
        DialogUnitsRect rect;
    };
    const Expect controls[] = {
        {IDOK, ControlKind::PushButton, "Quelvane", {206, 174, 50, 14}},
        {IDCANCEL, ControlKind::PushButton, "Bail out trip", {260, 174, 50, 14}},
        {IDC_MODE_LIST, ControlKind::ListBox, "", {7, 7, 196, 181}},
        {IDC_TRIPPY_MODE, ControlKind::AutoCheckBox, "Enable trippy mode", {213, 161, 77, 10}},
        {IDC_STATIC, ControlKind::StaticText,
         "Ladies, gentlemen, honored members of the Royal Scientist Society of London, dear conference visitors "
         "and commoners as well. Welcome to the hidden world of senses.",
         {211, 14, 91, 142}},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        const DialogControl& c = t.controls[i];
        EXPECT_EQ(c.id, controls[i].id);
        EXPECT_EQ(c.kind, controls[i].kind);
        EXPECT_STREQ(c.text, controls[i].text);
        EXPECT_EQ(c.rect.x, controls[i].rect.x) << c.id;
        EXPECT_EQ(c.rect.y, controls[i].rect.y) << c.id;
        EXPECT_EQ(c.rect.width, controls[i].rect.width) << c.id;
        EXPECT_EQ(c.rect.height, controls[i].rect.height) << c.id;
    }
    // The start button carries the default style and the leave button does not. The list must have
    // a vertical scroll bar, since it holds more rows than fit.
    EXPECT_TRUE(t.controls[0].style & StyleDefaultButton);
    EXPECT_FALSE(t.controls[1].style & StyleDefaultButton);
    EXPECT_TRUE(t.controls[2].style & StyleVerticalScroll);
    // The list: 7..203 × 7..188 dialog units.
    EXPECT_EQ(dialogUnitsToPixels(t.controls[2].rect), qv::Recti(11, 11, 305, 306));
}

// Each message runs on a fresh state and model, so no case affects another. Close ends with 0, the
// start button with 666 and the leave button with 999. The check box and a list notification code
// 2 are handled (return 1) without ending. An unknown message returns 0, and none of them chooses
// a mode.
TEST_F(ModelFixture, ProcedureMessages)
{
    struct Case {
        const char* what;
        uint32_t message;
        uintptr_t wParam;
        intptr_t returned;
        bool ends;
        intptr_t result;
    };
    const Case cases[] = {
        {"close", WM_CLOSE, 0, 1, true, 0},
        {"start button", WM_COMMAND, makeCommandParam(IDOK, BN_CLICKED), 1, true, 666},
        {"leave button", WM_COMMAND, makeCommandParam(IDCANCEL, BN_CLICKED), 1, true, 999},
        {"check box", WM_COMMAND, makeCommandParam(IDC_TRIPPY_MODE, BN_CLICKED), 1, false, 0},
        {"list double click", WM_COMMAND, makeCommandParam(IDC_MODE_LIST, 2), 1, false, 0},
        {"other message", 0x0200, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        LaunchState s;
        LaunchDialogModel m(s);
        m.initialise();
        EXPECT_EQ(launchDialogProc(m, s, c.message, c.wParam), c.returned) << c.what;
        EXPECT_EQ(m.ended(), c.ends) << c.what;
        EXPECT_EQ(m.result(), c.result) << c.what;
        EXPECT_EQ(s.chosenModeIndex, -1) << c.what;
    }
}

TEST_F(ModelFixture, SelectionChangeTakesTheSelectedRowAndKeepsTheOldOneWithoutSelection)
{
    // A selection change with no row selected leaves the choice at -1.
    launchDialogProc(model, state, WM_COMMAND, makeCommandParam(IDC_MODE_LIST, LBN_SELCHANGE));
    EXPECT_EQ(state.chosenModeIndex, -1);
    model.clickRow(7);
    EXPECT_EQ(state.chosenModeIndex, 7);
    model.clickRow(3);
    EXPECT_EQ(state.chosenModeIndex, 3);
    // A stale value stays when no row answers as selected.
    LaunchState other;
    // This model is never initialised, so it has no rows and nothing can answer as selected, and
    // the preset 12 survives.
    LaunchDialogModel empty(other);
    other.chosenModeIndex = 12;
    launchDialogProc(empty, other, WM_COMMAND, makeCommandParam(IDC_MODE_LIST, LBN_SELCHANGE));
    EXPECT_EQ(other.chosenModeIndex, 12);
}

TEST(LaunchChoice, DialogResultToShowSize)
{
    struct Case {
        intptr_t result;
        int32_t index;
        bool starts;
        int32_t width, height;
    };
    // Only result 666 starts the show. Index -1 falls back to 1920 × 1080, while indices 0, 5 and
    // 22 give their rows' sizes. Any other result, such as 999, 0, -1 or 665, refuses to start and
    // leaves the size at 0 × 0.
    const Case cases[] = {
        {666, -1, true, 1920, 1080}, {666, 0, true, 320, 200},   {666, 22, true, 2560, 1600},
        {666, 5, true, 1280, 720},   {999, 5, false, 0, 0},      {0, 5, false, 0, 0},
        {-1, -1, false, 0, 0},       {665, 3, false, 0, 0},
    };
    for (const Case& c : cases) {
        LaunchState s;
        s.chosenModeIndex = c.index;
        EXPECT_EQ(chooseShowSize(c.result, s), c.starts) << c.result << " " << c.index;
        EXPECT_EQ(s.chosenWidth, c.width) << c.result << " " << c.index;
        EXPECT_EQ(s.chosenHeight, c.height) << c.result << " " << c.index;
    }
}

TEST_F(ModelFixture, LastSelectedRowWinsAndTheCheckBoxChangesNothing)
{
    // The last click decides the mode. Three toggles of the check box leave it on, and trippy mode
    // has no effect on the chosen size.
    model.clickRow(0);
    model.clickRow(22);
    model.clickControl(IDC_TRIPPY_MODE);
    EXPECT_TRUE(model.trippyMode());
    model.clickControl(IDC_TRIPPY_MODE);
    model.clickControl(IDC_TRIPPY_MODE);
    EXPECT_TRUE(model.trippyMode());
    EXPECT_FALSE(model.ended());
    model.clickControl(IDOK);
    ASSERT_TRUE(model.ended());
    EXPECT_EQ(model.result(), START_RESULT);
    EXPECT_EQ(state.chosenModeIndex, 22);
    ASSERT_TRUE(chooseShowSize(model.result(), state));
    EXPECT_EQ(qv::Vec2i(state.chosenWidth, state.chosenHeight), qv::Vec2i(2560, 1600));
}

TEST_F(ModelFixture, KeyboardMovesTheSelectionInTheList)
{
    // With ten rows per page, Up from no selection lands on row 0, and PageDown moves from 1 to 11
    // to 21. Down stops at the last row, 22, and PageUp goes from 22 to 12. Every move also writes
    // chosenModeIndex.
    model.setRowsPerPage(10);
    struct Step {
        DialogKey key;
        int32_t row;
    };
    const Step steps[] = {
        {DialogKey::Up, 0},        {DialogKey::Down, 1},     {DialogKey::Down, 2},  {DialogKey::Up, 1},
        {DialogKey::PageDown, 11}, {DialogKey::PageDown, 21}, {DialogKey::Down, 22}, {DialogKey::Down, 22},
        {DialogKey::PageUp, 12},   {DialogKey::Home, 0},     {DialogKey::Up, 0},    {DialogKey::End, 22},
    };
    for (const Step& s : steps) {
        model.pressKey(s.key);
        EXPECT_EQ(model.selectedRow(), s.row);
        EXPECT_EQ(state.chosenModeIndex, s.row);
    }
    // A scroll request is handed out once and then cleared, so a second take returns false.
    EXPECT_TRUE(model.takeScrollRequest());
    EXPECT_FALSE(model.takeScrollRequest());
    // With focus on the list, Enter ends the dialog with the start result.
    model.pressKey(DialogKey::Enter);
    EXPECT_EQ(model.result(), START_RESULT);
    // Input after the end changes nothing.
    model.pressKey(DialogKey::Home);
    model.pressKey(DialogKey::Escape);
    EXPECT_EQ(model.result(), START_RESULT);
    EXPECT_EQ(state.chosenModeIndex, 22);
}

TEST_F(ModelFixture, EscapeLeavesAndTabMovesTheFocus)
{
    // Focus starts on the list, and Tab cycles through the list, the check box, start and leave.
    // Shift+Tab steps back. Space toggles the check box while it has focus.
    EXPECT_EQ(model.focus(), IDC_MODE_LIST);
    model.pressKey(DialogKey::Tab);
    EXPECT_EQ(model.focus(), IDC_TRIPPY_MODE);
    model.pressKey(DialogKey::Space);
    EXPECT_TRUE(model.trippyMode());
    model.pressKey(DialogKey::Down); // arrows belong to the list only
    EXPECT_EQ(model.selectedRow(), -1);
    model.pressKey(DialogKey::Tab);
    EXPECT_EQ(model.focus(), IDOK);
    model.pressKey(DialogKey::Tab, true);
    EXPECT_EQ(model.focus(), IDC_TRIPPY_MODE);
    model.pressKey(DialogKey::Tab);
    model.pressKey(DialogKey::Tab);
    EXPECT_EQ(model.focus(), IDCANCEL);
    model.pressKey(DialogKey::Enter); // Enter presses the focused button
    EXPECT_EQ(model.result(), LEAVE_RESULT);

    LaunchState s;
    LaunchDialogModel m(s);
    m.initialise();
    // Escape ends the dialog with the leave result, and a close request ends it with the closed
    // result.
    m.pressKey(DialogKey::Escape);
    EXPECT_EQ(m.result(), LEAVE_RESULT);
    LaunchState s2;
    LaunchDialogModel m2(s2);
    m2.initialise();
    m2.requestClose();
    EXPECT_TRUE(m2.ended());
    EXPECT_EQ(m2.result(), CLOSED_RESULT);
}

TEST(LaunchKeys, OnlyKeysPressedWhileTheDialogIsOpenAct)
{
    // Physical keys as the window names them (any numbers that tell keys apart).
    constexpr int32_t kReturn = 13, kKeypadEnter = 1088, kEscape = 27, kDown = 1081;
    // Each action replays one physical key event. HeldBefore marks keys as already down when the
    // dialog opened, and keys are told apart by id, so the keypad Enter is tracked separately from
    // the main Enter.
    struct Action {
        enum Kind { HeldBefore, Press, Repeat, Release } kind;
        int32_t id;
        DialogKey key;
    };
    struct Case {
        const char* what;
        std::vector<Action> actions;
        intptr_t result; // -1: the dialog is still open
        int32_t row;
    };
    const Action heldEnter{Action::HeldBefore, kReturn, DialogKey::Enter};
    const Action enterDown{Action::Press, kReturn, DialogKey::Enter};
    const Action enterRepeat{Action::Repeat, kReturn, DialogKey::Enter};
    const Action enterUp{Action::Release, kReturn, DialogKey::Enter};
    const Action downDown{Action::Press, kDown, DialogKey::Down};
    const Action downRepeat{Action::Repeat, kDown, DialogKey::Down};
    const Case cases[] = {
        {"an Enter pressed in the dialog starts", {enterDown}, START_RESULT, -1},
        {"an Enter held since before does nothing, its repeats neither",
         {heldEnter, enterDown, enterRepeat, enterRepeat}, -1, -1},
        {"once released, the next Enter starts", {heldEnter, enterDown, enterRepeat, enterUp, enterDown}, START_RESULT, -1},
        {"a repeat of a press the dialog did not see does nothing", {enterRepeat, enterRepeat}, -1, -1},
        {"after such repeats, a fresh press starts", {enterRepeat, enterUp, enterDown}, START_RESULT, -1},
        {"an Escape held since before does not leave",
         {{Action::HeldBefore, kEscape, DialogKey::Escape}, {Action::Press, kEscape, DialogKey::Escape}}, -1, -1},
        {"the keypad's Enter still acts while the main one is held from before",
         {heldEnter, enterDown, {Action::Press, kKeypadEnter, DialogKey::Enter}}, START_RESULT, -1},
        {"a Down held in the dialog repeats down the list", {downDown, downRepeat, downRepeat}, -1, 2},
        {"a Down held since before moves nothing",
         {{Action::HeldBefore, kDown, DialogKey::Down}, downDown, downRepeat}, -1, -1},
    };
    for (const Case& c : cases) {
        LaunchState state;
        LaunchDialogModel model(state);
        model.initialise();
        for (const Action& a : c.actions) {
            if (a.kind == Action::HeldBefore)
                model.keysHeldBefore({a.id});
            else if (a.kind == Action::Release)
                model.keyUp(a.id);
            else
                model.keyDown(a.id, a.key, false, a.kind == Action::Repeat);
        }
        // A still-open dialog is reported as -1, so open and ended cases compare in one
        // expression.
        EXPECT_EQ(model.ended() ? model.result() : -1, c.result) << c.what;
        EXPECT_EQ(model.selectedRow(), c.row) << c.what;
    }
}

TEST(LaunchStartUp, OnlyTheStartResultRunsTheShow)
{
    struct Case {
        intptr_t result;
        int32_t row;
        bool runs;
        qv::Vec2i size;
    };
    const Case cases[] = {
        {999, 3, false, {}}, {0, 3, false, {}}, {666, -1, true, {1920, 1080}}, {666, 0, true, {320, 200}}};
    for (const Case& c : cases) {
        bool ran = false;
        qv::Vec2i size;
        // runStartUp returns 0 whether or not the show runs. It calls the show function only for
        // the start result, after chooseShowSize has filled the size from the chosen row.
        const int status = runStartUp(
            [&](LaunchState& s) {
                s.chosenModeIndex = c.row;
                return c.result;
            },
            [&](const LaunchState& s) {
                ran = true;
                size = qv::Vec2i(s.chosenWidth, s.chosenHeight);
            });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(ran, c.runs) << c.result;
        EXPECT_EQ(size, c.size) << c.result;
    }
}

TEST(LaunchStartUp, AFailureIsOneLineOnStderrAndStatusOne)
{
    // An exception from the show becomes one line, the program name and the message, with status
    // 1.
    testing::internal::CaptureStderr();
    const int status = runStartUp([](LaunchState&) { return START_RESULT; },
                                  [](const LaunchState&) { throw std::runtime_error("no GL context"); });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "quelvane: no GL context\n");

    testing::internal::CaptureStderr();
    // An exception from the dialog also gives status 1, and the show function is never reached.
    const int dialogStatus = runStartUp([](LaunchState&) -> intptr_t { throw std::runtime_error("no display"); },
                                        [](const LaunchState&) { FAIL() << "the show must not run"; });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quelvane: no display\n");
    EXPECT_EQ(dialogStatus, 1);
}
