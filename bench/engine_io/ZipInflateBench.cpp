// Opening a large deflated zip member against zlib's own inflate of the same bytes: the difference
// is what the reader adds over the decompression itself (reading the compressed bytes, the output
// block, the memory file).
#include "tools/zip/ZipFixtures.h"

#include "engine/io/CZipReader.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <vector>

namespace
{

// 8 × 1,048,576 = 8,388,608 bytes, the size after decompression.
const std::size_t kMemberSize = 8u << 20;

// The same compressed bytes serve both benchmarks: wrapped in an archive for the reader, and bare
// for zlib. That makes the difference between the two times the reader's own cost.
struct SFixture
{
    SFixture()
    {
        plain = archive_test::SampleText(kMemberSize, 11);
        compressed = archive_test::RawDeflate(plain, 6);
        archive_test::SMember member{"big.bin", compressed, 8};
        // The member carries compressed data, so its inflated size cannot be taken from that data
        // and has to be set here.
        member.uncompressedSize = static_cast<std::int64_t>(plain.size());
        zip = archive_test::ZipMember(member);
    }
    std::string plain;
    std::string compressed;
    std::string zip;
};

// Built once, on first use, before either timed loop starts; later calls return the same object.
const SFixture& Fixture()
{
    static const SFixture fixture;
    return fixture;
}

void BM_ZipReaderOpenDeflated(benchmark::State& state)
{
    const SFixture& fixture = Fixture();
    vitrel::io::IReadFile* archive = archive_test::MemoryFile(fixture.zip, "bench.zip");
    vitrel::io::CZipReader* reader = new vitrel::io::CZipReader(archive, true, true, 0);
    // From here on the archive is reached only through the reader, which is dropped after the
    // loop.
    archive->drop();
    for (auto _ : state)
    {
        vitrel::io::IReadFile* file = reader->openFile("big.bin");
        // A null file or a wrong size ends the run with an error, so a failed open is never
        // reported as a fast one.
        if (!file || file->getSize() != static_cast<long>(kMemberSize))
        {
            state.SkipWithError("member did not inflate");
            break;
        }
        benchmark::DoNotOptimize(file->getBuffer(nullptr));
        file->drop();
    }
    reader->drop();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kMemberSize));
}
BENCHMARK(BM_ZipReaderOpenDeflated)->Unit(benchmark::kMillisecond);

void BM_ZlibRawInflate(benchmark::State& state)
{
    const SFixture& fixture = Fixture();
    // Allocated once and reused, so the baseline does not pay for an output block on each
    // iteration.
    std::vector<unsigned char> output(kMemberSize);
    for (auto _ : state)
    {
        z_stream stream = {};
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(fixture.compressed.data()));
        stream.avail_in = static_cast<uInt>(fixture.compressed.size());
        stream.next_out = output.data();
        stream.avail_out = static_cast<uInt>(output.size());
        // Negative window bits tell zlib to expect raw deflate data, without the zlib header and
        // checksum.
        inflateInit2(&stream, -MAX_WBITS);
        // The output holds the whole member, so a single Z_FINISH call can reach Z_STREAM_END; any
        // other result means truncated or damaged input.
        const int result = inflate(&stream, Z_FINISH);
        // Comes before the check so that zlib's state is released on the failing path too.
        inflateEnd(&stream);
        if (result != Z_STREAM_END)
        {
            state.SkipWithError("inflate failed");
            break;
        }
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(kMemberSize));
}
BENCHMARK(BM_ZlibRawInflate)->Unit(benchmark::kMillisecond);

} // namespace
