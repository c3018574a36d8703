// Forward playback of 1000 channels over 256-key samplers: the key search that starts at each
// channel's hint beside the bisection, over the same animations and times.
#include "engine/collada/Arena.h"
#include "engine/collada/SAnimation.h"
#include "engine/collada/SAnimationAccessor.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

using namespace vitrel;
using collada::SAnimation;
using collada::SAnimationAccessor;
using collada::SAnimationData;
using collada::SAnimationSampler;
using collada::SAnimationSource;

const int Channels = 1000;
const int Keys = 256;
// Playback step. Keys lie 30 to 39 ms apart, so a channel moves on by about one key in each frame.
const int FrameMs = 33;

/// Animations in the resource arena: one sampler each, millisecond keys 30 to 39 ms apart (about one a frame)
/// (a pattern of its own per channel), keys in one prepared source table.
struct SAnimations
{
    std::vector<SAnimation*> animations;
    const SAnimationData* data = nullptr;
    int length = 0;

    SAnimations()
    {
        res::Arena& arena = res::Arena::Instance();
        // The count, then two 8-byte entries for each channel (16 bytes), then 256 times and 256
        // values of 4 bytes each: 4 + 16,000 + 2,048,000 bytes.
        const std::uint32_t tableSize = 4 + 16 * Channels + Channels * Keys * 8;
        char* table = static_cast<char*>(arena.pointer(arena.allocate(tableSize)));
        std::uint32_t count = Channels * 2;
        std::memcpy(table, &count, 4);
        // One record for each channel: the animation in the first 32 bytes, its sampler in the 28
        // behind it.
        char* records = static_cast<char*>(arena.pointer(arena.allocate(Channels * (32 + 28))));
        for (int c = 0; c < Channels; ++c)
        {
            // Key data begins behind all 2000 entries, at 16,004, and each channel takes 2048
            // bytes: channel 1 has its times at 18,052 and its values at 19,076.
            const std::uint32_t times = 4 + 8 * Channels * 2 + c * Keys * 8;
            const std::uint32_t values = times + Keys * 4;
            std::vector<std::int32_t> ms(Keys);
            std::vector<float> v(Keys);
            int t = 0;
            for (int k = 0; k < Keys; ++k)
            {
                ms[k] = t;
                v[k] = static_cast<float>(k);
                // For channel 0 the steps are 30, 37 and 34, so its keys start 0, 30, 67, 101.
                t += 30 + (k * 7 + c) % 10;
            }
            // Keeps the latest last key of all channels, so playback covers the longest one.
            if (ms.back() > length)
                length = ms.back();
            std::memcpy(table + times, ms.data(), Keys * 4);
            std::memcpy(table + values, v.data(), Keys * 4);
            // Stored form: counts and offsets from each offset cell.
            const std::uint32_t entry = 4 + 8 * (2 * c);
            // Counted from the cell that holds the offset, not from the table's start. For channel
            // 0 the times are at 16,004 and the cell at 8, so 15,996 is stored; its values at
            // 17,028 from cell 16 give 17,012.
            std::int32_t rel = static_cast<std::int32_t>(times) - static_cast<std::int32_t>(entry + 4);
            std::uint32_t n = Keys;
            std::memcpy(table + entry, &n, 4);
            std::memcpy(table + entry + 4, &rel, 4);
            rel = static_cast<std::int32_t>(values) - static_cast<std::int32_t>(entry + 12);
            std::memcpy(table + entry + 8, &n, 4);
            std::memcpy(table + entry + 12, &rel, 4);

            SAnimation* a = reinterpret_cast<SAnimation*>(records + c * (32 + 28));
            SAnimationSampler* s = reinterpret_cast<SAnimationSampler*>(records + c * (32 + 28) + 32);
            s->InterpolationType = 1;
            s->TimeInternalType = 4;
            // Index into the table's entries: the even ones are times, the odd ones values.
            s->Input = static_cast<std::uint32_t>(2 * c);
            s->OutputType = 6;
            s->OutputComponentCount = 1;
            s->Output = static_cast<std::uint32_t>(2 * c + 1);
            a->Samplers.Count = 1;
            a->Samplers.Data.set(s);
            animations.push_back(a);
        }
        // Runs once all entries are written and before any accessor reads the table.
        SAnimationData::prepare(table, tableSize, "bench");
        data = reinterpret_cast<const SAnimationData*>(table);
    }
};

const SAnimations& animations()
{
    // Built on the first call and kept, so both benchmarks search the same keys and neither pays
    // for the building in its timed loop.
    static const SAnimations a;
    return a;
}

// Plays all channels forward frame by frame. Hinted is a compile-time choice, so both variants
// share everything but the search call.
template <bool Hinted>
void playForward(benchmark::State& state)
{
    const SAnimations& set = animations();
    collada::SKeyFrameCache cache{0.0f, -1, 0, 0, 0};
    std::vector<int> hints(Channels, 0);
    int time = 0;
    std::int64_t searches = 0;
    for (auto _ : state)
    {
        for (int c = 0; c < Channels; ++c)
        {
            const SAnimationAccessor a{set.animations[c], set.data, &cache, nullptr};
            int k = 0;
            float f = 0.0f;
            bool r;
            if (Hinted)
            {
                r = a.findKeyFrameNo(0, time, k, f, hints[c]);
                // The key found now is where this channel's search starts in the next frame,
                // usually a step or so from the answer.
                hints[c] = k;
            }
            else
                r = a.findKeyFrameNo(0, time, k, f);
            // Keeps the compiler from dropping searches whose results nothing else uses.
            benchmark::DoNotOptimize(r);
            benchmark::DoNotOptimize(f);
        }
        searches += Channels;
        time += FrameMs;
        if (time > set.length)
        {
            time = 0;
            // After the jump back to time 0 the old hints point at the far end of the tracks, so
            // each channel starts again from key 0.
            std::fill(hints.begin(), hints.end(), 0);
        }
    }
    // Counts single searches, so the report gives a rate per search and not per frame of 1000
    // channels.
    state.SetItemsProcessed(searches);
}

void BM_ForwardPlaybackHinted(benchmark::State& state)
{
    playForward<true>(state);
}
void BM_ForwardPlaybackBisected(benchmark::State& state)
{
    playForward<false>(state);
}

BENCHMARK(BM_ForwardPlaybackHinted);
BENCHMARK(BM_ForwardPlaybackBisected);

} // namespace
