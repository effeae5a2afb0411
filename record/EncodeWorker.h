// The recorder's conversion and encoding thread, fed through a bounded queue.
#pragma once

#include "record/Encoder.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qv {
namespace record {

// Runs an encoder on a thread of its own: pictures and sound are queued in order and converted
// and encoded there, so that drawing goes on meanwhile. At most maxQueuedPictures pictures wait
// at a time (the producer waits for room), and picture buffers are reused, so memory stays
// bounded however long the recording. Producer calls come from one thread.
class EncodeWorker {
public:
    // Pictures are `height` rows of rowBytes, kept bottom-up (as GL reads them).
    EncodeWorker(std::unique_ptr<Encoder> encoder, int32_t height, std::size_t rowBytes, uint32_t maxQueuedPictures);
    // Abandons the file when it was not finished.
    ~EncodeWorker();
    EncodeWorker(const EncodeWorker&) = delete;
    EncodeWorker& operator=(const EncodeWorker&) = delete;

    // A buffer for the next picture: one the worker is done with, or a new one.
    std::vector<uint8_t> pictureBuffer();
    // Queues a picture, waiting while the queue holds maxQueuedPictures; false (and nothing
    // queued) once the worker has failed.
    bool pushPicture(std::vector<uint8_t> pixels);
    // Queues frameCount frames of interleaved sound; false once the worker has failed.
    bool pushSound(std::vector<int16_t> samples, uint32_t frameCount);
    // True once encoding has failed; finish() then throws why.
    bool failed() const;
    // Pictures encoded so far.
    uint64_t picturesEncoded() const;
    // Waits until everything queued is encoded, then completes the file; returns its size in
    // bytes. Rethrows the worker's failure (the file then abandoned).
    uint64_t finish();
    // Stops at once and drops the file.
    void abandon();
    // The encoder's description of its codecs and container.
    std::string description() const { return mDescription; }

private:
    struct Item {
        bool picture = false;
        std::vector<uint8_t> pixels;
        std::vector<int16_t> samples;
        uint32_t frameCount = 0;
    };

    bool push(Item item);
    void run();
    void stopThread(bool dropQueued);

    std::unique_ptr<Encoder> mEncoder;
    std::string mDescription;
    const int32_t mHeight;
    const std::size_t mRowBytes;
    const uint32_t mMaxQueuedPictures;
    mutable std::mutex mLock;
    std::condition_variable mChanged;
    std::deque<Item> mQueue;
    std::vector<std::vector<uint8_t>> mSpareBuffers;
    uint32_t mQueuedPictures = 0;
    uint64_t mPicturesEncoded = 0;
    bool mClosing = false;
    bool mFailed = false;
    std::exception_ptr mFailure;
    std::thread mThread;
};

} // namespace record
} // namespace qv
