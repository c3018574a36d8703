/*
 * Compares the mixing kernels with plain one-sample-at-a-time loops and demands bit-equal results.
 * Volumes, gains and positions are fixed-point numbers with 14 fraction bits, so 16384 stands for
 * 1.0. Random sources and accumulators come from generators with fixed seeds, which makes a
 * failure repeatable. The expected buffer is copied from the accumulator before the kernel runs,
 * because the kernels add to what is already there.
 */
#include "extern/qoro/src/MixKernels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{

using qoro::MixKernels::AccumulateMono;
using qoro::MixKernels::AccumulateStereo;
using qoro::MixKernels::AddScaled;
using qoro::MixKernels::InterpolateMono;
using qoro::MixKernels::Saturate;

// The mixer's arithmetic one sample at a time, as the kernels' contracts state it.
int32_t Interpolated(const std::vector<int16_t>& w, int64_t x)
{
    // The upper bits select the sample and the low 14 the position between it and the next. For x
    // = 24576, k is 1 and f is 8192, halfway from w[1] to w[2]. The sample after k must therefore
    // exist.
    const int64_t k = x >> 14;
    const int32_t f = static_cast<int32_t>(x & 16383);
    return w[k] + ((f * (w[k + 1] - w[k])) >> 14);
}

std::vector<int32_t> RandomAccumulator(std::mt19937& random, int samples)
{
    // Starting from values between -200000 and 200000 shows that a kernel adds instead of
    // overwriting, and that sums beyond 16 bits are kept.
    std::vector<int32_t> acc(static_cast<size_t>(samples));
    for (int32_t& v : acc)
        v = static_cast<int32_t>(random() % 400001) - 200000;
    return acc;
}

std::vector<int16_t> RandomSamples(std::mt19937& random, int count)
{
    // At least three samples are needed, since the extremes below are written to the first three
    // places even for a one-frame case.
    std::vector<int16_t> samples(static_cast<size_t>(count < 3 ? 3 : count));
    for (int16_t& s : samples)
        s = static_cast<int16_t>(random());
    // The extremes, where a 16-bit shortcut would break first.
    samples[0] = -32768;
    samples[1] = 32767;
    samples[2] = -32768;
    return samples;
}

// Gains below, at and above the 16-bit range (up to the mixer's largest, 65535), negative ones, and
// frame counts that end inside and outside a vector step.
struct SGainCase
{
    int32_t left, right;
    int frames;
};
// The largest product, 65535 * 32768 = 2147450880, still fits in 32 signed bits, so the reference
// loops can multiply in int32_t.
const SGainCase GainCases[] = {{16384, 16384, 1024}, {0, 32767, 37}, {32768, 5, 64},    {-32768, 12000, 3},
                               {65535, -65535, 250}, {-1, 1, 1},     {9000, 23170, 513}};

TEST(MixKernels, InterpolatedMonoVoicesMatchTheSampleBySampleMix)
{
    std::mt19937 random(44100);
    // Steps below, at and above one frame, with start fractions of every kind.
    const int64_t steps[] = {22579, 16384, 11916, 1, 65535, 30000};
    for (const SGainCase& c : GainCases)
        for (int64_t step : steps)
        {
            SCOPED_TRACE(testing::Message() << "gains " << c.left << ", " << c.right << ", step " << step
                                            << ", frames " << c.frames);
            const int64_t start = static_cast<int64_t>(random() % 16384);
            // The size covers the position just past the last frame, plus the neighbour that
            // interpolation reads there.
            const std::vector<int16_t> w =
                RandomSamples(random, static_cast<int>(((start + c.frames * step) >> 14) + 2));
            std::vector<int32_t> acc = RandomAccumulator(random, 2 * c.frames);
            std::vector<int32_t> expected = acc;
            for (int i = 0; i < c.frames; ++i)
            {
                const int32_t s = Interpolated(w, start + i * step);
                // The shift rounds down rather than toward zero: a gain of -1 on a sample of 1
                // gives -1, not 0. A kernel that divides or rounds differently would fail here.
                expected[2 * i] += (c.left * s) >> 14;
                expected[2 * i + 1] += (c.right * s) >> 14;
            }
            InterpolateMono(acc.data(), w.data(), start, step, c.frames, c.left, c.right);
            ASSERT_EQ(expected, acc);
        }
}

TEST(MixKernels, AccumulatedRunsMatchTheSampleBySampleMix)
{
    std::mt19937 random(32000);
    for (const SGainCase& c : GainCases)
    {
        SCOPED_TRACE(testing::Message() << "gains " << c.left << ", " << c.right << ", frames " << c.frames);
        // Sized for the stereo run; the mono run uses only the first half, one sample for both
        // channels.
        std::vector<int32_t> samples(static_cast<size_t>(2 * c.frames));
        for (int32_t& s : samples)
            s = static_cast<int16_t>(random());
        std::vector<int32_t> mono = RandomAccumulator(random, 2 * c.frames);
        std::vector<int32_t> stereo = mono;
        std::vector<int32_t> expectedMono = mono;
        std::vector<int32_t> expectedStereo = stereo;
        for (int i = 0; i < c.frames; ++i)
        {
            expectedMono[2 * i] += (c.left * samples[i]) >> 14;
            expectedMono[2 * i + 1] += (c.right * samples[i]) >> 14;
            // A stereo run has one gain for both channels, hence the left one twice.
            expectedStereo[2 * i] += (c.left * samples[2 * i]) >> 14;
            expectedStereo[2 * i + 1] += (c.left * samples[2 * i + 1]) >> 14;
        }
        AccumulateMono(mono.data(), samples.data(), c.frames, c.left, c.right);
        AccumulateStereo(stereo.data(), samples.data(), c.frames, c.left);
        EXPECT_EQ(expectedMono, mono);
        EXPECT_EQ(expectedStereo, stereo);
    }
}

TEST(MixKernels, BusSumsScaleIn64BitsAndSaturateTo16Bits)
{
    // Bus input far beyond 16 bits, at volumes of exactly 1.0 and around it.
    const int32_t in[] = {1000000, -1000000, 32767, -32768, 70000, -70001, 3, -3, 2147483647 / 4,
                          0,       1,        -1,    5,      6,     7,      8, 9};
    const int count = static_cast<int>(sizeof(in) / sizeof(in[0]));
    for (int32_t volume : {16384, 24576, 8192, 65535, -16384})
    {
        SCOPED_TRACE(volume);
        // The buffer starts at 100 so that a kernel that stores instead of adding is caught.
        std::vector<int32_t> out(count, 100);
        AddScaled(out.data(), in, count, volume);
        for (int j = 0; j < count; ++j)
            EXPECT_EQ(out[j], 100 + static_cast<int32_t>((static_cast<int64_t>(volume) * in[j]) >> 14)) << j;
    }
    std::vector<int16_t> clamped(count);
    Saturate(clamped.data(), in, count);
    // Values outside the 16-bit range stop at its ends, 70000 at 32767 and -70001 at -32768, while
    // the limits themselves and small values pass unchanged.
    const int16_t expected[] = {32767, -32768, 32767, -32768, 32767, -32768, 3, -3, 32767,
                                0,     1,      -1,    5,      6,     7,      8, 9};
    EXPECT_EQ(std::vector<int16_t>(expected, expected + count), clamped);
}

} // namespace
