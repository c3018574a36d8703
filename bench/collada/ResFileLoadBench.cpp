// The streamed load of a resource image (reads, checks and relocation of a million references)
// beside reading the same bytes into memory through the same reader.
#include "engine/collada/CResFileReader.h"
#include "engine/collada/File.h"
#include "engine/core/VitrelMemory.h"
#include "engine/io/CMemoryReadFile.h"
#include "tools/vdae/VdaeWriter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace
{

// The reference sits in the first bytes of each 20-byte record and its target is byte 4 of a
// record, so a reference never points at another reference.
const std::uint32_t Records = 1000000;
const std::uint32_t Stride = 20;

// 20 MB of data holding a million listed references, each to another record further on.
const std::vector<std::uint8_t>& image()
{
    // Built on the first call and kept for both benchmarks. Each calls image() before its loop, so
    // the building is not timed.
    static const std::vector<std::uint8_t> bytes = []
    {
        testsupport::VdaeWriter w;
        w.refStr(w.root(), "0,0,0,777");
        const testsupport::VdaePlace data = w.alloc(Records * Stride);
        // Multiplying by 7919 scatters the targets before and after their sources: record 200
        // gives 1583800 % 1000000 = 583800, so its target is byte 11676004 of the data. The 32-bit
        // product wraps for i above 542362, but the modulo still keeps the target inside the data.
        for (std::uint32_t i = 0; i < Records; ++i)
            w.ref(data + i * Stride, data + ((i * 7919u) % Records) * Stride + 4);
        return w.build();
    }();
    return bytes;
}

void BM_ReadIntoMemory(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = image();
    for (auto _ : state)
    {
        vitrel::io::IReadFile* file = vitrel::io::createMemoryReadFile(
            const_cast<std::uint8_t*>(bytes.data()), static_cast<long>(bytes.size()), "bench.vdae", false);
        vitrel::collada::CResFileReader reader(file);
        // Allocation and freeing are timed with the read. The buffer is sized from the image but
        // the read length comes from the reader, so the length must not exceed the image size.
        void* memory = VitrelAlloc(bytes.size(), vitrel::memory::EMH_DEFAULT);
        benchmark::DoNotOptimize(reader.read(memory, static_cast<unsigned int>(reader.getSize())));
        benchmark::ClobberMemory();
        VitrelFree(memory);
        file->drop();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadIntoMemory)->Unit(benchmark::kMillisecond);

void BM_StreamedLoad(benchmark::State& state)
{
    const std::vector<std::uint8_t>& bytes = image();
    for (auto _ : state)
    {
        vitrel::io::IReadFile* file = vitrel::io::createMemoryReadFile(
            const_cast<std::uint8_t*>(bytes.data()), static_cast<long>(bytes.size()), "bench.vdae", false);
        vitrel::collada::CResFileReader reader(file);
        vitrel::res::File loaded;
        // A non-zero result means failure. SkipWithError does not leave the loop by itself, hence
        // the break.
        if (loaded.Init(&reader) != 0)
        {
            state.SkipWithError("the image did not load");
            break;
        }
        benchmark::DoNotOptimize(loaded.getRoot());
        loaded.release();
        file->drop();
    }
    // Both benchmarks count the image size per iteration, so their byte rates compare directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_StreamedLoad)->Unit(benchmark::kMillisecond);

} // namespace
