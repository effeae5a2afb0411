// Checks of the recording options' texts, shared by every program's command line.
#include "record/RecordOptions.h"

#include "record/Encoder.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qv {
namespace record {

namespace {

// The largest size sizeProblem accepts; its message quotes these values.
constexpr int32_t kMaxWidth = 7680;
constexpr int32_t kMaxHeight = 4320;

// Digits only, at least one.
bool isWholeNumber(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// The whole text as a finite number (no leading space), or NaN.
double number(const std::string& text)
{
    // strtod would skip leading spaces, so they are refused here. Trailing text fails the end
    // check, and "1e999" or "nan" fail isfinite.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return std::nan("");
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value) ? value : std::nan("");
}

} // namespace

std::string secondsProblem(const std::string& text)
{
    // NaN never compares above 0, so any unreadable text is refused. "0.5" passes and "0" does
    // not.
    if (number(text) > 0.0)
        return {};
    return "'" + text + "' is not a number of seconds above 0";
}

bool parseSize(const std::string& text, int32_t& width, int32_t& height)
{
    const std::size_t x = text.find('x');
    // At most five digits on each side keeps atoi within int range. A second 'x', as in "1x2x3",
    // leaves a height part that is not all digits.
    if (x == std::string::npos || !isWholeNumber(text.substr(0, x)) || !isWholeNumber(text.substr(x + 1)) || x > 5 ||
        text.size() - x - 1 > 5)
        return false;
    width = int32_t(std::atoi(text.substr(0, x).c_str()));
    height = int32_t(std::atoi(text.substr(x + 1).c_str()));
    return true;
}

std::string sizeProblem(const std::string& text)
{
    int32_t width = 0, height = 0;
    // For example, "1921x1080" fails on the odd width, and "8000x4320" fails for being too wide.
    if (parseSize(text, width, height) && width > 0 && height > 0 && width % 2 == 0 && height % 2 == 0 &&
        width <= kMaxWidth && height <= kMaxHeight)
        return {};
    return "'" + text + "' is not a size WIDTHxHEIGHT of even numbers up to " + std::to_string(kMaxWidth) + "x" +
           std::to_string(kMaxHeight);
}

std::string fpsProblem(const std::string& text)
{
    // Three digits keep atoi small; a leading zero is accepted, so "060" reads as 60.
    if (isWholeNumber(text) && text.size() <= 3) {
        const int fps = std::atoi(text.c_str());
        if (fps >= 1 && fps <= 240)
            return {};
    }
    return "'" + text + "' is not a whole number of frames per second from 1 to 240";
}

std::string qualityProblem(const std::string& text)
{
    // Any finite number from 0 up passes, fractions included; the top depends on the encoder.
    if (number(text) >= 0.0)
        return {};
    return "'" + text + "' is not a quality factor (0 for the best; 51 the most for H.264, 63 for VP9)";
}

std::string presetProblem(const std::string& text)
{
    std::string list;
    // Only an exact name matches. The names are gathered in presetNames order for the message.
    for (const std::string& name : presetNames()) {
        if (name == text)
            return {};
        list += (list.empty() ? "" : ", ") + name;
    }
    return "'" + text + "' is not a preset (" + list + ")";
}

std::string formatQuality(double value)
{
    char text[32];
    // %g drops trailing zeros, so 18.0 gives "18" and 20.5 gives "20.5".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace record
} // namespace qv
