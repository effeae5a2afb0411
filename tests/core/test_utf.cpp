// UTF-8 / UTF-16 conversion, including the failures.
#include "core/Utf.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qv;

TEST(Utf, RoundTrips)
{
    const std::string texts[] = {"", "peace and quite", "Grüße", "日本", "\xF0\x9F\x8E\xB5 note"};
    // Converting each text to UTF-16 and back must give back the same bytes, including the empty
    // string.
    for (const std::string& t : texts)
        EXPECT_EQ(toUtf8(toUtf16(t)), t);
    EXPECT_EQ(toUtf16("\xF0\x9F\x8E\xB5").size(), 2u); // a surrogate pair
}

TEST(Utf, MalformedInputThrowsWithItsMessage)
{
    const std::string bad8[] = {"\xC3", "\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "ab\xE2\x82"};
    // Every entry is malformed UTF-8, and each must throw runtime_error with the message fixed for
    // that direction.
    for (const std::string& b : bad8) {
        try {
            toUtf16(b);
            ADD_FAILURE() << "no error for bad UTF-8";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Error in UTF-8 to UTF-16 conversion.");
        }
    }
    // These are a lone high surrogate, a lone low surrogate, and a high surrogate followed by an
    // ordinary letter instead of a low surrogate. Each must fail with the UTF-16 to UTF-8 message.
    const std::u16string bad16[] = {std::u16string(1, char16_t(0xD800)), std::u16string(1, char16_t(0xDC00)),
                                    std::u16string{char16_t(0xD800), u'a'}};
    for (const std::u16string& b : bad16) {
        try {
            toUtf8(b);
            ADD_FAILURE() << "no error for bad UTF-16";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Error in UTF-16 to UTF-8 conversion.");
        }
    }
}
