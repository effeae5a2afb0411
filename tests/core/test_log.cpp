// Reported lines: the program's name, the subsystem when there is one, and always exactly one line.
#include "core/Log.h"

#include <gtest/gtest.h>

TEST(Log, OneLineWithTheProgramAndTheSubsystem)
{
    struct Case { const char* subsystem; const char* message; const char* line; };
    const Case cases[] = {
        {"audio", "no sound device could be opened (x); playing silently",
         "quelvane: audio: no sound device could be opened (x); playing silently\n"},
        {nullptr, "lost the connection to the X server :5", "quelvane: lost the connection to the X server :5\n"},
        {"params", "two\nlines\r\n", "quelvane: params: two lines  \n"},
        {nullptr, "", "quelvane: \n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qv::log::formatLine(c.subsystem, c.message), c.line);
}
