#include "extern/qoro/src/MixKernels.h"

#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qoro
{
namespace MixKernels
{

namespace
{

// Runs `body(first, count)` over [0, total) in steps of `Step` with a compile-time count, then once
// for the remainder with a run-time count: the fixed-count loops vectorise without a scalar
// epilogue, which the compiler's default cost model asks for. The step bodies take their arrays
// as restricted pointers (callers pass arrays that do not overlap), so no overlap check is needed.
template <int Step, typename Body>
inline void Stepwise(int total, Body body)
{
    int first = 0;
    for (; first + Step <= total; first += Step)
        body(first, std::integral_constant<int, Step>());
    if (first < total)
        body(first, total - first);
}

template <typename Count>
inline void MonoStep(int32_t* __restrict out, const int32_t* __restrict in, Count count, int32_t left,
                     int32_t right)
{
    for (int i = 0; i < count; ++i)
    {
        out[2 * i] += (left * in[i]) >> 14;
        out[2 * i + 1] += (right * in[i]) >> 14;
    }
}

template <typename Count>
inline void StereoStep(int32_t* __restrict out, const int32_t* __restrict in, Count count, int32_t gain)
{
    for (int j = 0; j < count; ++j)
        out[j] += (gain * in[j]) >> 14;
}

template <typename Count>
inline void AddStep(int32_t* __restrict out, const int32_t* __restrict in, Count count)
{
    for (int j = 0; j < count; ++j)
        out[j] += in[j];
}

template <typename Count>
inline void AddScaledStep(int32_t* __restrict out, const int32_t* __restrict in, Count count, int32_t volume)
{
    for (int j = 0; j < count; ++j)
        out[j] += static_cast<int32_t>((static_cast<int64_t>(volume) * in[j]) >> 14);
}

template <typename Count>
inline void SaturateStep(int16_t* __restrict out, const int32_t* __restrict in, Count count)
{
    for (int j = 0; j < count; ++j)
    {
        const int32_t v = in[j];
        out[j] = static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
    }
}

#if defined(__SSE2__)
// samples[k] and samples[k + 1] for the Q14 position, in the low lane.
inline __m128i LoadPair(const int16_t* samples, int64_t position)
{
    int32_t pair;
    std::memcpy(&pair, samples + (position >> 14), sizeof(pair));
    return _mm_cvtsi32_si128(pair);
}
#endif

} // namespace

void AccumulateMono(int32_t* accumulator, const int32_t* samples, int frames, int32_t left, int32_t right)
{
    Stepwise<16>(frames, [=](int first, auto count)
                 { MonoStep(accumulator + 2 * first, samples + first, count, left, right); });
}

void InterpolateMono(int32_t* accumulator, const int16_t* samples, int64_t position, int64_t step, int frames,
                     int32_t left, int32_t right)
{
    int i = 0;
#if defined(__SSE2__)
    // Four frames at a time with 16-bit multiply-adds: the pair (samples[k], samples[k + 1]) times
    // (−f, f) is f × (samples[k + 1] − samples[k]); the interpolated sample lies between the two
    // and so fits 16 bits, and gains that fit 16 bits (below 2.0) multiply it exactly the same way.
    if (left >= -32768 && left <= 32767 && right >= -32768 && right <= 32767)
    {
        const __m128i leftGain = _mm_set1_epi32(left & 0xFFFF);
        const __m128i rightGain = _mm_set1_epi32(right & 0xFFFF);
        const __m128i low16 = _mm_set1_epi32(0xFFFF);
        const __m128i fractionMask = _mm_set1_epi32(16383);
        // Only the low 14 bits of the positions matter here, which 32-bit lanes keep exactly.
        __m128i lanePosition = _mm_setr_epi32(
            static_cast<int32_t>(position), static_cast<int32_t>(position + step),
            static_cast<int32_t>(position + 2 * step), static_cast<int32_t>(position + 3 * step));
        const __m128i laneStep = _mm_set1_epi32(static_cast<int32_t>(4 * step));
        for (; i + 4 <= frames; i += 4)
        {
            const __m128i pair = _mm_unpacklo_epi64(
                _mm_unpacklo_epi32(LoadPair(samples, position), LoadPair(samples, position + step)),
                _mm_unpacklo_epi32(LoadPair(samples, position + 2 * step),
                                   LoadPair(samples, position + 3 * step)));
            position += 4 * step;
            const __m128i f = _mm_and_si128(lanePosition, fractionMask);
            lanePosition = _mm_add_epi32(lanePosition, laneStep);
            const __m128i weights = _mm_or_si128(_mm_slli_epi32(f, 16),
                                                 _mm_and_si128(_mm_sub_epi32(_mm_setzero_si128(), f), low16));
            const __m128i first = _mm_srai_epi32(_mm_slli_epi32(pair, 16), 16);
            const __m128i sample = _mm_add_epi32(first, _mm_srai_epi32(_mm_madd_epi16(pair, weights), 14));
            const __m128i narrow = _mm_and_si128(sample, low16);
            const __m128i l = _mm_srai_epi32(_mm_madd_epi16(narrow, leftGain), 14);
            const __m128i r = _mm_srai_epi32(_mm_madd_epi16(narrow, rightGain), 14);
            __m128i* out = reinterpret_cast<__m128i*>(accumulator + 2 * i);
            _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out), _mm_unpacklo_epi32(l, r)));
            _mm_storeu_si128(out + 1, _mm_add_epi32(_mm_loadu_si128(out + 1), _mm_unpackhi_epi32(l, r)));
        }
    }
#endif
    for (; i < frames; ++i, position += step)
    {
        const int16_t* a = samples + (position >> 14);
        const int32_t f = static_cast<int32_t>(position & 16383);
        const int32_t s = a[0] + ((f * (a[1] - a[0])) >> 14);
        accumulator[2 * i] += (left * s) >> 14;
        accumulator[2 * i + 1] += (right * s) >> 14;
    }
}

void AccumulateStereo(int32_t* accumulator, const int32_t* samples, int frames, int32_t gain)
{
    Stepwise<16>(2 * frames, [=](int first, auto count)
                 { StereoStep(accumulator + first, samples + first, count, gain); });
}

void AddScaled(int32_t* out, const int32_t* in, int samples, int32_t volume)
{
    if (volume == 16384)
        Stepwise<16>(samples, [=](int first, auto count) { AddStep(out + first, in + first, count); });
    else
        Stepwise<16>(samples,
                     [=](int first, auto count) { AddScaledStep(out + first, in + first, count, volume); });
}

void Saturate(int16_t* out, const int32_t* in, int samples)
{
    Stepwise<16>(samples, [=](int first, auto count) { SaturateStep(out + first, in + first, count); });
}

} // namespace MixKernels
} // namespace qoro
