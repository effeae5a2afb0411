// The quelvane program's windows on a real X server carry the application icon: the launch dialog
// and the show, pixel for pixel the icon the build rendered; the dialog's class is the desktop entry's.
#include "tests/support/XSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

using namespace qv::test;

namespace {

const char* kDialogTitle = "Quelvane - burning flames / smoky embers";

// The icon file as _NET_WM_ICON holds it: width, height, then 0xAARRGGBB pixels, rows top first.
std::vector<uint32_t> expectedIcon(const TempDir& dir)
{
    const std::string raw = dir.file("icon.rgba");
    const std::string size = shellOutput(std::string("identify -format '%w %h' '") + QV_WINDOW_ICON_BMP + "'");
    if (shell(std::string("convert '") + QV_WINDOW_ICON_BMP + "' -depth 8 RGBA:" + raw).status != 0)
        return {};
    const std::string bytes = readFile(raw);
    std::vector<uint32_t> icon;
    unsigned width = 0, height = 0;
    if (std::sscanf(size.c_str(), "%u %u", &width, &height) != 2 || bytes.size() != std::size_t(width) * height * 4)
        return {};
    icon = {width, height};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const auto byte = [&](std::size_t k) { return uint32_t(static_cast<unsigned char>(bytes[i + k])); };
        icon.push_back(byte(3) << 24 | byte(0) << 16 | byte(1) << 8 | byte(2));
    }
    return icon;
}

// The instance part of a window's WM_CLASS.
std::string windowClassName(const std::string& window)
{
    return shellOutput("xprop -id " + window + " WM_CLASS | sed -n 's/^WM_CLASS(STRING) = \"\\([^\"]*\\)\".*/\\1/p'");
}

} // namespace

TEST(WindowIconX11, DialogAndShowCarryTheApplicationIcon)
{
    TempDir dir;
    const std::vector<uint32_t> icon = expectedIcon(dir);
    ASSERT_EQ(icon.size(), 2u + 64u * 64u) << "a 64 x 64 icon";

    ChildProgram program(QV_QUELVANE_PATH, [&] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        redirectOutput("/dev/null", dir.file("stderr.txt"));
    });
    const std::string dialog = waitForWindow(kDialogTitle, 20);
    ASSERT_FALSE(dialog.empty()) << readFile(dir.file("stderr.txt"));
    EXPECT_EQ(windowIcon(dialog), icon) << "the launch dialog's icon";

    // The desktop entry ties the dialog's window to itself by its class.
    const std::string entry = readFile(QV_DESKTOP_FILE);
    const std::size_t key = entry.find("\nStartupWMClass=");
    ASSERT_NE(key, std::string::npos);
    const std::size_t value = key + std::string("\nStartupWMClass=").size();
    EXPECT_EQ(windowClassName(dialog), entry.substr(value, entry.find('\n', value) - value));

    // Row 0 (320x200) keeps the software renderer's work small.
    shellOutput("xdotool windowfocus --sync " + dialog + " key Down Return");
    const std::string show = waitForWindow("peace and quite", 60);
    ASSERT_FALSE(show.empty()) << readFile(dir.file("stderr.txt"));
    EXPECT_EQ(windowIcon(show), icon) << "the show's icon";

    shellOutput("xdotool windowfocus --sync " + show + " key Escape");
    shellOutput("xdotool keyup Escape");
    EXPECT_EQ(program.waitForExit(std::chrono::seconds(60)), 0) << readFile(dir.file("stderr.txt"));
}
