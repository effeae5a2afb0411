// The show's settings hook under the command line's options: a centred window of the mode's size,
// the display asked for, and the cursor left visible for the live controls.
#include "app/AppImplSdl.h"
#include "app/Display.h"
#include "presentation/RaveRivadApp.h"

#include <gtest/gtest.h>

using namespace quelvane;

// Each case runs the settings hook on a fresh app whose settings start at a 640 x 480 window, so a
// case shows whether the hook replaces that size: windowed options take the mode's 800 x 600, and
// the others stay full screen and leave the window size alone.
TEST(ShowOptions, TheSettingsHookFollowsTheOptions)
{
    struct Case {
        const char* name;
        ShowOptions options;
        bool fullScreen;
        int32_t windowWidth, windowHeight;
        // This is the net change of the platform cursor counter across the hook: -2 means two
        // hides, and 0 means the counter is left as found.
        int32_t cursorChange;
    };
    ShowOptions windowed;
    windowed.windowed = true;
    ShowOptions controls;
    controls.controls = true;
    ShowOptions both = windowed;
    both.controls = true;
    // The end time added here changes none of the checked settings, so this case expects what
    // windowed and controls give together.
    both.endAfterSeconds = 3.0;
    const Case cases[] = {
        {"defaults: as the dialog starts it", ShowOptions(), true, 640, 480, -2},
        {"windowed", windowed, false, 800, 600, -2},
        {"controls", controls, true, 640, 480, 0},
        {"windowed with controls", both, false, 800, 600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaveRivadApp app(800, 600, c.options);
        qv::app::AppBasic::Settings settings;
        settings.setWindowSize(640, 480);
        // The counter is read before and after the hook. The difference is then undone so that
        // each later case and test starts from the same counter.
        const int32_t before = qv::app::platform::cursorCounter();
        app.configureSettings(&settings);
        const int32_t change = qv::app::platform::cursorCounter() - before;
        qv::app::platform::adjustCursorCounter(-change); // leave the counter as found
        EXPECT_EQ(settings.isFullScreen(), c.fullScreen);
        // The full-screen size is always the mode's, even in the windowed cases.
        EXPECT_EQ(settings.fullScreenWidth(), 800);
        EXPECT_EQ(settings.fullScreenHeight(), 600);
        EXPECT_EQ(settings.windowWidth(), c.windowWidth);
        EXPECT_EQ(settings.windowHeight(), c.windowHeight);
        EXPECT_EQ(change, c.cursorChange);
        EXPECT_EQ(settings.title(), "peace and quite");
        EXPECT_EQ(settings.display(), nullptr) << "the main display unless one is asked for";
    }
}

// The display option is an index into the framework's display list, and the settings must hold the
// display at that index.
TEST(ShowOptions, TheDisplayAskedForIsTheFrameworksDisplayOfThatNumber)
{
    const auto& displays = qv::app::Display::displays();
    ASSERT_FALSE(displays.empty()) << "the offscreen driver has one display";
    ShowOptions options;
    // The last index is the only one known to exist, and it is 0 when there is a single display.
    options.display = int32_t(displays.size()) - 1;
    RaveRivadApp app(320, 200, options);
    qv::app::AppBasic::Settings settings;
    app.configureSettings(&settings);
    EXPECT_EQ(settings.display(), displays.back());
}
