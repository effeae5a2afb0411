// Decoding: the registry's routing, MPEG negotiation and decoding against libmpg123 itself,
// and the WAVE parser on good and malformed data.
#include "AudioTestSupport.h"

#include "audio/IoRegistrar.h"
#include "audio/OutputImplSdl.h"
#include "audio/SourceFileMpg123.h"
#include "audio/SourceFileWav.h"
#include "audio/WaveFormat.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qv;
using namespace qv::audio;
using namespace qvtest;

namespace {

// Fixture files are read from this directory at run time, so each test that uses one needs it
// present there.
const std::string kFixtures = QV_AUDIO_FIXTURES;

std::vector<uint8_t> stereoMp3() { return readFile(kFixtures + "/tone-44k-stereo.mp3"); }

TargetRef target(SampleType type, uint16_t channels, uint32_t rate, int blockAlignOverride = -1)
{
    WaveFormat f = makeWaveFormat(type, channels, rate);
    if (blockAlignOverride >= 0)
        f.blockAlign = uint16_t(blockAlignOverride);
    return std::make_shared<TargetOutputImplSdl>(f);
}

// Marker sources for the registry's routing rules.
template <int N>
class MarkedSource : public Source {
public:
    // Makes no loader. These sources exist only to be told apart by their type N after the
    // registry picks a creator.
    LoaderRef makeLoader(const TargetRef&) override { return nullptr; }
    static SourceRef create(const DataSourceRef&) { return std::make_shared<MarkedSource<N>>(); }
};
// Checks the dynamic type, so a null SourceRef also gives false.
template <int N>
bool is(const SourceRef& s) { return dynamic_cast<MarkedSource<N>*>(s.get()) != nullptr; }

} // namespace

