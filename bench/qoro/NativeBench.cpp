// Native music decoding: a lone PCM segment through the music cursor beside the raw decoder on the
// same bytes (to stay within 1.2×), and IMA ADPCM segments advanced silently beside decoded (the
// silent advance, used when rewinding, to take at most a quarter of the time).
#include "bench/BaselineRatio.h"
#include "extern/qoro/src/DecoderNative.h"
#include "extern/qoro/src/DecoderRaw.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/QoroNativeSubDecoder.h"
#include "extern/qoro/src/StreamMemoryBuffer.h"
#include "tools/qrn/QrnWriter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// A quarter second of stereo output at 32 kHz, what an emitter asks for at a time.
const int kChunk = 32000;

/// A stereo file of one segment that loops for ever.
std::vector<uint8_t> OneSegment(int16_t tag, int16_t blockAlign, const std::vector<uint8_t>& data,
                                uint32_t frames)
{
    testsupport::QrnWriter w;
    w.Afmt(tag, 2, 32000, blockAlign, 16)
        .Segm({{0, static_cast<uint32_t>(data.size()), frames}})
        .Stat({{0, "s"}})
        .Trsn({{0, 0, -1, 0}})
        .Plst({{0, 0xFFFFFFFFu}})
        .Grps({{0, 0, 0, 0, 1, -1}})
        .Grpe({{0, 0, 0, 0, 0, 0, 1, 1}});
    return w.Data(data).Bytes();
}

/// Two seconds of a stereo pattern.
std::vector<uint8_t> Samples(std::size_t bytes)
{
    std::vector<uint8_t> data(bytes);
    uint32_t x = 12345;
    for (uint8_t& b : data)
        b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    return data;
}

/// A decoder and one cursor over bytes held in memory.
struct Source
{
    Source(const std::vector<uint8_t>& content, qoro::DecoderInterface* made) : bytes(content), decoder(made)
    {
        qoro::StreamMemoryBufferParams params{bytes.data(), static_cast<int32_t>(bytes.size()), true, false};
        stream = qoro::StreamMemoryBufferFactory(&params);
        streamCursor = stream->CreateNewCursor();
        cursor = decoder->CreateNewCursor(streamCursor);
        cursor->SetLoop(true);
    }
    ~Source()
    {
        decoder->DestroyCursor(cursor);
        stream->DestroyCursor(streamCursor);
        qoro::QoroDelete(decoder);
        qoro::QoroDelete(stream);
    }
    std::vector<uint8_t> bytes;
    qoro::DecoderInterface* decoder;
    qoro::StreamInterface* stream = nullptr;
    qoro::StreamCursorInterface* streamCursor = nullptr;
    qoro::DecoderCursorInterface* cursor = nullptr;
};

void BM_NativePcmSegment(benchmark::State& state)
{
    const std::vector<uint8_t> pcm = Samples(2 * 32000 * 4);
    Source native(OneSegment(1, 4, pcm, 64000), qoro::DecoderNativeFactory(nullptr));
    qoro::TrackParams params{2, 32000, 16, 64000};
    Source raw(pcm, qoro::DecoderRawFactory(&params));
    std::vector<uint8_t> out(kChunk);
    auto decodeNative = [&] { benchmark::DoNotOptimize(native.cursor->Decode(out.data(), kChunk)); };
    auto decodeRaw = [&] { benchmark::DoNotOptimize(raw.cursor->Decode(out.data(), kChunk)); };
    for (auto _ : state)
        decodeNative();
    state.SetBytesProcessed(state.iterations() * kChunk);
    bench::setBaselineRatio(state, "vs_raw", decodeNative, decodeRaw);
}
BENCHMARK(BM_NativePcmSegment);

void BM_NativeImaEmulate(benchmark::State& state)
{
    // 512-byte stereo blocks of 505 frames.
    const std::vector<uint8_t> ima = Samples(128 * 512);
    Source decoded(OneSegment(17, 512, ima, 128 * 505), qoro::DecoderNativeFactory(nullptr));
    Source emulated(OneSegment(17, 512, ima, 128 * 505), qoro::DecoderNativeFactory(nullptr));
    std::vector<uint8_t> out(kChunk);
    // The first call starts the music; after that both sub-decoders advance alike.
    decoded.cursor->Decode(out.data(), kChunk);
    emulated.cursor->Decode(out.data(), kChunk);
    qoro::QoroNativeSubDecoder* decodeSub =
        static_cast<qoro::DecoderNativeCursor*>(decoded.cursor)->GetSubDecoder();
    qoro::QoroNativeSubDecoder* emulateSub =
        static_cast<qoro::DecoderNativeCursor*>(emulated.cursor)->GetSubDecoder();
    auto emulate = [&] { benchmark::DoNotOptimize(emulateSub->EmulateDecode(kChunk)); };
    auto decode = [&] { benchmark::DoNotOptimize(decodeSub->Decode(out.data(), kChunk)); };
    for (auto _ : state)
        emulate();
    state.SetBytesProcessed(state.iterations() * kChunk);
    bench::setBaselineRatio(state, "vs_decode", emulate, decode);
}
BENCHMARK(BM_NativeImaEmulate);

} // namespace
