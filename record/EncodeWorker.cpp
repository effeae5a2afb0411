// The recorder's conversion and encoding thread and its bounded queue.
#include "record/EncodeWorker.h"

#include <utility>

namespace qv {
namespace record {

// A maxQueuedPictures of 0 is raised to 1, so that a picture can always be queued and the
// producer's wait in push can end.
EncodeWorker::EncodeWorker(std::unique_ptr<Encoder> encoder, int32_t height, std::size_t rowBytes,
                           uint32_t maxQueuedPictures)
    : mEncoder(std::move(encoder)), mHeight(height), mRowBytes(rowBytes),
      mMaxQueuedPictures(maxQueuedPictures > 0 ? maxQueuedPictures : 1)
{
    mDescription = mEncoder->description();
    // The thread starts last, once every member it reads (encoder, height, row size) is set.
    mThread = std::thread(&EncodeWorker::run, this);
}

EncodeWorker::~EncodeWorker()
{
    // Queued items are dropped and the thread joined before the encoder is touched; after finish
    // or abandon mEncoder is null, so nothing is abandoned twice.
    stopThread(true);
    if (mEncoder)
        mEncoder->abandon();
}

std::vector<uint8_t> EncodeWorker::pictureBuffer()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (!mSpareBuffers.empty()) {
            std::vector<uint8_t> buffer = std::move(mSpareBuffers.back());
            mSpareBuffers.pop_back();
            return buffer;
        }
    }
    // A reused buffer still holds an earlier picture; the caller overwrites all of it.
    return std::vector<uint8_t>(mRowBytes * std::size_t(mHeight));
}

bool EncodeWorker::pushPicture(std::vector<uint8_t> pixels)
{
    Item item;
    item.picture = true;
    item.pixels = std::move(pixels);
    return push(std::move(item));
}

bool EncodeWorker::pushSound(std::vector<int16_t> samples, uint32_t frameCount)
{
    Item item;
    item.samples = std::move(samples);
    item.frameCount = frameCount;
    return push(std::move(item));
}

bool EncodeWorker::push(Item item)
{
    std::unique_lock<std::mutex> lock(mLock);
    // Only pictures wait for room; sound is always queued unless the worker failed or is closing,
    // which also end the wait.
    if (item.picture)
        mChanged.wait(lock, [this] { return mFailed || mClosing || mQueuedPictures < mMaxQueuedPictures; });
    if (mFailed || mClosing)
        return false;
    if (item.picture)
        ++mQueuedPictures;
    mQueue.push_back(std::move(item));
    mChanged.notify_all();
    return true;
}

bool EncodeWorker::failed() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mFailed;
}

uint64_t EncodeWorker::picturesEncoded() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mPicturesEncoded;
}

void EncodeWorker::run()
{
    for (;;) {
        Item item;
        {
            std::unique_lock<std::mutex> lock(mLock);
            mChanged.wait(lock, [this] { return !mQueue.empty() || mClosing; });
            // A closing worker still drains its queue first, unless stopThread(true) already
            // cleared it.
            if (mQueue.empty())
                return; // closing, and everything queued is encoded
            item = std::move(mQueue.front());
            mQueue.pop_front();
        }
        try {
            if (item.picture) {
                const std::ptrdiff_t row = std::ptrdiff_t(mRowBytes);
                // Rows are kept bottom-up, so the top row is the last one and the stride is
                // negative: at 1080 rows of 7680 bytes it starts 1079 × 7680 bytes in.
                mEncoder->writePicture(item.pixels.data() + row * (mHeight - 1), -row);
            } else {
                mEncoder->writeSound(item.samples.data(), item.frameCount);
            }
        } catch (...) {
            std::lock_guard<std::mutex> lock(mLock);
            // The failure is kept for finish to rethrow; clearing the queue and waking waiters
            // makes every later push return false.
            mFailure = std::current_exception();
            mFailed = true;
            mQueue.clear();
            mChanged.notify_all();
            return;
        }
        std::lock_guard<std::mutex> lock(mLock);
        if (item.picture) {
            --mQueuedPictures;
            ++mPicturesEncoded;
            // The buffer goes back for pictureBuffer only once encoded, which bounds the buffers
            // to the queued limit plus the ones in use.
            mSpareBuffers.push_back(std::move(item.pixels));
        }
        mChanged.notify_all();
    }
}

void EncodeWorker::stopThread(bool dropQueued)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mClosing = true;
        if (dropQueued)
            mQueue.clear();
        mChanged.notify_all();
    }
    if (mThread.joinable())
        mThread.join();
}

uint64_t EncodeWorker::finish()
{
    stopThread(false);
    if (mFailure) {
        mEncoder->abandon();
        mEncoder.reset();
        std::rethrow_exception(mFailure);
    }
    // Moving the encoder out leaves none for the destructor or abandon; the local pointer disposes
    // of it whether finish returns or throws.
    std::unique_ptr<Encoder> encoder = std::move(mEncoder);
    return encoder->finish();
}

void EncodeWorker::abandon()
{
    stopThread(true);
    if (mEncoder) {
        mEncoder->abandon();
        mEncoder.reset();
    }
}

} // namespace record
} // namespace qv
