// The encoder on FFmpeg's libraries: libavformat for the container, libavcodec for H.264/AAC or VP9/Opus, libswscale and libswresample for conversion.
#include "record/Encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace qv {
namespace record {

namespace {

// Encoder threads, the same on every machine: x264 and libvpx give the same stream for the same
// input and thread count whatever the timing, so a fixed count makes recordings repeatable
// everywhere, while still keeping the cores busy next to the drawing.
constexpr int kVideoThreads = 4;
// Seconds between key frames (where players can seek to).
constexpr int kKeyFrameSeconds = 4;
// Pictures up to this size get x264's full lookahead.
constexpr int64_t kLookaheadFullPixels = 1920 * 1080;

// libavformat up to 59.30.100 writes Matroska's CodecDelay for Opus but then still shifts every
// stream by the start padding to keep timestamps positive, which leaves the pictures 6.5 ms
// behind the sound. Giving it the sound with its timestamps already past the padding makes the
// file later versions write: sound and pictures start together, the padding declared.
#if LIBAVFORMAT_VERSION_INT <= AV_VERSION_INT(59, 30, 100)
constexpr bool kOffsetMatroskaOpus = true;
#else
constexpr bool kOffsetMatroskaOpus = false;
#endif

enum class Family { H264Aac, Vp9Opus };

struct Container {
    const char* extension;
    const char* format; // libavformat's name
    const char* label;
    Family family;
};

const Container kContainers[] = {
    {".mp4", "mp4", "MP4", Family::H264Aac},
    {".mov", "mov", "QuickTime", Family::H264Aac},
    {".mkv", "matroska", "Matroska", Family::H264Aac},
    {".webm", "webm", "WebM", Family::Vp9Opus},
};

// The presets of both video encoders, fastest first. x264 takes the names; libvpx's VP9 encoder
// gets a deadline and speed of about the same cost on this kind of picture (its realtime mode
// reaches the same quality as its good mode at the same quality factor for a fraction of the
// time); it has fewer steps, so neighbouring names may share one.
struct Preset {
    const char* name;
    const char* vpxDeadline;
    int vpxSpeed;
};

const Preset kPresets[] = {
    {"ultrafast", "realtime", 8}, {"superfast", "realtime", 8}, {"veryfast", "realtime", 7}, {"faster", "realtime", 6},
    {"fast", "realtime", 5},      {"medium", "realtime", 5},    {"slow", "realtime", 4},     {"slower", "good", 2},
    {"veryslow", "good", 0},      {"placebo", "best", 0},
};

std::string presetList()
{
    std::string list;
    for (const Preset& p : kPresets)
        list += std::string(list.empty() ? "" : ", ") + p.name;
    return list;
}

std::string extensionOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

const Container* containerFor(const std::string& path)
{
    const std::string ext = extensionOf(path);
    for (const Container& c : kContainers)
        if (ext == c.extension)
            return &c;
    return nullptr;
}

std::string avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// FFmpeg's log goes nowhere on its own: the last error it logged on this thread is kept and
// becomes part of the one line an EncoderException carries.
thread_local std::string tLastLibraryError;

void keepLibraryErrors(void*, int level, const char* format, va_list args)
{
    if (level > AV_LOG_ERROR)
        return;
    char line[512];
    std::vsnprintf(line, sizeof(line), format, args);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (!text.empty())
        tLastLibraryError = text;
}

void installLogHandler()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(keepLibraryErrors); });
}

// The folder part of a path, with its trailing '/' ("" for the working folder).
std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string baseOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class EncoderFfmpeg : public Encoder {
public:
    explicit EncoderFfmpeg(const EncoderSettings& settings);
    ~EncoderFfmpeg() override;

    void writePicture(const uint8_t* topRow, std::ptrdiff_t rowBytes) override;
    void writeSound(const int16_t* samples, uint32_t frameCount) override;
    uint64_t finish() override;
    void abandon() override;
    uint64_t pictureCount() const override { return mPictureCount; }
    std::string description() const override { return mDescription; }

private:
    [[noreturn]] void fail(const std::string& what, int code = 0);
    void createTemporaryFile();
    void openVideo(const Container& container);
    void openSound(const Container& container);
    // A context for the named encoder of libavcodec.
    AVCodecContext* newCodec(const char* name);
    AVStream* addStream(AVCodecContext* codec);
    // Sends a frame (null: the end) to an encoder and writes every packet it gives back.
    void encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame);
    // Converts sound into the FIFO (null: what the resampler still holds); returns the frames added.
    int convertSound(const int16_t* samples, int frameCount);
    // Encodes whole sound frames from the FIFO; with `last`, also the short rest.
    void encodeQueuedSound(bool last);
    void release();

    EncoderSettings mSettings;
    std::string mDescription;
    std::string mTempPath;
    bool mTempExists = false;
    bool mDone = false;
    AVFormatContext* mFormat = nullptr;
    AVCodecContext* mVideo = nullptr;
    AVCodecContext* mSound = nullptr;
    AVStream* mVideoStream = nullptr;
    AVStream* mSoundStream = nullptr;
    SwsContext* mScale = nullptr;
    SwrContext* mResample = nullptr;
    AVAudioFifo* mFifo = nullptr;
    AVFrame* mPicture = nullptr;
    AVFrame* mSoundFrame = nullptr;
    AVPacket* mPacket = nullptr;
    std::vector<uint8_t*> mConverted; // planes of converted sound
    int mConvertedCapacity = 0;
    uint64_t mPictureCount = 0;
    int64_t mSoundPts = 0;
    int64_t mSoundOffset = 0; // added to the sound's packet timestamps (see kOffsetMatroskaOpus)
};