// The extension is the text after the last dot, and only a backslash ends a directory name. So
// "C:\\dir.v2\\file" gives "", while "dir.v2/file" gives "v2/file". The case is kept, as "MP3"
// shows, and a trailing dot gives "".
TEST(PathExtension, OnlyTheBackslashSeparates)
{
    struct Case {
        const char* path;
        const char* extension;
    } cases[] = {
        {"", ""},
        {"music", ""},
        {"music.mp3", "mp3"},
        {"C:\\media\\Song.MP3", "MP3"},
        {"C:\\dir.v2\\file", ""},
        {"dir.v2/file", "v2/file"},
        {"archive.tar.gz", "gz"},
        {"trailing.", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pathExtension(c.path), c.extension) << c.path;
}

TEST(IoRegistrar, PrioritiesRegistrationOrderAndFallbacks)
{
    // A registry of its own, so nothing here reaches the process-wide instance.
    IoRegistrar r;
    const auto data = makeBufferDataSource(nullptr);
    EXPECT_EQ(r.createSource(data, "mp3"), nullptr) << "empty tables serve nothing";

    // "OGG" and "ogg" name the same extension: the lookups of "ogg" and "OgG" both reach the first
    // creator.
    r.addExtensionCreator("OGG", &MarkedSource<1>::create, 5);
    r.addExtensionCreator("ogg", &MarkedSource<2>::create, 5);  // equal priority: after the first
    r.addExtensionCreator("ogg", &MarkedSource<1>::create, 1);  // already listed: ignored
    EXPECT_TRUE(is<1>(r.createSource(data, "ogg")));
    EXPECT_TRUE(is<1>(r.createSource(data, "OgG")));
    // A lower number ranks first: 4 beats the two creators at 5.
    r.addExtensionCreator("ogg", &MarkedSource<3>::create, 4);  // better priority wins
    EXPECT_TRUE(is<3>(r.createSource(data, "ogg")));

    EXPECT_EQ(r.createSource(data, "flac"), nullptr) << "no fallback yet";
    // A fallback serves any extension without a creator, and the empty one as well.
    r.addFallbackCreator(&MarkedSource<4>::create, 7);
    r.addFallbackCreator(&MarkedSource<5>::create, 7);  // taken priority keeps the first
    EXPECT_TRUE(is<4>(r.createSource(data, "flac")));
    EXPECT_TRUE(is<4>(r.createSource(data, "")));
    // Priority 6 ranks ahead of the 7 that turned MarkedSource<5> away a moment ago.
    r.addFallbackCreator(&MarkedSource<5>::create, 6);
    EXPECT_TRUE(is<5>(r.createSource(data, "")));
}

TEST(OpenAudioSource, RoutesByHintAndFallsBackToMpeg)
{
    const auto mp3 = stereoMp3();
    const auto wav = WavImage().fmt(1, 1, 8000, 2, 16).data16({1, 2, 3}).bytes();
    auto isMpeg = [](const SourceRef& s) { return dynamic_cast<SourceFileMpg123*>(s.get()) != nullptr; };
    // With no hint at all, routing goes to the fallback, and MPEG is the best fallback.
    EXPECT_TRUE(isMpeg(openAudioSource(sourceOver(mp3))));
    EXPECT_TRUE(isMpeg(openAudioSource(sourceOver(mp3, "SONG.MP3"))));
    // Only the backslash separates, so this path has no extension, and the fallback applies
    // despite ".wav" in a directory name.
    EXPECT_TRUE(isMpeg(openAudioSource(sourceOver(mp3, "C:\\dir.wav\\song"))));
    // No creator is registered for "ogg" here, so the MPEG fallback decodes it.
    EXPECT_TRUE(isMpeg(openAudioSource(sourceOver(mp3, "song.ogg"))));
    // The extension passed to openAudioSource overrides the data source's own name: "song.wav" is
    // opened as MPEG.
    EXPECT_TRUE(isMpeg(openAudioSource(sourceOver(mp3, "song.wav"), "mp3")));
    EXPECT_NE(dynamic_cast<SourceFileWav*>(openAudioSource(sourceOver(wav, "take.wav")).get()), nullptr);
    EXPECT_NE(dynamic_cast<SourceFileWav*>(openAudioSource(sourceOver(wav), "WAV").get()), nullptr);
    // Fallback goes to MPEG first, which refuses WAVE bytes.
    EXPECT_THROW(openAudioSource(sourceOver(wav)), SourceFileMpg123ExceptionUnsupportedData);
}

TEST(IoRegistrar, BuiltInPriorities)
{
    // Creators added later to the process-wide registry show where the built-in ones stand:
    // MPEG at 2 for its extensions and as the best fallback, WAVE at 1 for "wav".
    IoRegistrar& r = IoRegistrar::instance();
    const auto mp3 = stereoMp3();
    const auto wav = WavImage().fmt(1, 1, 8000, 2, 16).data16({1, 2, 3}).bytes();
    auto isMpeg = [](const SourceRef& s) { return dynamic_cast<SourceFileMpg123*>(s.get()) != nullptr; };
    for (const char* ext : {"mp3", "mp2", "mp1"}) {
        SCOPED_TRACE(ext);
        // Priority 3 ranks behind the built-in 2, so the MPEG source still serves mp3, mp2 and
        // mp1.
        r.addExtensionCreator(ext, &MarkedSource<6>::create, 3);
        EXPECT_TRUE(isMpeg(r.createSource(sourceOver(mp3), ext)));
    }
    for (const char* ext : {"mp2", "MP1"}) {
        SCOPED_TRACE(ext);
        r.addExtensionCreator(ext, &MarkedSource<7>::create, 2); // equal: the built-in came first
        EXPECT_TRUE(isMpeg(r.createSource(sourceOver(mp3), ext)));
        // Priority 1 beats the built-in 2. "mp3" is never given such a creator, so later MPEG
        // routing by "mp3" is unaffected.
        r.addExtensionCreator(ext, &MarkedSource<8>::create, 1);
        EXPECT_TRUE(is<8>(r.createSource(sourceOver(mp3), ext)));
    }
    // WAVE holds "wav" at 1, so a creator at 2 loses.
    r.addExtensionCreator("wav", &MarkedSource<6>::create, 2);
    EXPECT_NE(dynamic_cast<SourceFileWav*>(r.createSource(sourceOver(wav), "wav").get()), nullptr);
    r.addFallbackCreator(&MarkedSource<6>::create, 2); // taken: the MPEG creator keeps it
    // A fallback at 4 ranks behind MPEG's 2, so unknown and empty extensions still reach MPEG.
    r.addFallbackCreator(&MarkedSource<7>::create, 4);
    EXPECT_TRUE(isMpeg(r.createSource(sourceOver(mp3), "")));
    EXPECT_TRUE(isMpeg(r.createSource(sourceOver(mp3), "ogg")));
}

TEST(SourceFileMpg123, RejectsBytesThatAreNotMpegAudio)
{
    // Each input must throw SourceFileMpg123ExceptionUnsupportedData: zeros, repeated text, noise,
    // a valid WAVE image and an empty buffer.
    std::vector<uint8_t> zeros(8192, 0);
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "This is plain text, not audio. ";
    std::vector<uint8_t> textBytes(text.begin(), text.end());
    std::vector<uint8_t> noise(16384);
    // A linear congruential generator seeded with 12345. Only the top byte is kept, since the low
    // bits of such a generator cycle quickly.
    uint32_t x = 12345;
    for (auto& b : noise) {
        x = x * 1664525u + 1013904223u;
        b = uint8_t(x >> 24);
    }
    std::vector<int16_t> pcm(4000);
    for (std::size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(8000 * std::sin(double(i) * 0.05));
    const auto wav = WavImage().fmt(1, 2, 44100, 4, 16).data16(pcm).bytes();
    const std::vector<uint8_t> empty;
    for (const std::vector<uint8_t>* bytes : std::initializer_list<const std::vector<uint8_t>*>{&zeros, &textBytes, &noise, &wav, &empty})
        EXPECT_THROW(SourceFileMpg123(sourceOver(*bytes)), SourceFileMpg123ExceptionUnsupportedData);
}

TEST(SourceFileMpg123, FormatStaysUnknownAndTargetsMustMatchExactly)
{
    const auto mp3 = stereoMp3();
    auto source = std::make_shared<SourceFileMpg123>(sourceOver(mp3));
    // Before a loader is made, the source reports no sample type and a rate of 0.
    EXPECT_EQ(source->sampleType(), SampleType::Unknown);
    EXPECT_EQ(source->sampleRate(), 0u);

    auto loader = std::dynamic_pointer_cast<LoaderSourceFileMpg123>(source->makeLoader(target(SampleType::Int16, 2, 44100)));
    ASSERT_TRUE(loader);
    // An exact int16 stereo 44100 target gives PCM with a 4-byte block: 2 channels × 2 bytes.
    EXPECT_EQ(loader->chosenFormat().formatTag, kWaveFormatPcm);
    EXPECT_EQ(loader->chosenFormat().channelCount, 2);
    EXPECT_EQ(loader->chosenFormat().bitsPerSample, 16);
    EXPECT_EQ(loader->chosenFormat().samplesPerSecond, 44100u);
    EXPECT_EQ(loader->chosenFormat().blockAlign, 4);
    // One chunk holds 1152 frames of 4 bytes, so 4608 bytes.
    EXPECT_EQ(loader->maxChunkBytes(), 1152u * 4u);

    // Other offered formats load; anything differing in one field from every offer fails.
    EXPECT_NO_THROW(source->makeLoader(target(SampleType::Float32, 2, 44100)));
    EXPECT_NO_THROW(source->makeLoader(target(SampleType::Int16, 1, 44100)));
    EXPECT_NO_THROW(source->makeLoader(target(SampleType::Int32, 2, 44100)));
    // Each refused target differs from every offered format in exactly one field: the rate 48000,
    // the block alignment 6, the 6 channels, or an unknown sample type.
    EXPECT_THROW(source->makeLoader(target(SampleType::Int16, 2, 48000)), IoExceptionFailedLoad);
    EXPECT_THROW(source->makeLoader(target(SampleType::Int16, 2, 44100, 6)), IoExceptionFailedLoad);
    EXPECT_THROW(source->makeLoader(target(SampleType::Int16, 6, 44100)), IoExceptionFailedLoad);
    EXPECT_THROW(source->makeLoader(target(SampleType::Unknown, 2, 44100)), IoExceptionFailedLoad);
}

TEST(SourceFileMpg123, DecodesFrameByFrameLikeLibmpg123ItselfAndSeeks)
{
    const auto mp3 = stereoMp3();
    // The reference keeps the encoder delay because gapless mode is switched off. So totalFrames
    // and the samples must include those leading frames too.
    const ReferenceDecode ref = referenceDecode(mp3.data(), mp3.size());
    ASSERT_EQ(ref.rate, 44100);
    ASSERT_EQ(ref.channelCount, 2);
    ASSERT_GT(ref.chunkFrames.size(), 30u);

    auto source = std::make_shared<SourceFileMpg123>(sourceOver(mp3));
    auto loader = std::dynamic_pointer_cast<LoaderSourceFileMpg123>(source->makeLoader(target(SampleType::Int16, 2, 44100)));
    EXPECT_EQ(loader->totalFrames(), ref.frameCount());

    std::vector<int16_t> chunk(loader->maxChunkBytes() / 2);
    std::vector<int16_t> decoded;
    std::size_t chunks = 0;
    for (;;) {
        BufferT block;
        block.channelCount = 2;
        block.byteSize = loader->maxChunkBytes();
        block.frameCount = 1152;
        block.data = chunk.data();
        BufferSet set{1, &block};
        const uint32_t frames = loader->fillBuffers(set);
        EXPECT_EQ(frames, block.frameCount);
        if (frames == 0) {
            EXPECT_EQ(block.frameCount, 0u);
            break;
        }
        ASSERT_LT(chunks, ref.chunkFrames.size());
        // Each call must yield exactly one MPEG frame, matching the chunk sizes libmpg123 itself
        // reported, in order.
        EXPECT_EQ(frames, ref.chunkFrames[chunks]) << "one MPEG frame per call, chunk " << chunks;
        EXPECT_LE(block.byteSize, loader->maxChunkBytes());
        decoded.insert(decoded.end(), chunk.begin(), chunk.begin() + frames * 2);
        ++chunks;
        // framePosition counts interleaved stereo frames, so it is the number of samples so far
        // divided by 2.
        EXPECT_EQ(loader->framePosition(), decoded.size() / 2);
    }
    EXPECT_EQ(decoded, ref.samples);

    // The end stays the end until a seek.
    BufferT block;
    // The capacity is reset on each call, because the call that hit the end set frameCount to 0.
    block.byteSize = loader->maxChunkBytes();
    block.frameCount = 1152;
    block.data = chunk.data();
    BufferSet set{1, &block};
    EXPECT_EQ(loader->fillBuffers(set), 0u);
    EXPECT_EQ(loader->fillBuffers(set), 0u);

    // Sample-exact seek: decoding resumes at the frame asked for.
    for (uint64_t frame : {uint64_t(0), uint64_t(22050), uint64_t(1000), uint64_t(1152 * 7)}) {
        loader->seekToFrame(frame);
        EXPECT_EQ(loader->framePosition(), frame);
        block.byteSize = loader->maxChunkBytes();
        block.frameCount = 1152;
        const uint32_t frames = loader->fillBuffers(set);
        ASSERT_GT(frames, 0u);
        EXPECT_EQ(loader->framePosition(), frame + frames);
        int maxDiff = 0;
        for (uint32_t i = 0; i < frames * 2; ++i)
            maxDiff = std::max(maxDiff, std::abs(int(chunk[i]) - int(ref.samples[frame * 2 + i])));
        EXPECT_LE(maxDiff, 1) << "seek to " << frame;
    }
    // A seek ten frames past the last one must leave the loader at its end, not fail.
    loader->seekToFrame(ref.frameCount() + 10);
    block.byteSize = loader->maxChunkBytes();
    EXPECT_EQ(loader->fillBuffers(set), 0u) << "a seek past the end is the end";
}

TEST(SourceFileMpg123, MonoStreamsDecodeToMonoOrStereo)
{
    const auto mp3 = readFile(kFixtures + "/tone-22k-mono.mp3");
    auto source = std::make_shared<SourceFileMpg123>(sourceOver(mp3));
    // The first offered format is the stream's own: mono at 22050.
    ASSERT_EQ(source->outputFormats().front().channelCount, 1);
    EXPECT_EQ(source->outputFormats().front().samplesPerSecond, 22050u);
    // Stereo at 44100 is refused because its rate differs from every offered format; the loader
    // does not resample.
    EXPECT_THROW(source->makeLoader(target(SampleType::Int16, 2, 44100)), IoExceptionFailedLoad);
    for (int channels : {1, 2}) {
        // The reference is forced to the same channel count, so mono decoded to stereo is compared
        // with libmpg123's own mono-to-stereo output.
        const ReferenceDecode ref = referenceDecode(mp3.data(), mp3.size(), channels);
        auto loader = source->makeLoader(target(SampleType::Int16, uint16_t(channels), 22050));
        std::vector<int16_t> chunk(loader->maxChunkBytes() / 2), decoded;
        BufferT block;
        BufferSet set{1, &block};
        for (;;) {
            block.byteSize = loader->maxChunkBytes();
            block.frameCount = 1152;
            block.data = chunk.data();
            const uint32_t frames = loader->fillBuffers(set);
            if (!frames)
                break;
            decoded.insert(decoded.end(), chunk.begin(), chunk.begin() + frames * channels);
        }
        EXPECT_EQ(decoded, ref.samples) << channels << " channels";
    }
}

// ---- WAVE ----

TEST(SourceFileWav, ReadsFormatsAndChunkOrders)
{
    const std::vector<int16_t> pcm = {0, 1, -1, 32767, -32768, 1234};
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        SampleType type;
        bool bigEndian;
    };
    // Eight zero bytes are two mono 32-bit float frames.
    std::vector<uint8_t> floatBody(8, 0);
    std::vector<uint8_t> extensible;
    {
        WavImage w;
        std::vector<uint8_t> body;
        w.put16(body, 0xFFFE);
        w.put16(body, 2);
        w.put32(body, 48000);
        w.put32(body, 48000 * 8);
        w.put16(body, 8);
        w.put16(body, 32);
        w.put16(body, 22);
        w.put16(body, 32);
        w.put32(body, 3);
        w.put16(body, 3); // sub-format: IEEE float
        body.resize(40, 0);
        extensible = w.chunk("fmt ", body).chunk("data", std::vector<uint8_t>(16, 0)).bytes();
    }
    Case cases[] = {
        {"16-bit", WavImage().fmt(1, 2, 44100, 4, 16).data16(pcm).bytes(), SampleType::Int16, false},
        {"data first", WavImage().data16(pcm).fmt(1, 2, 44100, 4, 16).bytes(), SampleType::Int16, false},
        {"RIFX", WavImage(true).fmt(1, 2, 44100, 4, 16).data16(pcm).bytes(), SampleType::Int16, true},
        {"odd chunk padded", WavImage().chunk("LIST", {'a', 'b', 'c', 0}, 3).fmt(1, 2, 44100, 4, 16).data16(pcm).bytes(),
            SampleType::Int16, false},
        {"float", WavImage().fmt(3, 1, 44100, 4, 32).chunk("data", floatBody).bytes(), SampleType::Float32, false},
        {"8-bit", WavImage().fmt(1, 1, 8000, 1, 8).chunk("data", {128, 0, 255}).bytes(), SampleType::Int8, false},
        {"extensible float", extensible, SampleType::Float32, false},
        {"RIFF size too large", WavImage().fmt(1, 2, 44100, 4, 16).data16(pcm).bytes(1 << 30), SampleType::Int16, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceFileWav wav(sourceOver(c.bytes));
        EXPECT_EQ(wav.sampleType(), c.type);
        EXPECT_EQ(wav.isBigEndian(), c.bigEndian);
        if (c.type == SampleType::Int16) {
            EXPECT_EQ(wav.sampleRate(), 44100u);
            EXPECT_EQ(wav.channelCount(), 2);
            EXPECT_EQ(wav.totalFrames(), 3u);
            EXPECT_EQ(wav.dataSize(), 12u);
        }
    }
}

TEST(SourceFileWav, MalformedDataFailsCleanly)
{
    const std::vector<int16_t> pcm(8, 7);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The good image is 60 bytes: a 12-byte RIFF header, fmt at 12 to 36 with its body from 20,
    // and data at 36 with 16 bytes of samples from 44.
    auto good = WavImage().fmt(1, 2, 44100, 4, 16).data16(pcm).bytes();
    auto truncated = [&](std::size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    auto badMagic = good;
    badMagic[0] = 'X';
    auto notWave = good;
    // Byte 8 is the first letter of the form type that follows the RIFF size.
    notWave[8] = 'A';
    Case cases[] = {
        {"empty", {}},
        {"truncated main header", truncated(10)},
        {"header only", truncated(12)},
        {"truncated chunk header", truncated(16)},
        {"fmt cut short", truncated(30)},
        {"data cut short", truncated(good.size() - 3)},
        {"not RIFF", badMagic},
        {"not WAVE", notWave},
        {"no fmt", WavImage().data16(pcm).bytes()},
        {"no data", WavImage().fmt(1, 2, 44100, 4, 16).bytes()},
        {"data size past the end", WavImage().fmt(1, 2, 44100, 4, 16).chunk("data", {1, 2, 3, 4}, 0x7FFFFFF0).bytes()},
        {"fmt size past the end", WavImage().data16(pcm).chunk("fmt ", std::vector<uint8_t>(16, 1), 0xFFFFFFF0).bytes()},
        {"fmt too short", WavImage().chunk("fmt ", std::vector<uint8_t>(8, 1)).data16(pcm).bytes()},
        {"block alignment 0", WavImage().fmt(1, 2, 44100, 0, 16).data16(pcm).bytes()},
        {"no channels", WavImage().fmt(1, 0, 44100, 4, 16).data16(pcm).bytes()},
        {"block smaller than a frame", WavImage().fmt(1, 2, 44100, 2, 16).data16(pcm).bytes()},
        {"RIFF size cuts the chunks", WavImage().fmt(1, 2, 44100, 4, 16).data16(pcm).bytes(20)},
        {"junk chunk claims everything", WavImage().chunk("junk", {}, 0xFFFFFFFF).fmt(1, 2, 44100, 4, 16).data16(pcm).bytes()},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(SourceFileWav(sourceOver(c.bytes)), IoExceptionFailedLoad);
    }
}

TEST(SourceFileWav, LoaderDeliversSamplesInMachineOrderAndSeeks)
{
    std::vector<int16_t> pcm;
    // Twenty samples make ten stereo frames.
    for (int i = 0; i < 20; ++i)
        pcm.push_back(int16_t(i * 1000 - 9000));
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "RIFX" : "RIFF");
        const auto bytes = WavImage(big).fmt(1, 2, 44100, 4, 16).data16(pcm).bytes();
        auto source = std::make_shared<SourceFileWav>(sourceOver(bytes));
        // A mono target is refused: the channel count must match the file.
        EXPECT_THROW(source->makeLoader(target(SampleType::Int16, 1, 44100)), IoExceptionFailedLoad);
        auto loader = source->makeLoader(target(SampleType::Int16, 2, 44100));
        EXPECT_EQ(loader->maxChunkBytes(), 0u);
        std::vector<int16_t> out(16, 0);
        BufferT block;
        // 32 bytes are 8 frames of 4 bytes.
        block.byteSize = 32;
        block.frameCount = 8;
        block.data = out.data();
        BufferSet set{1, &block};
        EXPECT_EQ(loader->fillBuffers(set), 8u);
        // For RIFX too, the output equals pcm, so big-endian data is swapped into machine order.
        EXPECT_EQ(std::vector<int16_t>(out.begin(), out.end()), std::vector<int16_t>(pcm.begin(), pcm.begin() + 16));
        block.byteSize = 32;
        block.frameCount = 8;
        EXPECT_EQ(loader->fillBuffers(set), 2u) << "cut at the last frame";
        // Only 2 of the 10 frames were left, so byteSize shrinks to 2 × 4 = 8.
        EXPECT_EQ(block.byteSize, 8u);
        EXPECT_EQ(out[0], pcm[16]);
        EXPECT_EQ(loader->fillBuffers(set), 0u);
        EXPECT_EQ(loader->framePosition(), 10u);
        loader->seekToFrame(3);
        block.byteSize = 8;
        block.frameCount = 8; // more frames wanted than the block holds: the capacity rules
        EXPECT_EQ(loader->fillBuffers(set), 2u);
        // Frame 3 starts at interleaved sample 6. Two frames are read, which leaves the position
        // at 5.
        EXPECT_EQ(out[0], pcm[6]);
        EXPECT_EQ(loader->framePosition(), 5u);
    }
}

TEST(SourceFileWav, NonPcmDataIsRefusedByTheLoader)
{
    // A format tag other than PCM or float: the source still parses, but reports an unknown sample
    // type.
    const auto adpcm = WavImage().fmt(2, 2, 44100, 2048, 4).chunk("data", std::vector<uint8_t>(4096, 0)).bytes();
    auto source = std::make_shared<SourceFileWav>(sourceOver(adpcm));
    EXPECT_EQ(source->sampleType(), SampleType::Unknown);
    EXPECT_THROW(source->makeLoader(target(SampleType::Int16, 2, 44100)), IoExceptionFailedLoad);
}
