// The launch dialog's fixed list of display modes and the text each row shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quelvane {

// One display mode of the launch list: label, optional tag, and the size in pixels.
struct DisplayMode {
    const char* label;
    const char* tag; // empty string when the row has no tag
    int32_t width;
    int32_t height;
};

constexpr std::size_t kDisplayModeCount = 23;

// The 23 modes in list order (index = position in the list).
extern const std::array<DisplayMode, kDisplayModeCount> displayModes;

// The row text: the label, then " (tag)" when the tag is not empty; at most 99 bytes.
std::string displayModeText(const DisplayMode& mode);

} // namespace quelvane