EncoderFfmpeg::EncoderFfmpeg(const EncoderSettings& settings) : mSettings(settings)
{
    installLogHandler();
    const Container* container = containerFor(settings.path);
    if (!container) {
        const std::string ext = extensionOf(settings.path);
        fail(ext.empty() ? "the name has no extension to choose a container by (.mp4, .mkv, .mov or .webm)"
                         : "'" + ext + "' is not a container the recorder writes (.mp4, .mkv, .mov or .webm)");
    }
    if (settings.width <= 0 || settings.height <= 0 || settings.width % 2 || settings.height % 2)
        fail("the picture size " + std::to_string(settings.width) + "x" + std::to_string(settings.height) +
             " must be positive even numbers");
    if (settings.frameRate <= 0)
        fail("the frame rate must be a positive number of frames per second");
    if (settings.sampleRate == 0 || settings.channelCount == 0 || settings.channelCount > 8)
        fail("the sound must have 1 to 8 channels and a rate");
    const bool h264 = container->family == Family::H264Aac;
    mDescription = std::string(h264 ? "H.264/AAC" : "VP9/Opus") + " in " + container->label;

    try {
        const int r = avformat_alloc_output_context2(&mFormat, nullptr, container->format, nullptr);
        if (r < 0 || !mFormat)
            fail("libavformat has no " + std::string(container->label) + " muxer", r);
        openVideo(*container);
        openSound(*container);
        mPacket = av_packet_alloc();
        if (!mPacket)
            fail("out of memory");

        createTemporaryFile();
        av_freep(&mFormat->url);
        mFormat->url = av_strdup(mTempPath.c_str()); // the muxer reopens it to move the index first
        if (!mFormat->url)
            fail("out of memory");
        int r2 = avio_open(&mFormat->pb, mTempPath.c_str(), AVIO_FLAG_WRITE);
        if (r2 < 0)
            fail("cannot write", r2);
        AVDictionary* options = nullptr;
        if (container->family == Family::H264Aac && std::strcmp(container->format, "matroska") != 0)
            av_dict_set(&options, "movflags", "+faststart", 0); // the index first: playable while it downloads
        r2 = avformat_write_header(mFormat, &options);
        av_dict_free(&options);
        if (r2 < 0)
            fail("cannot write the file's header", r2);
    } catch (...) {
        release();
        throw;
    }
}

EncoderFfmpeg::~EncoderFfmpeg()
{
    if (!mDone)
        release();
}

void EncoderFfmpeg::fail(const std::string& what, int code)
{
    std::string message = "cannot record to '" + mSettings.path + "': " + what;
    if (code < 0)
        message += " (" + avError(code) + ")";
    if (!tLastLibraryError.empty()) {
        message += ": " + tLastLibraryError;
        tLastLibraryError.clear();
    }
    throw EncoderException(message);
}

void EncoderFfmpeg::createTemporaryFile()
{
    // A hidden name beside the final one, so the rename at the end stays in one file system.
    const std::string folder = folderOf(mSettings.path);
    const std::string base = baseOf(mSettings.path);
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = folder + "." + base + "." + std::to_string(getpid()) + "-" +
                                 std::to_string(counter++) + ".part";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            mTempPath = name;
            mTempExists = true;
            return;
        }
        if (errno != EEXIST)
            fail(std::strerror(errno));
    }
    fail("no temporary name is free in its folder");
}

