// Embedded resources by number and type name.
#include "app/Resources.h"

#include <gtest/gtest.h>

#include <string>

using namespace qv;

TEST(Resources, LoadsBytesInPlace)
{
    // Resource 7 of type "TXT" is embedded, so it has no file path and an empty path hint. Loading
    // it again returns the same data pointer.
    auto source = app::loadEmbeddedResource(7, "TXT");
    EXPECT_FALSE(source->hasFilePath());
    EXPECT_TRUE(source->pathHint().empty());
    Buffer b = source->buffer();
    ASSERT_EQ(b->dataSize(), 14u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->data()), b->dataSize()), "hello resource");
    // The same bytes each time: nothing is copied.
    EXPECT_EQ(app::loadEmbeddedResource(7, "TXT")->buffer()->data(), b->data());
}

TEST(Resources, NumbersAreTakenModulo65536)
{
    // 7 + 65536 wraps back to resource 7, which is 14 bytes, and -1 wraps to the same number as
    // 65535, which holds the 4-byte "BIN" resource.
    EXPECT_EQ(app::loadEmbeddedResource(7 + 65536, "TXT")->buffer()->dataSize(), 14u);
    EXPECT_EQ(app::loadEmbeddedResource(-1, "BIN")->buffer()->dataSize(), 4u);
}

TEST(Resources, MissingResourceNamesNumberAndType)
{
    struct Case { int32_t number; const char* type; const char* message; };
    // "txt" fails even though "TXT" exists for number 7, so type names are matched
    // case-sensitively.
    const Case cases[] = {
        {130, "MP3", "Failed to load resource: #130 type: MP3"},
        {7, "TTF", "Failed to load resource: #7 type: TTF"},
        {7, "txt", "Failed to load resource: #7 type: txt"},
    };
    for (const Case& c : cases) {
        try {
            app::loadEmbeddedResource(c.number, c.type);
            // This is reached only when the load did not throw.
            ADD_FAILURE() << c.message;
        } catch (const ResourceLoadExc& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}
