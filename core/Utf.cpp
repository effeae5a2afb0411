// Strict UTF-8 / UTF-16 converters: overlong forms, surrogates in UTF-8 and unpaired surrogates are errors.
#include "core/Utf.h"

#include <stdexcept>

namespace qv {

namespace {
[[noreturn]] void fail8to16() { throw std::runtime_error("Error in UTF-8 to UTF-16 conversion."); }
[[noreturn]] void fail16to8() { throw std::runtime_error("Error in UTF-16 to UTF-8 conversion."); }
} // namespace

std::u16string toUtf16(const std::string& utf8)
{
    std::u16string out;
    // Each UTF-8 byte yields at most one UTF-16 unit, and a four-byte sequence yields two, so the
    // input size is an upper bound for the output.
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const std::size_t n = utf8.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        char32_t cp = 0;
        int extra = 0;
        // The lead byte gives the count of continuation bytes; a stray continuation byte (0x80 to
        // 0xBF) or a lead of 0xF8 or above fails.
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else fail8to16();
        // Counts the bytes left after the lead as a subtraction that cannot wrap, because i < n; a
        // sequence cut off at the end fails here instead of reading past it.
        if (n - i - 1 < std::size_t(extra)) fail8to16();
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = s[i + k];
            if ((cc & 0xC0) != 0x80) fail8to16();
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Smallest value each sequence length may encode: C0 80 decodes to 0 with one extra byte,
        // which is below 0x80, so this overlong form fails.
        static const char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) fail8to16();
        // Above 0xFFFF the value splits into a surrogate pair: 0x1F600 minus 0x10000 is 0xF600,
        // which gives 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
        i += std::size_t(extra) + 1;
    }
    return out;
}

std::string toUtf8(const std::u16string& utf16)
{
    std::string out;
    out.reserve(utf16.size());
    const std::size_t n = utf16.size();
    for (std::size_t i = 0; i < n; ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= n) fail16to8();
            const char32_t lo = utf16[i + 1];
            if (lo < 0xDC00 || lo > 0xDFFF) fail16to8();
            // Reverses the split: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600;
            // ++i skips the low unit just used.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            fail16to8();
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace qv