void EncoderFfmpeg::openVideo(const Container& container)
{
    const bool h264 = container.family == Family::H264Aac;
    mVideo = newCodec(h264 ? "libx264" : "libvpx-vp9");
    mVideo->width = mSettings.width;
    mVideo->height = mSettings.height;
    mVideo->pix_fmt = AV_PIX_FMT_YUV420P;
    mVideo->time_base = AVRational{1, mSettings.frameRate};
    mVideo->framerate = AVRational{mSettings.frameRate, 1};
    mVideo->gop_size = kKeyFrameSeconds * mSettings.frameRate;
    mVideo->color_primaries = AVCOL_PRI_BT709;
    mVideo->color_trc = AVCOL_TRC_BT709;
    mVideo->colorspace = AVCOL_SPC_BT709;
    mVideo->color_range = AVCOL_RANGE_MPEG;
    mVideo->thread_count = kVideoThreads;
    if (mFormat->oformat->flags & AVFMT_GLOBALHEADER)
        mVideo->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;

    const double quality = mSettings.quality >= 0.0 ? mSettings.quality : defaultQuality(mSettings.path);
    const std::string presetName = mSettings.preset.empty() ? defaultPreset() : mSettings.preset;
    const Preset* preset = nullptr;
    for (const Preset& p : kPresets)
        if (presetName == p.name)
            preset = &p;
    if (!preset)
        fail("unknown preset '" + presetName + "' (" + presetList() + ")");
    const double maxQuality = highestQuality(mSettings.path);
    if (!(quality <= maxQuality))
        fail("the quality factor must be 0 to " + std::to_string(int(maxQuality)) + " for " + (h264 ? "H.264" : "VP9"));

    if (h264) {
        av_opt_set(mVideo->priv_data, "preset", preset->name, 0);
        av_opt_set_double(mVideo->priv_data, "crf", quality, 0);
        // x264 holds about as many pictures as it looks ahead (40 with medium): above 1080p it
        // looks ahead fewer, down to 10, so that 4K and 8K recordings stay within a few GB.
        const int64_t pixels = int64_t(mSettings.width) * mSettings.height;
        if (pixels > kLookaheadFullPixels)
            av_opt_set_int(mVideo->priv_data, "rc-lookahead",
                           std::max<int64_t>(10, 40 * kLookaheadFullPixels / pixels), 0);
    } else {
        mVideo->bit_rate = 0; // with crf: constant quality
        av_opt_set_int(mVideo->priv_data, "crf", int64_t(std::lround(quality)), 0);
        av_opt_set(mVideo->priv_data, "deadline", preset->vpxDeadline, 0);
        av_opt_set_int(mVideo->priv_data, "cpu-used", preset->vpxSpeed, 0);
        av_opt_set_int(mVideo->priv_data, "row-mt", 1, 0);
        av_opt_set_int(mVideo->priv_data, "tile-columns", 2, 0);
    }
    const int r = avcodec_open2(mVideo, nullptr, nullptr);
    if (r < 0)
        fail(std::string("the ") + (h264 ? "H.264" : "VP9") + " encoder refuses " + std::to_string(mSettings.width) +
                 "x" + std::to_string(mSettings.height) + " at " + std::to_string(mSettings.frameRate) + " fps",
             r);
    mVideoStream = addStream(mVideo);
    mVideoStream->avg_frame_rate = AVRational{mSettings.frameRate, 1};

    mPicture = av_frame_alloc();
    if (!mPicture)
        fail("out of memory");
    mPicture->format = AV_PIX_FMT_YUV420P;
    mPicture->width = mSettings.width;
    mPicture->height = mSettings.height;
    mPicture->color_primaries = mVideo->color_primaries;
    mPicture->color_trc = mVideo->color_trc;
    mPicture->colorspace = mVideo->colorspace;
    mPicture->color_range = mVideo->color_range;
    if (av_frame_get_buffer(mPicture, 0) < 0)
        fail("out of memory");

    mScale = sws_getContext(mSettings.width, mSettings.height, AV_PIX_FMT_BGR0, mSettings.width, mSettings.height,
                            AV_PIX_FMT_YUV420P, SWS_BILINEAR | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!mScale)
        fail("libswscale cannot convert the picture");
    // Full-range RGB in, BT.709 limited-range YUV out, as tagged.
    sws_setColorspaceDetails(mScale, sws_getCoefficients(SWS_CS_ITU709), 1, sws_getCoefficients(SWS_CS_ITU709), 0, 0,
                             1 << 16, 1 << 16);
}

