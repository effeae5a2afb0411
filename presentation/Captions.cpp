// Captions: the caption table of the show's timeline, one entry per ten-second slot.
#include "presentation/Captions.h"

#include <array>

namespace quelvane {

const char CAPTION_GLYPHS[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890().?!,:;'\"&*=+-/\\@#_[]<>%^"
    "llflfiphrids\xC3\xA9\xC3\xA1\xC3\xA8\xC3\xA0";

namespace {

// Room for a caption per slot; no caption text has been written yet, so all are empty.
const std::array<std::string, CAPTION_COUNT> gCaptions = {""};

const std::string gNoCaption;

} // namespace

const std::string& captionForSlot(int32_t slot)
{
    if (slot < 0 || slot >= CAPTION_COUNT) {
        return gNoCaption;
    }
    return gCaptions[static_cast<size_t>(slot)];
}

} // namespace quelvane
