// Captions: the caption table of the show's timeline, one entry per ten-second slot.
#pragma once

#include <cstdint>
#include <string>

namespace quelvane {

// Entries in the caption table.
constexpr int32_t CAPTION_COUNT = 60;
// The last slot that runs; the first frame of the slot after it ends the show.
constexpr int32_t LAST_SLOT = 34;

// Glyphs the caption font packs into its atlas: 104 characters, 108 bytes of UTF-8.
extern const char CAPTION_GLYPHS[];

// The caption of a slot; slots outside the table read as the empty caption.
const std::string& captionForSlot(int32_t slot);

} // namespace quelvane
