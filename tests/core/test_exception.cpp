// Fixed-size exception messages never overrun their buffer.
#include "app/Resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace qv;

// A 10000-character type name cannot fit, so the message is cut to capacity() - 1 characters,
// leaving room for the terminator. It still starts with the fixed prefix, and a copy carries the
// same text.
TEST(ResourceLoadExc, LongTypeNameIsTruncated)
{
    const std::string longType(10000, 'T');
    ResourceLoadExc e(130, longType.c_str());
    EXPECT_EQ(std::strlen(e.what()), ResourceLoadExc::capacity() - 1);
    EXPECT_EQ(std::string(e.what()).rfind("Failed to load resource: #130 type: TTT", 0), 0u);
    ResourceLoadExc copy = e;
    EXPECT_STREQ(copy.what(), e.what());
}
