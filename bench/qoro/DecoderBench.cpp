// Compressed decoding through the engine's adapters against the libraries used directly on the same
// file: BM_VorbisAdapter beside BM_VorbisDecodeMemory (stb_vorbis_decode_memory), to stay within
// 1.3×; BM_MusepackAdapter beside BM_MusepackStdio (libmpcdec's own stdio reader, float output), to
// stay within 1.1×. The files are a 2-second stereo tone made with sox, oggenc and mpcenc.
#include "extern/qoro/src/DecoderMPC8.h"
#include "extern/qoro/src/DecoderStbVorbis.h"
#include "extern/qoro/src/QoroMemory.h"
#include "extern/qoro/src/StreamMemoryBuffer.h"
#include "tools/TempFolder.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

#include <mpc/mpcdec.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

/// A fresh folder under the temporary root for the encoded files; empty when none can be made.
const std::string kDir = []
{
    // mkdtemp writes the chosen name into the pattern itself, so the path is read after the call.
    // The string is a copy because the pattern ends with this lambda.
    testsupport::TempPattern pattern{"qoro_decoder_bench_"};
    return std::string(mkdtemp(pattern) != nullptr ? pattern.path : "");
}();

/// Makes the two files once; empty paths when a tool is missing.
const std::string& Encoded(const std::string& kind)
{
    // A static local runs its initialiser once, so a failure is remembered too and the tools are
    // not tried again.
    static const bool made = []
    {
        // Without a folder the paths would start at the root. Leaving here also means the removal
        // below is never registered with an empty name.
        if (kDir.empty())
            return false;
        const std::string src = kDir + "/src.wav";
        // The commands are chained with &&, so a missing tool or a failed step makes the whole
        // result non-zero. The tone is 440 Hz on one channel and 660 Hz on the other.
        const std::string cmd = "mkdir -p " + kDir + " && sox -r 44100 -n -c 2 -b 16 " + src +
                                " synth 2 sine 440 sine 660 vol 0.8 && oggenc -Q -q 3 -o " + kDir +
                                "/t.ogg " + src + " && mpcenc --silent --standard " + src + " " + kDir +
                                "/t.mpc";
        const bool ok = std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
        // Registered whether or not the tools succeeded, so partial output goes too. kDir was
        // constructed earlier, so it is destroyed after this handler has run.
        std::atexit([] { std::system(("rm -rf " + kDir).c_str()); });
        return ok;
    }();
    // These are static because the function returns references, which callers may keep.
    static const std::string ogg = kDir + "/t.ogg", mpc = kDir + "/t.mpc", none;
    if (!made)
        return none;
    // Any kind other than "ogg" gets the Musepack path.
    return kind == "ogg" ? ogg : mpc;
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    // A file that cannot be opened, an empty path included, gives an empty vector, so callers need
    // one check for both a missing tool and an unreadable file.
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        unsigned char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

void DecodeThroughAdapter(benchmark::State& state, qoro::DecoderFactory factory, const std::string& kind)
{
    std::vector<uint8_t> bytes = ReadAll(Encoded(kind));
    if (bytes.empty())
    {
        state.SkipWithError("encoder tools missing");
        return;
    }
    // The stream is given the address of these bytes, so the vector must stay unchanged until the
    // stream is deleted at the end.
    qoro::StreamMemoryBufferParams params{bytes.data(), static_cast<int32_t>(bytes.size()), false, false};
    qoro::StreamInterface* stream = qoro::StreamMemoryBufferFactory(&params);
    qoro::DecoderInterface* decoder = factory(nullptr);
    std::vector<int16_t> out(8192);
    int64_t frames = 0;
    for (auto _ : state)
    {
        // New cursors on each pass make it decode the whole file from the start and include the
        // set-up cost, as the direct decoders also open the file afresh.
        qoro::StreamCursorInterface* s = stream->CreateNewCursor();
        qoro::DecoderCursorInterface* c = decoder->CreateNewCursor(s);
        int n;
        while ((n = c->Decode(out.data(), static_cast<int>(out.size() * 2))) > 0)
            frames += n / 4;
        benchmark::DoNotOptimize(out.data());
        // The decoder's cursor was built on the stream's cursor, so it is destroyed first.
        decoder->DestroyCursor(c);
        stream->DestroyCursor(s);
    }
    // kIsRate divides the total by the elapsed time, giving frames per second.
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    qoro::QoroDelete(decoder);
    qoro::QoroDelete(stream);
}

void BM_VorbisAdapter(benchmark::State& state)
{
    DecodeThroughAdapter(state, &qoro::DecoderStbVorbisFactory, "ogg");
}
BENCHMARK(BM_VorbisAdapter)->Unit(benchmark::kMillisecond);

void BM_VorbisDecodeMemory(benchmark::State& state)
{
    std::vector<uint8_t> bytes = ReadAll(Encoded("ogg"));
    if (bytes.empty())
    {
        state.SkipWithError("encoder tools missing");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state)
    {
        int channels = 0, rate = 0;
        short* output = nullptr;
        const int n =
            stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &output);
        // The library returns samples per channel, which are already frames, so nothing is divided
        // here.
        frames += n;
        benchmark::DoNotOptimize(output);
        // The library allocates the output with malloc and leaves it to the caller. Two seconds at
        // 44100 Hz is 88,200 frames, about 350 KB on each pass.
        std::free(output);
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VorbisDecodeMemory)->Unit(benchmark::kMillisecond);

void BM_MusepackAdapter(benchmark::State& state)
{
    DecodeThroughAdapter(state, &qoro::DecoderMPC8Factory, "mpc");
}
BENCHMARK(BM_MusepackAdapter)->Unit(benchmark::kMillisecond);

void BM_MusepackStdio(benchmark::State& state)
{
    const std::string& path = Encoded("mpc");
    // The library opens this file by name, so reading from disk is part of the time measured here,
    // unlike in the adapter's benchmark.
    if (path.empty())
    {
        state.SkipWithError("encoder tools missing");
        return;
    }
    // This is the length libmpcdec asks for to hold one decoded frame, and each frame overwrites
    // the one before.
    std::vector<float> samples(MPC_DECODER_BUFFER_LENGTH);
    int64_t frames = 0;
    for (auto _ : state)
    {
        mpc_reader reader;
        if (mpc_reader_init_stdio(&reader, path.c_str()) != MPC_STATUS_OK)
        {
            state.SkipWithError("cannot open");
            return;
        }
        mpc_demux* demux = mpc_demux_init(&reader);
        for (;;)
        {
            mpc_frame_info frame;
            frame.buffer = samples.data();
            // A bits value of -1 marks the end of the stream, even when the status is OK.
            if (mpc_demux_decode(demux, &frame) != MPC_STATUS_OK || frame.bits == -1)
                break;
            frames += frame.samples;
        }
        benchmark::DoNotOptimize(samples.data());
        // The demuxer reads through the reader, so it is closed before the reader is.
        mpc_demux_exit(demux);
        mpc_reader_exit_stdio(&reader);
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MusepackStdio)->Unit(benchmark::kMillisecond);

} // namespace
