#include "engine/core/ProcessBuffer.h"
#include "engine/core/SProcessBufferAllocator.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

// A call's worth of scratch arrays taken and given back in stack order.
void BM_ProcessBufferStackOrder(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    std::vector<char*> blocks(static_cast<std::size_t>(depth));
    for (auto _ : state)
    {
        for (int i = 0; i < depth; ++i)
            blocks[static_cast<std::size_t>(i)] = vitrel::core::allocProcessBuffer(64 + i * 16);
        for (int i = depth - 1; i >= 0; --i)
            vitrel::core::releaseProcessBuffer(blocks[static_cast<std::size_t>(i)]);
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetItemsProcessed(state.iterations() * depth);
}
BENCHMARK(BM_ProcessBufferStackOrder)->Arg(1)->Arg(8)->Arg(64);

// Release in allocation order: every release but the last merges with its free neighbour.
void BM_ProcessBufferQueueOrder(benchmark::State& state)
{
    const int depth = static_cast<int>(state.range(0));
    std::vector<char*> blocks(static_cast<std::size_t>(depth));
    for (auto _ : state)
    {
        for (int i = 0; i < depth; ++i)
            blocks[static_cast<std::size_t>(i)] = vitrel::core::allocProcessBuffer(64);
        for (int i = 0; i < depth; ++i)
            vitrel::core::releaseProcessBuffer(blocks[static_cast<std::size_t>(i)]);
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetItemsProcessed(state.iterations() * depth);
}
BENCHMARK(BM_ProcessBufferQueueOrder)->Arg(8)->Arg(64);

// A working vector grown element by element, on the scratch heap and on the general heap.
template <typename Allocator>
void BM_WorkingVector(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::vector<int, Allocator> values;
        for (int i = 0; i < state.range(0); ++i)
            values.push_back(i);
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK_TEMPLATE(BM_WorkingVector, vitrel::core::SProcessBufferAllocator<int>)->Arg(1000);
BENCHMARK_TEMPLATE(BM_WorkingVector, std::allocator<int>)->Arg(1000);

} // namespace
