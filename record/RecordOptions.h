// The recording options a command line gives, checked: the problem with an option's text as one phrase, or nothing.
#pragma once

#include <cstdint>
#include <string>

namespace qv {
namespace record {

// Each returns empty when the text is a good value, else what is wrong with it, quoting it
// ("'0' is not a whole number of frames per second from 1 to 240").

// A number of seconds above 0.
std::string secondsProblem(const std::string& text);
// A picture size WIDTHxHEIGHT of even numbers up to 7680 x 4320.
std::string sizeProblem(const std::string& text);
// A whole number of frames per second from 1 to 240.
std::string fpsProblem(const std::string& text);
// A quality factor: a number of 0 or more (the encoder for the file sets the top, see highestQuality).
std::string qualityProblem(const std::string& text);
// One of the presets every video encoder takes (presetNames).
std::string presetProblem(const std::string& text);

// Reads WIDTHxHEIGHT (digits only, at most 5 each); false when the text is not of that form.
bool parseSize(const std::string& text, int32_t& width, int32_t& height);
// A quality factor as the user would write it ("18", "20.5").
std::string formatQuality(double value);

} // namespace record
} // namespace qv
