// Memory stream reads, seeks and typed reads.
#include "core/DataSource.h"
#include "core/Stream.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qv;

namespace {
// Each byte equals its position plus one, so every read value shows where it came from.
const unsigned char kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
}

TEST(IStreamMem, ReadAvailableStopsAtEnd)
{
    IStreamMem s(kBytes, sizeof kBytes);
    unsigned char out[16] = {};
    EXPECT_EQ(s.readAvailable(out, 5), 5u);
    // Only 3 bytes remain after the first 5, and they are copied to the start of out, so out[0] is
    // 0x06.
    EXPECT_EQ(s.readAvailable(out, 16), 3u);
    EXPECT_EQ(out[0], 0x06);
    EXPECT_TRUE(s.isEof());
    // At the end readAvailable returns 0 instead of throwing.
    EXPECT_EQ(s.readAvailable(out, 16), 0u);
}

TEST(IStreamMem, ReadExactBeyondEndThrowsAndKeepsPosition)
{
    IStreamMem s(kBytes, sizeof kBytes);
    unsigned char out[16] = {0xAA};
    s.seekFromStart(6);
    // readExact copies everything or nothing. Three bytes from position 6 would pass the end, so
    // it throws without moving the position or touching out.
    EXPECT_THROW(s.readExact(out, 3), StreamExc);
    EXPECT_EQ(s.tell(), 6u);
    EXPECT_EQ(out[0], 0xAA); // nothing copied
    s.readExact(out, 2);
    EXPECT_EQ(out[1], 0x08);
    EXPECT_NO_THROW(s.readExact(out, 0)); // 0 bytes at the end succeeds
}

TEST(IStreamMem, Seeks)
{
    struct Case { int32_t offset; bool throws; uint32_t position; };
    const Case cases[] = {
        {-1, false, 7},  // counts back from the end: last byte
        {8, false, 8},   // the size itself is the end of the stream
        {9, true, 0},    // past the end
        {-8, false, 0},  // the first byte
        {-9, true, 0},   // before the start
        {0, false, 0},
    };
    for (const Case& c : cases) {
        IStreamMem s(kBytes, sizeof kBytes);
        if (c.throws) {
            EXPECT_THROW(s.seekFromStart(c.offset), StreamExc) << c.offset;
            unsigned char b;
            // After a failed seek the stream yields nothing, whatever position it was left at.
            EXPECT_EQ(s.readAvailable(&b, 1), 0u) << "a failed seek must leave nothing readable";
            EXPECT_THROW(s.readExact(&b, 1), StreamExc);
        } else {
            s.seekFromStart(c.offset);
            EXPECT_EQ(s.tell(), c.position) << c.offset;
        }
    }
}

TEST(IStreamMem, SeekFromCurrent)
{
    IStreamMem s(kBytes, sizeof kBytes);
    s.seekFromCurrent(3);
    EXPECT_EQ(s.tell(), 3u);
    s.seekFromCurrent(-2);
    EXPECT_EQ(s.tell(), 1u);
    // seekFromCurrent is relative and never wraps from the end: 1 - 2 would be -1, so it throws.
    // From 0, +9 would pass the size 8.
    EXPECT_THROW(s.seekFromCurrent(-2), StreamExc);
    unsigned char b;
    EXPECT_EQ(s.readAvailable(&b, 1), 0u);
    s.seekFromStart(0);
    EXPECT_THROW(s.seekFromCurrent(9), StreamExc);
}

TEST(IStreamMem, TypedReadsInBothByteOrders)
{
    IStreamMem s(kBytes, sizeof kBytes);
    // false reads low byte first (01 02 gives 0x0201), and true reads high byte first (03 04 gives
    // 0x0304).
    EXPECT_EQ(s.readU16(false), 0x0201);
    EXPECT_EQ(s.readU16(true), 0x0304);
    EXPECT_EQ(s.readU32(false), 0x08070605u);
    s.seekFromStart(0);
    EXPECT_EQ(s.readU32(true), 0x01020304u);
    EXPECT_EQ(s.readU8(), 0x05);
    // At position 5 only 3 bytes remain, so a 4-byte read throws and the position stays 5.
    EXPECT_THROW(s.readU32(), StreamExc);
    EXPECT_EQ(s.tell(), 5u);
}

TEST(DataSourceBuffer, ViewsBytesInPlace)
{
    // The source views kBytes in place, so the data pointer is kBytes itself and the buffer does
    // not own it. The path hint is kept without making a file path.
    auto source = makeBufferDataSource(makeBuffer(kBytes, sizeof kBytes), "track.wav");
    EXPECT_FALSE(source->hasFilePath());
    EXPECT_EQ(source->pathHint(), "track.wav");
    Buffer b = source->buffer();
    EXPECT_EQ(b->data(), kBytes);
    EXPECT_EQ(b->dataSize(), sizeof kBytes);
    EXPECT_EQ(b->allocatedSize(), sizeof kBytes);
    EXPECT_FALSE(b->ownsData());
    auto stream = source->openStream();
    EXPECT_EQ(stream->size(), sizeof kBytes);
    EXPECT_EQ(stream->readU8(), 0x01);
}
