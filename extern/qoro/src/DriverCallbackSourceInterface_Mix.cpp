/*
 * Mixes one block of a voice into a stereo accumulator that other sound may already be in.
 * FillBuffer takes the voice lock, moves the pitch and derives the step in source frames per
 * output frame; a step of exactly 1.0 goes to MixDirect, other steps to MixInterpolated. Both get
 * target gains, let BeginRamp plan the way there from the gains the last block ended on, and store
 * where they end for the next one. Slots that are played out are marked consumed, which frees them
 * for UploadData. The helpers take no lock and rely on FillBuffer holding it.
 */
#include "extern/qoro/src/DriverCallbackInterface.h"
#include "extern/qoro/src/DriverCallbackSourceInterface.h"
#include "extern/qoro/src/MixKernels.h"
#include "extern/qoro/src/QoroQ14.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace qoro
{

namespace
{

// Largest Q14 gain a 16-bit sample can be scaled by without leaving 32 bits (just under 4.0).
constexpr int64_t kMaxGain = 65535;

inline int32_t Clamp64(int64_t value, int64_t low, int64_t high)
{
    return static_cast<int32_t>(value < low ? low : (value > high ? high : value));
}

// The bytes-played count after `bytes` more. A looping voice plays on past the int32 range: the
// count wraps as an unsigned 32-bit sum would (the play cursor reads it unsigned, modulo the
// track), instead of overflowing a signed int.
inline int32_t AdvancedByteOffset(int32_t offset, int64_t bytes)
{
    return static_cast<int32_t>(static_cast<uint32_t>(offset) + static_cast<uint32_t>(bytes));
}

// Widens `count` samples of `frames` (interleaved, `bitsPerSample` 8 or 16) into `dst`, as `Sample`
// reads them. Only 16-bit sound is mixed: 8-bit frames read as silence, so such a voice adds
// nothing yet still plays its data out and ends.
void WidenSamples(int32_t* dst, const uint8_t* frames, int count, int bitsPerSample)
{
    if (bitsPerSample == 8)
    {
        std::fill(dst, dst + count, 0);
        return;
    }
    for (int j = 0; j < count; ++j)
    {
        int16_t sample;
        // Copied bytewise because the queued data is a plain byte pointer that need not be aligned
        // for int16_t.
        std::memcpy(&sample, frames + 2 * j, sizeof(sample));
        dst[j] = sample;
    }
}

} // namespace

// Does no bounds check: the callers keep `frame` inside the slot.
int32_t DriverCallbackSourceInterface::Sample(const DriverBuffer& slot, int frame, int channel) const
{
    const uint8_t* p = slot.m_data + static_cast<size_t>(frame) * static_cast<size_t>(m_bytesPerFrame);
    if (m_format.bitsPerSample == 8)
        return 0; // 8-bit sound is not mixed: silence, consumed at its rate
    int16_t sample;
    std::memcpy(&sample, p + channel * 2, sizeof(sample));
    return sample;
}

void DriverCallbackSourceInterface::CopyFrames(int16_t* dst, const DriverBuffer& slot, int firstFrame,
                                               int frames) const
{
    const int channels = m_format.numChannels;
    // 16-bit frames already have the layout of the work buffer, so they are copied in one piece.
    if (m_format.bitsPerSample == 16)
    {
        std::memcpy(dst, slot.m_data + static_cast<size_t>(firstFrame) * static_cast<size_t>(m_bytesPerFrame),
                    static_cast<size_t>(frames) * static_cast<size_t>(m_bytesPerFrame));
        return;
    }
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            dst[f * channels + c] = static_cast<int16_t>(Sample(slot, firstFrame + f, c));
}

// Copying and advancing are separate because the interpolation looks ahead of the read position.
// For 256 output frames at step 8192 it copies up to 131 frames but advances by 128, and the next
// block reads the last three again.
int DriverCallbackSourceInterface::GetWorkData(int16_t* dst, int frames, int64_t advance)
{
    if (m_bufferCount <= 0 || m_buffers[m_readIndex].m_consumed)
        return 0;
    const int channels = m_format.numChannels;
    int copied = 0;
    int64_t step = advance;
    for (;;)
    {
        DriverBuffer& slot = m_buffers[m_readIndex];
        const int32_t frameCount = SlotFrames(slot);
        // Trimming or the step to a whole frame can put the position at the slot's end, so the
        // difference is held at zero.
        const int32_t left = frameCount > slot.m_position ? frameCount - slot.m_position : 0;
        const int wanted = frames - copied;
        const int count = wanted < left ? wanted : left;
        if (count > 0)
            CopyFrames(dst + copied * channels, slot, slot.m_position, count);
        copied += count;
        // The leftover fraction of the last block joins the advance, so no part of a frame is lost
        // between blocks.
        const int64_t fraction = slot.m_fraction + step;
        const int64_t position = slot.m_position + (fraction >> 14);
        // The slot covers the rest of the window. The window is longer than the advance, so the
        // new position is still inside the slot and the slot stays queued.
        if (left >= wanted)
        {
            slot.m_position = static_cast<int32_t>(position);
            slot.m_fraction = static_cast<int32_t>(fraction & 16383);
            break;
        }
        if (position >= frameCount)
        {
            // The read position leaves this slot: the excess carries into the next one.
            slot.m_consumed = true;
            // A 100-frame slot at position 90 that advances by 20.5 frames lands on 110.5; the
            // next slot then starts 10.5 frames in.
            step = (position - frameCount) * 16384 + (fraction & 16383);
            NextReadSlot();
            // Nothing more is queued, so the caller gets fewer frames than it asked for and fades
            // out.
            if (m_buffers[m_readIndex].m_consumed)
                break;
            continue;
        }
        slot.m_position = static_cast<int32_t>(position);
        slot.m_fraction = static_cast<int32_t>(fraction & 16383);
        const DriverBuffer& next = m_buffers[(m_readIndex + 1) % m_bufferCount];
        // The window ran past the end of the last queued slot. Its remaining frames are already in
        // `dst`, so it is finished here instead of leaving a few frames for another block.
        if (next.m_consumed)
        {
            slot.m_consumed = true;
            NextReadSlot();
            break;
        }
        // Look-ahead: one frame of the next slot for the interpolation across the boundary.
        if (copied < frames && SlotFrames(next) > 0)
        {
            CopyFrames(dst + copied * channels, next, 0, 1);
            ++copied;
        }
        break;
    }
    m_byteOffset = AdvancedByteOffset(m_byteOffset, static_cast<int64_t>(copied) * m_bytesPerFrame);
    return copied;
}

// Multiplies the voice, distance and cone gains and then splits the result by the pan. Voice gain
// 0.5 at distance gain 0.5 inside the cone gives 4096, and a centred voice gets about 0.707 of
// that on each side.
void DriverCallbackSourceInterface::Mono3DTargets(int32_t* targets)
{
    const int64_t distance = GetDistanceGain();
    const int64_t cone = GetDirectionalGain();
    // In 64 bits and clamped: distance gains far above 1.0 would overflow a 32-bit product.
    const int32_t total =
        Clamp64((cone * ((static_cast<int64_t>(m_gain) * distance) >> 14)) >> 14, -kMaxGain, kMaxGain);
    int left = 0;
    int right = 0;
    GetStereoPanning(&left, &right);
    // The pan gains do not exceed 1.0, so the targets stay within the limit just applied.
    targets[0] = static_cast<int32_t>((static_cast<int64_t>(left) * total) >> 14);
    targets[1] = static_cast<int32_t>((static_cast<int64_t>(right) * total) >> 14);
}

// Plans a block's gain changes for StepRamp. The ramp to the targets takes the voice's ramp length
// or less if the block or the start of the end fade comes first. If neither a step nor a fade is
// needed the block is marked constant, and the callers use the faster kernels.
void DriverCallbackSourceInterface::BeginRamp(GainRamp& ramp, const int32_t* targets, int channels,
                                              int frames, int fadeStart, int fadeLength)
{
    const int32_t rampLength = m_rampLength;
    int32_t length = fadeStart < rampLength ? fadeStart : (rampLength < frames ? rampLength : frames);
    const int32_t previous[2] = {m_previousLeftGain, m_previousRightGain};
    ramp.fadeStart = fadeStart;
    ramp.fadeLength = fadeLength;
    // Later blocks start from the stored gains. Pause and Stop set those to zero, which makes the
    // voice fade in afterwards.
    if (!m_gainsSet)
    {
        // The first block after construction starts at full gain.
        m_gainsSet = true;
        for (int c = 0; c < channels; ++c)
        {
            ramp.current[c] = targets[c];
            ramp.step[c] = 0;
        }
    }
    else
    {
        for (int c = 0; c < channels; ++c)
        {
            ramp.current[c] = previous[c];
            const int32_t difference = targets[c] - previous[c];
            // Integer division leaves a remainder for the next block. From 0 to 16384 over 144
            // frames the step is 113 and the ramp ends at 16272; the missing 112 then follow in
            // steps of one over 112 frames.
            ramp.step[c] = length > 0 ? difference / length : 0;
            if (ramp.step[c] == 0 && difference != 0)
            {
                // Smaller than one unit a frame: move by one unit until the target is reached.
                ramp.step[c] = difference > 0 ? 1 : -1;
                length = std::abs(difference);
            }
        }
    }
    ramp.rampEnd = length;
    bool still = fadeLength == 0;
    for (int c = 0; c < channels; ++c)
        still = still && ramp.step[c] == 0;
    ramp.constant = still;
    if (still)
    {
        for (int c = 0; c < channels; ++c)
            ramp.current[c] = targets[c];
    }
}

// Must be called once per output frame in rising order, before the frame is mixed, because the
// fade step is computed on the one call where `i` equals fadeStart.
void DriverCallbackSourceInterface::StepRamp(GainRamp& ramp, int channels, int i)
{
    if (ramp.constant)
        return;
    if (i == ramp.fadeStart && ramp.fadeLength > 0)
    {
        for (int c = 0; c < channels; ++c)
            ramp.step[c] = -std::abs(ramp.current[c] / ramp.fadeLength);
    }
    // Between the end of the ramp and the start of the fade the gains hold.
    if (i < ramp.rampEnd || i >= ramp.fadeStart)
    {
        for (int c = 0; c < channels; ++c)
            ramp.current[c] += ramp.step[c];
    }
}

// Adds to the accumulator and leaves it untouched if the voice is not playing or has no data.
void DriverCallbackSourceInterface::FillBuffer(int* accumulator, int frames)
{
    ScopedLock lock(m_mutex);
    if (m_state != 1 || m_bufferCount <= 0 || m_buffers[m_readIndex].m_consumed || frames <= 0 ||
        !accumulator)
        return;
    // One pitch step per block, as planned by SetPitch. When less than a full step remains the
    // target is taken directly, so the pitch does not swing past it.
    if (m_currentPitch != m_targetPitch)
    {
        const int32_t difference = m_targetPitch - m_currentPitch;
        if (std::abs(difference) < std::abs(m_pitchStep))
            m_currentPitch = m_targetPitch;
        else
            m_currentPitch += m_pitchStep;
    }
    const bool mono = m_format.numChannels == 1;
    // Stereo voices are not placed in 3D and get no Doppler shift.
    const float doppler = mono ? GetDopplerPitch() : 1.0f;
    float step = Q14ToFloat(m_currentPitch) * m_rateRatio * doppler;
    // Written as a negated comparison so that NaN ends up at the limit as well.
    if (!(step < m_maxStep))
        step = m_maxStep;
    m_resamplingStep = FloatToQ14(step);
    // A very low pitch can round to zero, and MixInterpolated divides by the step.
    if (m_resamplingStep <= 0)
        m_resamplingStep = 1;
    // Keeps other formats away from the sample readers, which assume one or two channels and 8 or
    // 16 bits.
    const bool supported = (m_format.bitsPerSample == 16 || m_format.bitsPerSample == 8) &&
                           (m_format.numChannels == 1 || m_format.numChannels == 2);
    if (!supported)
        return;
    // At exactly 1.0 each output frame is one source frame, so no interpolation is needed.
    if (m_resamplingStep == 16384)
    {
        if (mono)
            FillBufferMono16NoInter(accumulator, frames);
        else
            FillBufferStereo16NoInter(accumulator, frames);
    }
    else
    {
        if (mono)
            FillBufferMono16(accumulator, frames);
        else
            FillBufferStereo16(accumulator, frames);
    }
}

void DriverCallbackSourceInterface::FillBufferMono16(int* accumulator, int frames)
{
    MixInterpolated(accumulator, frames, false);
}

void DriverCallbackSourceInterface::FillBufferStereo16(int* accumulator, int frames)
{
    MixInterpolated(accumulator, frames, true);
}

void DriverCallbackSourceInterface::FillBufferMono16NoInter(int* accumulator, int frames)
{
    MixDirect(accumulator, frames, false);
}

void DriverCallbackSourceInterface::FillBufferStereo16NoInter(int* accumulator, int frames)
{
    MixDirect(accumulator, frames, true);
}

// Copies the source frames the block needs into one contiguous work buffer, so the loops can
// interpolate without caring about slot boundaries, then steps through it in Q14.
void DriverCallbackSourceInterface::MixInterpolated(int* accumulator, int frames, bool stereo)
{
    if (m_state != 1 || m_buffers[m_readIndex].m_consumed)
        return;
    int32_t targets[2] = {m_gain, m_gain};
    if (!stereo)
        Mono3DTargets(targets);
    // Stereo voices use one gain for both channels, so only targets[0] is ramped.
    const int gainChannels = stereo ? 1 : 2;
    const int channels = stereo ? 2 : 1;
    const int64_t step = m_resamplingStep;
    const int64_t advance = static_cast<int64_t>(frames) * step;
    // The last frame is read at most two past advance >> 14: one for the starting fraction and one
    // for the right-hand neighbour. Counting from index 0 that makes three extra frames. For 256
    // frames at step 8192 the window is 128 + 3 = 131.
    const int64_t window = (advance >> 14) + 3;
    // One spare frame past the window holds a zero guard for the last interpolation.
    const int64_t bytes = 4 * (window + 1);
    DriverCallbackInterface::SWorkBuffer* work =
        bytes <= 0x7FFFFFFF ? DriverCallbackInterface::GetWorkBuffer(static_cast<int>(bytes)) : nullptr;
    if (!work || work->m_capacity <= 0)
    {
        // Play does not clear this state; Reset does.
        m_state = -1;
        return;
    }
    int16_t* w = reinterpret_cast<int16_t*>(work->m_buffer);
    // Has to be read before GetWorkData, which changes the fraction and may move on to another
    // slot.
    const int64_t startFraction = m_buffers[m_readIndex].m_fraction;
    const int copied = GetWorkData(w, static_cast<int>(window), advance);
    std::memset(w + copied * channels, 0, static_cast<size_t>(channels) * sizeof(int16_t));
    // Output frames the copied source frames can feed: 50 frames at step 8192 give 100.
    const int64_t available = (static_cast<int64_t>(copied) * 16384) / step;
    const int rampLength = m_rampLength;
    int produced;
    int fadeStart;
    int fadeLength;
    if (available < frames)
    {
        // Data ends inside this block, so the tail is faded to avoid a click. With 100 available
        // and a ramp of 60, 99 frames are produced and the fade covers 39 to 98. With a ramp of
        // 144 the fade would start before the block, so it spans all 99 frames instead.
        produced = static_cast<int>(available) - 1;
        fadeStart = produced - rampLength;
        fadeLength = rampLength;
        if (fadeStart < 0)
        {
            fadeStart = 0;
            fadeLength = produced;
        }
    }
    else
    {
        produced = frames;
        // Lies past the last frame, so StepRamp does not reach the fade.
        fadeStart = frames + 1;
        fadeLength = 0;
    }
    GainRamp ramp;
    BeginRamp(ramp, targets, gainChannels, frames, fadeStart, fadeLength);
    int64_t x = startFraction;
    if (ramp.constant && !stereo)
    {
        // The gains hold for the whole block.
        MixKernels::InterpolateMono(accumulator, w, x, step, produced, ramp.current[0], ramp.current[1]);
    }
    else if (ramp.constant)
    {
        // The gain holds for the whole block: interpolate a run of frames, then add the run at it.
        int32_t staged[2 * MixKernels::kChunkFrames];
        // Runs are bounded by the size of `staged`; x carries on from one run to the next.
        for (int first = 0; first < produced; first += MixKernels::kChunkFrames)
        {
            const int count =
                produced - first < MixKernels::kChunkFrames ? produced - first : MixKernels::kChunkFrames;
            for (int j = 0; j < count; ++j, x += step)
            {
                const int16_t* a = w + (x >> 14) * 2;
                const int32_t f = static_cast<int32_t>(x & 16383);
                // Linear interpolation: between 100 and 200 at f = 8192 the result is 150. The
                // largest product, 16383 * 65535, still fits in 32 bits.
                staged[2 * j] = a[0] + ((f * (a[2] - a[0])) >> 14);
                staged[2 * j + 1] = a[1] + ((f * (a[3] - a[1])) >> 14);
            }
            MixKernels::AccumulateStereo(accumulator + 2 * first, staged, count, ramp.current[0]);
        }
    }
    // Handles blocks whose gains move. After a constant block `i` starts at `produced` and the
    // loop does nothing.
    for (int i = ramp.constant ? produced : 0; i < produced; ++i, x += step)
    {
        StepRamp(ramp, gainChannels, i);
        const int64_t k = x >> 14;
        const int32_t f = static_cast<int32_t>(x & 16383);
        if (stereo)
        {
            const int16_t* a = w + k * 2;
            const int32_t left = a[0] + ((f * (a[2] - a[0])) >> 14);
            const int32_t right = a[1] + ((f * (a[3] - a[1])) >> 14);
            accumulator[2 * i] += (ramp.current[0] * left) >> 14;
            accumulator[2 * i + 1] += (ramp.current[0] * right) >> 14;
        }
        else
        {
            const int32_t s = w[k] + ((f * (w[k + 1] - w[k])) >> 14);
            accumulator[2 * i] += (ramp.current[0] * s) >> 14;
            accumulator[2 * i + 1] += (ramp.current[1] * s) >> 14;
        }
    }
    // The next block ramps from here. After an end fade this is near zero, so data uploaded later
    // comes in smoothly.
    m_previousLeftGain = ramp.current[0];
    if (!stereo)
        m_previousRightGain = ramp.current[1];
}

// Mixes straight from the slots, one source frame per output frame, crossing from slot to slot as
// each runs out.
void DriverCallbackSourceInterface::MixDirect(int* accumulator, int frames, bool stereo)
{
    if (m_state != 1 || m_buffers[m_readIndex].m_consumed)
        return;
    DriverBuffer& first = m_buffers[m_readIndex];
    if (first.m_fraction != 0)
    {
        // Interpolated blocks left the slot between two frames; continue at the next whole one.
        ++first.m_position;
        first.m_fraction = 0;
    }
    int32_t targets[2] = {m_gain, m_gain};
    if (!stereo)
        Mono3DTargets(targets);
    const int gainChannels = stereo ? 1 : 2;
    // Must follow the step to a whole frame above, since it counts from m_position.
    const int available = GetNbAvailableSamples(frames);
    const int rampLength = m_rampLength;
    int toMix = frames;
    int fadeStart = frames + 1;
    int fadeLength = 0;
    GainRamp ramp;
    if (available < 0)
    {
        // Every slot is queued yet the ring holds less than a block: mix it all at the targets.
        m_gainsSet = true;
        // `toMix` stays at the full block here, and the loop below stops by itself once the ring
        // is empty.
        ramp = {{targets[0], targets[1]}, {0, 0}, 0, fadeStart, 0, true};
    }
    else
    {
        if (available < frames)
        {
            // With 300 frames left of a 512-frame block and a ramp of 144, 300 frames are mixed
            // and the fade runs from 156 to 299.
            toMix = available;
            fadeStart = available - rampLength;
            fadeLength = rampLength;
            if (fadeStart < 0)
            {
                fadeStart = 0;
                fadeLength = available;
            }
        }
        BeginRamp(ramp, targets, gainChannels, frames, fadeStart, fadeLength);
    }
    int i = 0;
    while (i < toMix)
    {
        DriverBuffer& slot = m_buffers[m_readIndex];
        if (slot.m_consumed)
            break;
        const int32_t frameCount = SlotFrames(slot);
        // The move to the next whole frame may have reached the end of the slot, which counts as
        // nothing left.
        const int32_t left = frameCount > slot.m_position ? frameCount - slot.m_position : 0;
        const int chunk = toMix - i < left ? toMix - i : left;
        if (ramp.constant)
        {
            // Fixed gains: widen a run of frames, then add it at those gains.
            int32_t staged[2 * MixKernels::kChunkFrames];
            const int channels = stereo ? 2 : 1;
            // m_position stays put during the runs; it moves on only after the whole chunk.
            for (int done = 0; done < chunk;)
            {
                const int count =
                    chunk - done < MixKernels::kChunkFrames ? chunk - done : MixKernels::kChunkFrames;
                WidenSamples(staged,
                             slot.m_data + static_cast<size_t>(slot.m_position + done) *
                                               static_cast<size_t>(m_bytesPerFrame),
                             count * channels, m_format.bitsPerSample);
                if (stereo)
                    MixKernels::AccumulateStereo(accumulator + 2 * (i + done), staged, count,
                                                 ramp.current[0]);
                else
                    MixKernels::AccumulateMono(accumulator + 2 * (i + done), staged, count, ramp.current[0],
                                               ramp.current[1]);
                done += count;
            }
            i += chunk;
        }
        // Moving gains need a StepRamp per frame. `i` counts frames of the block across slots,
        // while `j` restarts in each slot.
        for (int j = ramp.constant ? chunk : 0; j < chunk; ++j, ++i)
        {
            StepRamp(ramp, gainChannels, i);
            const int frame = slot.m_position + j;
            if (stereo)
            {
                accumulator[2 * i] += (ramp.current[0] * Sample(slot, frame, 0)) >> 14;
                accumulator[2 * i + 1] += (ramp.current[0] * Sample(slot, frame, 1)) >> 14;
            }
            else
            {
                const int32_t s = Sample(slot, frame, 0);
                accumulator[2 * i] += (ramp.current[0] * s) >> 14;
                accumulator[2 * i + 1] += (ramp.current[1] * s) >> 14;
            }
        }
        m_byteOffset = AdvancedByteOffset(m_byteOffset, static_cast<int64_t>(chunk) * m_bytesPerFrame);
        // Also true when the block ends exactly with the slot, so NeedData sees it free at once.
        // An empty slot passes through here with a chunk of 0, which keeps the loop from standing
        // still.
        if (chunk == left)
        {
            slot.m_consumed = true;
            NextReadSlot();
            if (m_buffers[m_readIndex].m_consumed)
                break;
        }
        else
        {
            slot.m_position += chunk;
        }
    }
    // Stereo leaves the right gain alone, as BeginRamp reads only the left one for a single gain
    // channel's ramp.
    m_previousLeftGain = ramp.current[0];
    if (!stereo)
        m_previousRightGain = ramp.current[1];
}

} // namespace qoro
