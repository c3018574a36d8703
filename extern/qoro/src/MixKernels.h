#pragma once

#include <cstdint>

namespace qoro
{

/// The inner loops of the software mixer, over plain arrays and in Q14 fixed point, written so that
/// the compiler turns them into vector code. Results are exactly those of the per-sample forms
/// given with each.
namespace MixKernels
{

/// Frames a caller stages at a time (its sample arrays on the stack hold this many).
constexpr int kChunkFrames = 256;

/// accumulator[2i] += (left × samples[i]) >> 14 and accumulator[2i + 1] += (right × samples[i]) >> 14
/// for i < frames: a mono voice at constant gains into the stereo accumulator. Samples are 16-bit
/// values and gains at most 65535 in magnitude, so the 32-bit products never overflow.
void AccumulateMono(int32_t* accumulator, const int32_t* samples, int frames, int32_t left, int32_t right);

/// A mono voice read by linear interpolation at constant gains: for i < frames, with
/// x_i = position + i × step (Q14 frames), k = x_i >> 14 and f = x_i & 16383, the sample is
/// s = samples[k] + ((f × (samples[k + 1] − samples[k])) >> 14), added as by `AccumulateMono`.
/// samples[k + 1] must exist for the last frame.
void InterpolateMono(int32_t* accumulator, const int16_t* samples, int64_t position, int64_t step, int frames,
                     int32_t left, int32_t right);

/// accumulator[j] += (gain × samples[j]) >> 14 for j < 2 × frames: interleaved stereo at one gain.
void AccumulateStereo(int32_t* accumulator, const int32_t* samples, int frames, int32_t gain);

/// out[j] += (volume × in[j]) >> 14 for j < samples, the product in 64 bits (accumulated input and
/// volumes both exceed 16 bits); a volume of 1.0 (16384) adds the input unchanged.
void AddScaled(int32_t* out, const int32_t* in, int samples, int32_t volume);

/// out[j] = in[j] clamped to -32768..32767, for j < samples.
void Saturate(int16_t* out, const int32_t* in, int samples);

} // namespace MixKernels
} // namespace qoro
