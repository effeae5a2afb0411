// Fuzz target: the memory stream's typed reads and seeks, driven by a script taken from the input.
#include "core/Stream.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace qv;

// Each run splits the input into a script and a block, then replays the script's operations on a
// stream over the block, aborting whenever a read or seek moves the position wrongly.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The block read is the input's tail; the head is the script of operations.
    const std::size_t blockSize = input.ConsumeIntegralInRange<std::size_t>(0, input.remaining_bytes());
    // The script takes every byte before the tail of blockSize bytes; with blockSize 0 the block
    // is empty and each read must throw or return nothing.
    const std::vector<uint8_t> script = input.ConsumeBytes<uint8_t>(input.remaining_bytes() - blockSize);
    const std::vector<uint8_t> block = input.ConsumeRemainingBytes<uint8_t>();
    IStreamMem stream(block.data(), uint32_t(block.size()));
    FuzzedDataProvider ops(script.data(), script.size());
    // Sixteen bytes beyond the block's size let requested lengths exceed what remains, so short
    // reads get exercised.
    std::vector<uint8_t> out(block.size() + 16);
    while (ops.remaining_bytes() > 0) {
        // Kept to check exactly how far a successful read moved the position.
        const uint32_t before = stream.tell();
        try {
            switch (ops.ConsumeIntegralInRange<int>(0, 8)) {
            case 0: stream.readU8(); break;
            case 1: stream.readU16(ops.ConsumeBool()); break;
            case 2: stream.readU32(ops.ConsumeBool()); break;
            case 3: stream.readI16(ops.ConsumeBool()); break;
            case 4: stream.readI32(ops.ConsumeBool()); break;
            case 5: {
                const std::size_t n = ops.ConsumeIntegralInRange<std::size_t>(0, out.size());
                // A partial read may return fewer bytes than asked, but must advance the position
                // by exactly the count it returns.
                const std::size_t got = stream.readAvailable(out.data(), n);
                if (got > n || stream.tell() != before + got)
                    std::abort();
                break;
            }
            case 6: {
                const std::size_t n = ops.ConsumeIntegralInRange<std::size_t>(0, out.size());
                // Either throws StreamExc, caught below, or must have consumed all n bytes.
                stream.readExact(out.data(), n);
                if (stream.tell() != before + n)
                    std::abort();
                break;
            }
            // Offsets span the whole int32 range, negative and far past the end.
            case 7: stream.seekFromStart(ops.ConsumeIntegral<int32_t>()); break;
            case 8: stream.seekFromCurrent(ops.ConsumeIntegral<int32_t>()); break;
            }
        } catch (const StreamExc&) {
        }
        // Whatever happened, the position never leaves the block.
        if (stream.tell() > stream.size() || stream.isEof() != (stream.tell() >= stream.size()))
            std::abort();
    }
    return 0;
}
