// UTF-8 <-> UTF-16 conversion for names and texts handed to wide-character interfaces.
#pragma once

#include <string>

namespace qv {

// Throws std::runtime_error("Error in UTF-8 to UTF-16 conversion.") on malformed input.
std::u16string toUtf16(const std::string& utf8);
// Throws std::runtime_error("Error in UTF-16 to UTF-8 conversion.") on malformed input
// (for example an unpaired surrogate).
std::string toUtf8(const std::u16string& utf16);

} // namespace qv