void EncoderFfmpeg::openSound(const Container& container)
{
    const bool aac = container.family == Family::H264Aac;
    mSound = newCodec(aac ? "aac" : "libopus");
    // AAC at the sound's own rate; Opus runs at 48 kHz.
    mSound->sample_rate = aac ? int(mSettings.sampleRate) : 48000;
    mSound->sample_fmt = aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_FLT;
    av_channel_layout_default(&mSound->ch_layout, mSettings.channelCount);
    mSound->bit_rate = aac ? 192000 : 160000;
    mSound->time_base = AVRational{1, mSound->sample_rate};
    if (mFormat->oformat->flags & AVFMT_GLOBALHEADER)
        mSound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(mSound, nullptr, nullptr);
    if (r < 0)
        fail(std::string("the ") + (aac ? "AAC" : "Opus") + " encoder refuses " + std::to_string(mSettings.sampleRate) +
                 " Hz with " + std::to_string(mSettings.channelCount) + " channels",
             r);
    mSoundStream = addStream(mSound);
    if (kOffsetMatroskaOpus && !aac && mSound->initial_padding > 0)
        mSoundOffset = mSound->initial_padding;

    AVChannelLayout inLayout;
    av_channel_layout_default(&inLayout, mSettings.channelCount);
    r = swr_alloc_set_opts2(&mResample, &mSound->ch_layout, mSound->sample_fmt, mSound->sample_rate, &inLayout,
                            AV_SAMPLE_FMT_S16, int(mSettings.sampleRate), 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    if (r < 0 || swr_init(mResample) < 0)
        fail("libswresample cannot convert the sound", r);
    mFifo = av_audio_fifo_alloc(mSound->sample_fmt, mSound->ch_layout.nb_channels, std::max(mSound->frame_size, 1024));
    mSoundFrame = av_frame_alloc();
    if (!mFifo || !mSoundFrame)
        fail("out of memory");
}

AVCodecContext* EncoderFfmpeg::newCodec(const char* name)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (!codec)
        fail(std::string("libavcodec has no ") + name + " encoder");
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context)
        fail("out of memory");
    return context;
}

AVStream* EncoderFfmpeg::addStream(AVCodecContext* codec)
{
    AVStream* stream = avformat_new_stream(mFormat, nullptr);
    if (!stream)
        fail("out of memory");
    stream->time_base = codec->time_base;
    // Also carries the encoder's start padding, which the muxer declares (an edit list, a codec delay).
    const int r = avcodec_parameters_from_context(stream->codecpar, codec);
    if (r < 0)
        fail("cannot describe a stream", r);
    return stream;
}

void EncoderFfmpeg::writePicture(const uint8_t* topRow, std::ptrdiff_t rowBytes)
{
    if (av_frame_make_writable(mPicture) < 0)
        fail("out of memory");
    const uint8_t* const source[4] = {topRow, nullptr, nullptr, nullptr};
    const int sourceStride[4] = {int(rowBytes), 0, 0, 0};
    sws_scale(mScale, source, sourceStride, 0, mSettings.height, mPicture->data, mPicture->linesize);
    mPicture->pts = int64_t(mPictureCount);
    encode(mVideo, mVideoStream, mPicture);
    ++mPictureCount;
}

void EncoderFfmpeg::writeSound(const int16_t* samples, uint32_t frameCount)
{
    if (frameCount == 0)
        return;
    convertSound(samples, int(frameCount));
    encodeQueuedSound(false);
}

int EncoderFfmpeg::convertSound(const int16_t* samples, int frameCount)
{
    const int capacity = std::max(swr_get_out_samples(mResample, frameCount), 4096);
    if (capacity > mConvertedCapacity) {
        if (!mConverted.empty())
            av_freep(&mConverted[0]);
        mConverted.assign(std::size_t(mSound->ch_layout.nb_channels), nullptr);
        if (av_samples_alloc(mConverted.data(), nullptr, mSound->ch_layout.nb_channels, capacity, mSound->sample_fmt, 0) < 0)
            fail("out of memory");
        mConvertedCapacity = capacity;
    }
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
    const int converted = swr_convert(mResample, mConverted.data(), mConvertedCapacity, samples ? in : nullptr,
                                      samples ? frameCount : 0);
    if (converted < 0)
        fail("cannot convert the sound", converted);
    if (converted > 0 && av_audio_fifo_write(mFifo, reinterpret_cast<void**>(mConverted.data()), converted) < converted)
        fail("out of memory");
    return converted;
}

