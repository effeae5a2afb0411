// Test support: decoding a video file back through libavformat, libavcodec, libswscale and libswresample.
#include "MediaFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace rectest {

namespace {

// Turns a negative libav error code into its text; the buffer starts zeroed so it is terminated
// however much av_strerror writes.
std::string avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// 64-bit FNV-1a over the visible bytes of up to three planes, row by row, skipping each line's
// padding so the hash does not depend on linesize. Chroma planes use the format's log2 shifts
// rounded up: for yuv420p at 63x47, planes 1 and 2 are hashed as 32x24.
uint64_t hashPlanes(const AVFrame* f)
{
    uint64_t hash = 1469598103934665603ull;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(AVPixelFormat(f->format));
    // Stops at the first null plane, so a format with fewer planes hashes only those.
    for (int plane = 0; plane < 3 && f->data[plane]; ++plane) {
        const int w = plane == 0 ? f->width : AV_CEIL_RSHIFT(f->width, d->log2_chroma_w);
        const int h = plane == 0 ? f->height : AV_CEIL_RSHIFT(f->height, d->log2_chroma_h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                hash = (hash ^ f->data[plane][std::size_t(y) * f->linesize[plane] + x]) * 1099511628211ull;
    }
    return hash;
}

// Owns one codec context; the destructor frees it on every exit from decodeMedia, thrown or
// returned.
struct Decoder {
    AVCodecContext* codec = nullptr;
    ~Decoder() { avcodec_free_context(&codec); }
};

} // namespace

// Reads every packet and feeds it to the video or sound decoder; take collects each picture's time
// and hash (and RGB when asked) and converts all sound to interleaved floats. After the packets
// run out, both decoders are flushed and the resampler is drained.
DecodedMedia decodeMedia(const std::string& path, const std::set<int>& keepRgb, int soundRate)
{
    DecodedMedia media;
    AVFormatContext* format = nullptr;
    int r = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (r < 0)
        throw std::runtime_error("cannot open " + path + ": " + avError(r));
    // Closes the input on every exit path, including each throw below.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> closeFormat(format, [](AVFormatContext* f) {
        avformat_close_input(&f);
    });
    if ((r = avformat_find_stream_info(format, nullptr)) < 0)
        throw std::runtime_error("no stream info in " + path + ": " + avError(r));
    media.container = format->iformat->name;

    // Each index is negative when the file has no such stream; open skips those, so a file with
    // only pictures or only sound still decodes.
    const int videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int soundIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    Decoder video, sound;
    auto open = [&](int index, Decoder& d) {
        if (index < 0)
            return;
        const AVCodecParameters* par = format->streams[index]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        if (!codec)
            throw std::runtime_error("no decoder");
        d.codec = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(d.codec, par);
        d.codec->pkt_timebase = format->streams[index]->time_base; // so skipped padding moves the first time
        d.codec->thread_count = 1;
        if (avcodec_open2(d.codec, codec, nullptr) < 0)
            throw std::runtime_error("cannot open a decoder");
    };
    open(videoIndex, video);
    open(soundIndex, sound);
    if (videoIndex >= 0) {
        const AVStream* st = format->streams[videoIndex];
        media.videoCodec = avcodec_get_name(st->codecpar->codec_id);
        media.width = st->codecpar->width;
        media.height = st->codecpar->height;
        media.frameRateNum = st->avg_frame_rate.num;
        media.frameRateDen = st->avg_frame_rate.den;
        // Empty when the format has no name.
        media.pixelFormat = av_get_pix_fmt_name(AVPixelFormat(st->codecpar->format)) ?: "";
        media.colorPrimaries = st->codecpar->color_primaries;
        media.colorTrc = st->codecpar->color_trc;
        media.colorSpace = st->codecpar->color_space;
        media.colorRange = st->codecpar->color_range;
    }
    if (soundIndex >= 0) {
        media.soundCodec = avcodec_get_name(format->streams[soundIndex]->codecpar->codec_id);
        // Rate and channel count are read from the opened decoder context.
        media.sampleRate = sound.codec->sample_rate;
        media.channelCount = sound.codec->ch_layout.nb_channels;
        // The rate that samples will be in: soundRate when positive, otherwise the stream's own
        // rate.
        media.samplesRate = soundRate > 0 ? soundRate : media.sampleRate;
    }

    SwsContext* toRgb = nullptr;
    SwrContext* toFloat = nullptr;
    // The resampler is built from the first decoded sound frame, where layout, format and rate are
    // known; that frame's time also becomes soundStart.
    bool firstSound = true;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // Converts (and resamples) sound into media.samples; null input drains the resampler.
    auto convertSound = [&](const uint8_t** in, int count) {
        // Grows samples by swr_get_out_samples' bound plus 16 spare frames, then trims to what
        // swr_convert produced, counting a negative result as zero. One output pointer suffices
        // because AV_SAMPLE_FMT_FLT is interleaved.
        const int room = swr_get_out_samples(toFloat, count) + 16;
        const std::size_t old = media.samples.size();
        media.samples.resize(old + std::size_t(room) * media.channelCount);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(media.samples.data() + old)};
        const int got = swr_convert(toFloat, out, room, in, count);
        media.samples.resize(old + std::size_t(std::max(got, 0)) * media.channelCount);
        return got;
    };
    // Pulls every frame the decoder has ready: EAGAIN (more input needed) and EOF (flush complete)
    // end the loop; any other negative result throws.
    auto take = [&](Decoder& d, bool isVideo) {
        for (;;) {
            const int got = avcodec_receive_frame(d.codec, frame);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return;
            if (got < 0)
                throw std::runtime_error("decoding failed: " + avError(got));
            const AVStream* st = format->streams[isVideo ? videoIndex : soundIndex];
            // Timestamp in stream time base units times that base gives seconds.
            const double t = double(frame->best_effort_timestamp) * av_q2d(st->time_base);
            if (isVideo) {
                // keepRgb indices count pictures in the order the decoder returns them.
                const int index = int(media.pictureTimes.size());
                media.pictureTimes.push_back(t);
                media.pictureHashes.push_back(hashPlanes(frame));
                // The scaler context is reused across requested pictures by sws_getCachedContext.
                // BT.709-tagged frames use 709 coefficients, others the default; the source counts
                // as full range only when tagged JPEG, the output is full-range RGB, and
                // brightness 0 with contrast and saturation at 1<<16 leave the picture unchanged.
                if (keepRgb.count(index)) {
                    toRgb = sws_getCachedContext(toRgb, frame->width, frame->height, AVPixelFormat(frame->format),
                                                 frame->width, frame->height, AV_PIX_FMT_RGB24,
                                                 SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
                    const int space = frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
                    sws_setColorspaceDetails(toRgb, sws_getCoefficients(space), frame->color_range == AVCOL_RANGE_JPEG,
                                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
                    // Rows are packed at width times 3 bytes with no padding, as DecodedMedia's
                    // rgb holds them.
                    std::vector<uint8_t> rgb(std::size_t(frame->width) * frame->height * 3);
                    uint8_t* dst[4] = {rgb.data(), nullptr, nullptr, nullptr};
                    int dstStride[4] = {frame->width * 3, 0, 0, 0};
                    sws_scale(toRgb, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
                    media.rgb.push_back(std::move(rgb));
                }
            } else {
                if (firstSound) {
                    media.soundStart = t;
                    firstSound = false;
                    swr_alloc_set_opts2(&toFloat, &frame->ch_layout, AV_SAMPLE_FMT_FLT, media.samplesRate,
                                        &frame->ch_layout, AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
                    swr_init(toFloat);
                }
                // extended_data serves both planar and packed input; the cast only adds the const
                // swr_convert takes.
                convertSound(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            }
        }
    };
    // Packets of any other stream are just released.
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == videoIndex) {
            avcodec_send_packet(video.codec, packet);
            take(video, true);
        } else if (packet->stream_index == soundIndex) {
            avcodec_send_packet(sound.codec, packet);
            take(sound, false);
        }
        av_packet_unref(packet);
    }
    if (video.codec) {
        // A null packet puts the decoder into draining, and take then collects what remains until
        // EOF.
        avcodec_send_packet(video.codec, nullptr);
        take(video, true);
    }
    if (sound.codec) {
        avcodec_send_packet(sound.codec, nullptr);
        take(sound, false);
        // Drains samples still buffered in the resampler until a call yields none; skipped when no
        // sound frame ever decoded and so no resampler exists.
        if (toFloat)
            while (convertSound(nullptr, 0) > 0) {
            }
    }
    // Decoder contexts are freed later by their destructors.
    av_packet_free(&packet);
    av_frame_free(&frame);
    sws_freeContext(toRgb);
    swr_free(&toFloat);
    return media;
}

} // namespace rectest
