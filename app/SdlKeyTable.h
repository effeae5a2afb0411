// The SDL keycode to virtual-key table in front of the key-code table.
#pragma once

#include <cstdint>

namespace qv::app {

// Virtual-key number for an SDL keycode; 0 for keys without one. With num lock off the keypad's
// digit and decimal keys are its navigation keys (home, up, page up, ..., insert, delete).
uint32_t virtualKeyForSdlKeycode(int32_t sdlKeycode, bool numLock = true);

} // namespace qv::app
