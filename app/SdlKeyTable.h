// The SDL keycode to virtual-key table in front of the key-code table.
#pragma once

#include <cstdint>

namespace qv::app {

// Virtual-key number for an SDL keycode; 0 for keys without one.
uint32_t virtualKeyForSdlKeycode(int32_t sdlKeycode);

} // namespace qv::app
