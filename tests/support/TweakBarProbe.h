// Test access to the tweak-bar library's record of the input it has received since TwInit.
#pragma once

#include "params/TweakBarState.h"

namespace qv::params {

// Calls of each input entry and their last arguments, as the library recorded them.
inline const TwEventRecord& TwGetEventRecord() { return detail::library().received; }

} // namespace qv::params
