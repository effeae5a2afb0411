// The offline recorder against its parts: (c) the real recorder writing the show to a file,
// (a) the same frames drawn on the driven clock and read back with nothing encoded, and (b) the
// same frames encoded with the recorder's settings with nothing drawn. The recorder overlaps
// drawing with conversion and encoding, so it should take less than (a) and (b) one after the
// other, and keep both cores busy while it runs.
//
// The three run in turn ROUNDS times (default 2) and each figure is its best round, the one least
// disturbed by whatever else the machine runs. (c) runs first, so that the peak resident memory
// is the recorder's. (b) encodes the pictures of (c)'s file, decoded back: it is timed once
// decoding and encoding and once decoding alone, and the difference is encode_s.
//
// Usage: bench_record WIDTH HEIGHT SECONDS [ROUNDS]
// Prints frames=, rounds=, record_fps=, record_s=, cpu_per_wall= (of the best recorder round),
// peak_rss_mb=, render_s=, encode_s=, the processor seconds of each best round (record_cpu_s=,
// render_cpu_s=, encode_cpu_s=: on a machine that others load too they tell what the parts cost
// when the wall-clock figures cannot) and, last, ratio= record_s / (render_s + encode_s).
#include "presentation/RecordShow.h"
#include "record/Encoder.h"
#include "record/Recorder.h"
#include "app/RendererGl.h"
#include "presentation/RaveRivadApp.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

namespace {

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// An encoder that takes everything and writes nothing.
class NullEncoder : public qv::record::Encoder {
public:
    void writePicture(const uint8_t*, std::ptrdiff_t) override { ++mPictures; }
    void writeSound(const int16_t*, uint32_t) override {}
    uint64_t finish() override { return 0; }
    void abandon() override {}
    uint64_t pictureCount() const override { return mPictures; }
    std::string description() const override { return "nothing"; }

private:
    uint64_t mPictures = 0;
};

// The show recorded with the recorder's settings into `path`, or drawn for nothing when `encode` is false.
qv::record::RecordResult recordShow(const quelvane::RecordOptions& options, bool encode)
{
    qv::record::RecordSettings settings;
    settings.encoder = options.encoder;
    settings.frameLimit = quelvane::recordedFrameCount(options);
    if (!encode)
        settings.encoderFactory = [](const qv::record::EncoderSettings&) { return std::make_unique<NullEncoder>(); };
    return qv::record::recordApp(std::make_unique<quelvane::RaveRivadApp>(options.encoder.width, options.encoder.height),
                                 std::make_shared<qv::app::RendererGl>(8), settings);
}

// Decodes the video of `path` picture by picture into B, G, R, x rows (top first) and hands each to `use`.
void decodePictures(const std::string& path, const std::function<void(const uint8_t*, int)>& use)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0 || avformat_find_stream_info(format, nullptr) < 0)
        throw std::runtime_error("cannot read " + path);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, format->streams[index]->codecpar);
    decoder->thread_count = 1;
    avcodec_open2(decoder, codec, nullptr);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* toBgr = nullptr;
    std::vector<uint8_t> bgr;
    auto drain = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            toBgr = sws_getCachedContext(toBgr, frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                         frame->height, AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
            bgr.resize(std::size_t(frame->width) * frame->height * 4);
            uint8_t* dst[4] = {bgr.data(), nullptr, nullptr, nullptr};
            int stride[4] = {frame->width * 4, 0, 0, 0};
            sws_scale(toBgr, frame->data, frame->linesize, 0, frame->height, dst, stride);
            use(bgr.data(), frame->width * 4);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0)
            drain();
        av_packet_unref(packet);
    }
    avcodec_send_packet(decoder, nullptr);
    drain();
    sws_freeContext(toBgr);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: bench_record WIDTH HEIGHT SECONDS [ROUNDS]\n");
        return 2;
    }
    quelvane::RecordOptions options;
    options.encoder.width = std::atoi(argv[1]);
    options.encoder.height = std::atoi(argv[2]);
    options.seconds = std::atof(argv[3]);
    const int rounds = argc == 5 ? std::max(1, std::atoi(argv[4])) : 2;
    const std::string folder = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
    const std::string base = folder + "/bench_record-" + std::to_string(getpid());
    options.encoder.path = base + ".mp4";
    qv::record::EncoderSettings encodeOnly = options.encoder;
    encodeOnly.path = base + "-encode.mp4";
    try {
        double recordS = 1e30, cpuPerWall = 0.0, renderS = 1e30, encodeS = 1e30, peakMb = 0.0;
        double recordCpu = 0.0, renderCpu = 0.0, encodeCpu = 0.0;
        uint64_t frames = 0;
        for (int round = 0; round < rounds; ++round) {
            // (c) the recorder.
            const double cpu0 = cpuSeconds(), t0 = now();
            frames = recordShow(options, true).frames;
            const double wall = now() - t0, cpu = cpuSeconds() - cpu0;
            if (wall < recordS) {
                recordS = wall;
                cpuPerWall = cpu / wall;
                recordCpu = cpu;
            }
            if (round == 0) {
                rusage usage{};
                getrusage(RUSAGE_SELF, &usage);
                peakMb = double(usage.ru_maxrss) / 1024.0;
            }

            // (a) drawing and read-back.
            const double c1 = cpuSeconds(), t1 = now();
            recordShow(options, false);
            if (now() - t1 < renderS) {
                renderS = now() - t1;
                renderCpu = cpuSeconds() - c1;
            }

            // (b) encoding the same pictures: decoding and encoding, less decoding alone.
            const double c2 = cpuSeconds(), t2 = now();
            decodePictures(options.encoder.path, [](const uint8_t*, int) {});
            const double decodeS = now() - t2, decodeCpu = cpuSeconds() - c2;
            const double c3 = cpuSeconds(), t3 = now();
            {
                auto encoder = qv::record::openEncoder(encodeOnly);
                decodePictures(options.encoder.path,
                               [&](const uint8_t* rows, int rowBytes) { encoder->writePicture(rows, rowBytes); });
                encoder->finish();
            }
            if (now() - t3 - decodeS < encodeS) {
                encodeS = now() - t3 - decodeS;
                encodeCpu = cpuSeconds() - c3 - decodeCpu;
            }
        }
        std::printf("frames=%llu\n", (unsigned long long)frames);
        std::printf("rounds=%d\n", rounds);
        std::printf("record_fps=%.1f\n", double(frames) / recordS);
        std::printf("record_s=%.3f\n", recordS);
        std::printf("cpu_per_wall=%.2f\n", cpuPerWall);
        std::printf("peak_rss_mb=%.1f\n", peakMb);
        std::printf("render_s=%.3f\n", renderS);
        std::printf("encode_s=%.3f\n", encodeS);
        std::printf("record_cpu_s=%.3f\n", recordCpu);
        std::printf("render_cpu_s=%.3f\n", renderCpu);
        std::printf("encode_cpu_s=%.3f\n", encodeCpu);
        std::printf("ratio=%.3f\n", recordS / (renderS + encodeS));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_record: %s\n", e.what());
        std::remove(options.encoder.path.c_str());
        std::remove(encodeOnly.path.c_str());
        return 1;
    }
    std::remove(options.encoder.path.c_str());
    std::remove(encodeOnly.path.c_str());
    return 0;
}
