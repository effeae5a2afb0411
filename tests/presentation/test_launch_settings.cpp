// The show's settings hook: the chosen mode becomes a full-screen window at 60 fps with its own title, icon and no cursor.
#include "app/AppImplSdl.h"
#include "presentation/RaveRivadApp.h"
#include "presentation/StartUp.h"

#include <gtest/gtest.h>

using namespace quelvane;

TEST(LaunchSettings, TheChosenModeBecomesTheFullScreenWindow)
{
    struct Case {
        int32_t row;
        int32_t width, height;
    };
    // Row -1 (nothing chosen) gives 1920x1080, while rows 0, 22 and 9 map to their own modes.
    for (const Case& c : {Case{-1, 1920, 1080}, Case{0, 320, 200}, Case{22, 2560, 1600}, Case{9, 1366, 768}}) {
        SCOPED_TRACE(c.row);
        qv::app::AppBasic::Settings settings;
        settings.setTitle("Quelvane"); // what the launcher puts there before the hook runs
        settings.setWindowSize(640, 480);
        int32_t cursorBefore = 0, cursorAfter = 0;
        // The first hook plays the dialog's part by setting the row and returning START_RESULT.
        // The second hook builds the show from the size chosen for that row.
        const int status = runStartUp(
            [&](LaunchState& s) {
                s.chosenModeIndex = c.row;
                return START_RESULT;
            },
            [&](const LaunchState& s) {
                RaveRivadApp app(s.chosenWidth, s.chosenHeight);
                cursorBefore = qv::app::platform::cursorCounter();
                app.configureSettings(&settings);
                cursorAfter = qv::app::platform::cursorCounter();
                // Adjusting by the difference puts the shared counter back, for example before 0
                // and after -2 gives an adjustment of +2.
                qv::app::platform::adjustCursorCounter(cursorBefore - cursorAfter); // leave the counter as found
            });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(settings.fullScreenWidth(), c.width);
        EXPECT_EQ(settings.fullScreenHeight(), c.height);
        EXPECT_TRUE(settings.isFullScreen());
        EXPECT_EQ(settings.frameRate(), 60.0f);
        EXPECT_EQ(settings.title(), "peace and quite");
        EXPECT_EQ(cursorAfter - cursorBefore, -2) << "two hide requests";
        EXPECT_EQ(settings.windowWidth(), 640) << "the windowed size is left alone";
        ASSERT_TRUE(settings.windowIcon()) << "the show's windows carry its icon";
        // The icon buffer holds the file's bytes, which begin with 'B'.
        EXPECT_EQ(settings.windowIcon()->buffer()->data()[0], 'B') << "a BMP file";
    }
}