void EncoderFfmpeg::encodeQueuedSound(bool last)
{
    const int frameSize = mSound->frame_size > 0 ? mSound->frame_size : 1024;
    while (av_audio_fifo_size(mFifo) >= frameSize || (last && av_audio_fifo_size(mFifo) > 0)) {
        const int n = std::min(frameSize, av_audio_fifo_size(mFifo));
        av_frame_unref(mSoundFrame);
        mSoundFrame->nb_samples = n;
        mSoundFrame->format = mSound->sample_fmt;
        mSoundFrame->sample_rate = mSound->sample_rate;
        if (av_channel_layout_copy(&mSoundFrame->ch_layout, &mSound->ch_layout) < 0 ||
            av_frame_get_buffer(mSoundFrame, 0) < 0)
            fail("out of memory");
        if (av_audio_fifo_read(mFifo, reinterpret_cast<void**>(mSoundFrame->data), n) < n)
            fail("cannot take sound from its queue");
        mSoundFrame->pts = mSoundPts;
        mSoundPts += n;
        encode(mSound, mSoundStream, mSoundFrame);
    }
}

void EncoderFfmpeg::encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame)
{
    int r = avcodec_send_frame(codec, frame);
    if (r < 0)
        fail("the encoder failed", r);
    for (;;) {
        r = avcodec_receive_packet(codec, mPacket);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return;
        if (r < 0)
            fail("the encoder failed", r);
        if (codec == mSound && mSoundOffset != 0) {
            mPacket->pts += mSoundOffset;
            mPacket->dts += mSoundOffset;
        }
        av_packet_rescale_ts(mPacket, codec->time_base, stream->time_base);
        mPacket->stream_index = stream->index;
        r = av_interleaved_write_frame(mFormat, mPacket);
        if (r < 0)
            fail("cannot write", r);
        if (mFormat->pb->error < 0)
            fail("cannot write", mFormat->pb->error);
    }
}

uint64_t EncoderFfmpeg::finish()
{
    if (mDone)
        throw EncoderException("cannot record to '" + mSettings.path + "': the file was already finished");
    try {
        // The resampler's last samples, then the short last sound frame, then the encoders' delay.
        while (convertSound(nullptr, 0) > 0) {
        }
        encodeQueuedSound(true);
        encode(mSound, mSoundStream, nullptr);
        encode(mVideo, mVideoStream, nullptr);
        int r = av_write_trailer(mFormat);
        if (r < 0)
            fail("cannot complete the file", r);
        if (mFormat->pb->error < 0)
            fail("cannot write", mFormat->pb->error);
        r = avio_closep(&mFormat->pb);
        if (r < 0)
            fail("cannot write", r);
        if (std::rename(mTempPath.c_str(), mSettings.path.c_str()) != 0)
            fail(std::strerror(errno));
        mTempExists = false;
    } catch (...) {
        release();
        throw;
    }
    release();
    struct stat info {};
    return ::stat(mSettings.path.c_str(), &info) == 0 ? uint64_t(info.st_size) : 0;
}

void EncoderFfmpeg::abandon()
{
    release();
}

void EncoderFfmpeg::release()
{
    mDone = true;
    if (mFormat && mFormat->pb)
        avio_closep(&mFormat->pb);
    if (mTempExists) {
        ::unlink(mTempPath.c_str());
        mTempExists = false;
    }
    avformat_free_context(mFormat);
    mFormat = nullptr;
    avcodec_free_context(&mVideo);
    avcodec_free_context(&mSound);
    sws_freeContext(mScale);
    mScale = nullptr;
    swr_free(&mResample);
    if (mFifo)
        av_audio_fifo_free(mFifo);
    mFifo = nullptr;
    av_frame_free(&mPicture);
    av_frame_free(&mSoundFrame);
    av_packet_free(&mPacket);
    if (!mConverted.empty())
        av_freep(&mConverted[0]);
    mConverted.clear();
    mConvertedCapacity = 0;
}

} // namespace

std::unique_ptr<Encoder> openEncoder(const EncoderSettings& settings)
{
    return std::make_unique<EncoderFfmpeg>(settings);
}

std::vector<std::string> presetNames()
{
    std::vector<std::string> names;
    for (const Preset& p : kPresets)
        names.emplace_back(p.name);
    return names;
}

double highestQuality(const std::string& path)
{
    const Container* container = containerFor(path);
    return container && container->family == Family::Vp9Opus ? 63.0 : 51.0;
}

// Thin bright lines on black ring and lose their edges first. Against a lossless recording of
// the show (1280 x 720, 8 s), H.264 at 18 with medium and VP9 at 30 both keep the luma within
// about 50 dB PSNR, where x264's usual 23 gives 43 dB with visible ringing along the lines.
double defaultQuality(const std::string& path)
{
    const Container* container = containerFor(path);
    return container && container->family == Family::Vp9Opus ? 30.0 : 18.0;
}

std::string defaultPreset()
{
    return "medium";
}

} // namespace record
} // namespace qv
