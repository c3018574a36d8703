/*
 * Runs the playing segments of a native music track and mixes them into one 16-bit output. Run
 * first handles a switch point that falls inside the requested stretch, then either decodes the
 * current slot straight into the output or has MixMultipleSegments sum the sounding slots, and
 * last clears the slots that ended. ReadSlot is the loop beneath both ways: it asks ReadFrames for
 * data, counts plays and seeks back to the loop start. A slot's life value carries the result
 * between these steps: 1 marks it as ended, and 3 or more lets it be read.
 */
#include "extern/qoro/src/QoroNativeSubDecoder.h"

#include "extern/qoro/src/NativePlaylistsManager.h"
#include "extern/qoro/src/QoroMemory.h"

#include <algorithm>
#include <cstring>

namespace qoro
{

namespace
{

int32_t Clamp16(int32_t v)
{
    return v > 32767 ? 32767 : (v < -32768 ? -32768 : v);
}

} // namespace

// ---- decoding and mixing ---------------------------------------------------------------------

int32_t QoroNativeSubDecoder::Decode(void* buffer, int bytes)
{
    return buffer ? Run(buffer, bytes, false) : 0;
}

int32_t QoroNativeSubDecoder::EmulateDecode(int bytes)
{
    const int32_t advanced = Run(nullptr, bytes, true);
    if (UsesDecodingBuffers())
    {
        // Emulated blocks hold no samples: every sounding slot decodes its block again before it
        // is next read.
        for (SegmentState& s : m_slots)
            if (s.life == 3 || s.life == 4)
                s.repositionPending = 1;
    }
    return advanced;
}

int32_t QoroNativeSubDecoder::Run(void* buffer, int bytes, bool emulate)
{
    if (!IsUsable() || bytes <= 0)
        return 0;
    const int frameSize = m_channels * 2;
    const int frames = bytes / frameSize;
    const SegmentState& current = m_slots[SLOT_CURRENT];
    if (m_switchPoint >= 0 && static_cast<int64_t>(frames) + current.framePosition >= m_switchPoint)
    {
        // Must be taken before the update, while the slot still holds the position just compared.
        // With a switch point of 1000, a position of 800 and 256 frames the offset is 200 frames,
        // which ReadSlot later fills with silence.
        m_switchOffset = m_switchPoint - current.framePosition;
        UpdateSegmentsStates();
    }
    const int whole = frames * frameSize;
    int32_t produced = 0;
    // A lone segment without a fade needs no summing, so it skips the mixing buffer.
    if (m_activeSegments == 1 && m_slots[SLOT_CURRENT].fadeLeft <= 0)
        produced =
            emulate ? EmulateDecodeSegment(whole, SLOT_CURRENT) : DecodeSegment(buffer, whole, SLOT_CURRENT);
    else if (m_activeSegments >= 1)
        produced = MixMultipleSegments(buffer, whole, emulate);
    for (int slot : {SLOT_DYING, SLOT_OLD, SLOT_CURRENT})
        if (m_slots[slot].life < 2)
            StopSegment(slot);
    return produced;
}

int32_t QoroNativeSubDecoder::MixMultipleSegments(void* buffer, int bytes, bool emulate)
{
    // Each 16-bit sample becomes a 32-bit sum, hence twice the bytes; the buffer only grows here
    // and is kept for later calls.
    if (!emulate && s_nbMixingBufferBytes < 2 * bytes)
    {
        QoroFree(s_pMixingBuffer);
        s_pMixingBuffer =
            static_cast<int32_t*>(QoroAlloc(static_cast<unsigned>(2 * bytes), QORO_MEM_DEFAULT));
        s_nbMixingBufferBytes = s_pMixingBuffer ? 2 * bytes : 0;
        if (!s_pMixingBuffer)
        {
            // Without a buffer nothing can be mixed, so the slots are marked as ended and Run
            // clears them.
            for (SegmentState& s : m_slots)
                s.life = 1;
            return 0;
        }
    }
    const int samples = bytes / 2;
    if (!emulate)
        std::memset(s_pMixingBuffer, 0, static_cast<std::size_t>(s_nbMixingBufferBytes));
    int16_t* out = static_cast<int16_t*>(buffer);
    int32_t largest = 0;
    for (int slot : {SLOT_DYING, SLOT_OLD, SLOT_CURRENT})
    {
        if (m_slots[slot].life < 3)
            continue;
        // The output doubles as scratch space for each slot's samples, so a slot has to be added
        // to the sums before the next one is decoded.
        int32_t n;
        if (slot == SLOT_CURRENT)
            n = emulate ? EmulateDecodeCurrentSegmentWithOffset(bytes)
                        : DecodeCurrentSegmentWithOffset(buffer, bytes);
        else
            n = emulate ? EmulateDecodeSegment(bytes, slot) : DecodeSegment(buffer, bytes, slot);
        // A null sample pointer still moves the slot's delay and fade on, so they keep pace during
        // emulation.
        MixSegmentInBuffer(emulate ? nullptr : out, n, slot);
        largest = std::max(largest, n);
    }
    // Clamping waits for the full sum: 30000 + 10000 - 12000 gives 28000, where clamping after the
    // second slot would give 20767.
    if (!emulate)
        for (int i = 0; i < samples; ++i)
            out[i] = static_cast<int16_t>(Clamp16(s_pMixingBuffer[i]));
    return largest;
}

void QoroNativeSubDecoder::MixSegmentInBuffer(const int16_t* samples, int bytes, int slot)
{
    SegmentState& s = m_slots[slot];
    const int channels = m_channels;
    int frames = bytes / (channels * 2);
    int32_t* mix = s_pMixingBuffer;
    int at = 0; // frame index into `samples`
    auto addFull = [&](int count)
    {
        if (samples)
            for (int i = at * channels; i < (at + count) * channels; ++i)
                mix[i] += samples[i];
    };

    // A delay of 300 with 512 frames ends in this call and leaves 212 frames for the fade; a
    // longer one carries its remainder over to the next call.
    const int32_t delay = s.fadeDelay;
    s.fadeDelay = std::max(0, delay - frames);
    if (delay > 0)
    {
        const int waited = std::min(frames, delay);
        // A fade-out waits at full level, a fade-in in silence.
        if (s.fadeStep < 0)
            addFull(waited);
        at += waited;
        frames -= waited;
    }
    // Kept because the division below can cut the new step to 0 when little gain remains, and the
    // sign is what later tells a fade-out.
    const int32_t step = s.fadeStep;
    if (s.fadeLeft > 0)
    {
        const int covered = std::min(frames, s.fadeLeft);
        // A dying slot is mixed only this once, so a fade longer than the buffer is steepened to
        // come down to about zero at its end.
        if (slot == SLOT_DYING && frames > 0 && frames < s.fadeLeft)
            s.fadeStep = -s.fadeGain / frames;
        int64_t gain = s.fadeGain;
        for (int f = 0; f < covered; ++f)
        {
            if (samples)
            {
                // A gain of 2^30 is full level: it becomes 32768 here and leaves the sample
                // unchanged, while 2^29 turns 20000 into 10000.
                const int32_t g = static_cast<int32_t>(gain >> 15);
                for (int c = 0; c < channels; ++c)
                {
                    const int i = (at + f) * channels + c;
                    mix[i] += static_cast<int32_t>((static_cast<int64_t>(samples[i]) * g) >> 15);
                }
            }
            gain += s.fadeStep;
        }
        s.fadeGain = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, gain)));
        s.fadeLeft = std::max(0, s.fadeLeft - covered);
        at += covered;
        frames -= covered;
    }
    // Also reached by a slot with no fade, whose step is 0 and whose frames are all added at full
    // level. After a fade-out the rest of the buffer gets nothing from this slot.
    if (s.fadeLeft == 0)
    {
        const bool fadingOut = s.fadeStep < 0 || step < 0;
        s.fadeDelay = s.fadeLength = s.fadeLeft = s.fadeStep = s.fadeGain = 0;
        if (fadingOut)
            s.life = 1;
        else
            addFull(frames);
    }
    if (slot == SLOT_DYING)
        s.life = 1;
}

void QoroNativeSubDecoder::StopSlotValues(int slot, int role)
{
    SegmentState stopped;
    stopped.role = role;
    m_slots[slot] = stopped;
}

void QoroNativeSubDecoder::StopSegment(int slot)
{
    // The buffer index, life and role have to be used before StopSlotValues overwrites the slot
    // with defaults.
    SegmentState& s = m_slots[slot];
    // Another slot may still read through the same buffer.
    if (s.decodingBuffer >= 0 && !IsBufferHeldElsewhere(s.decodingBuffer, slot))
        ReleaseDecodingBuffer(s.decodingBuffer);
    if (s.life == 1)
        --m_activeSegments;
    if (s.role == 1)
        m_hasData = false;
    StopSlotValues(slot, 0);
}

void QoroNativeSubDecoder::Reset()
{
    if (m_playlists)
        for (int p = 0; p < m_playlists->GetNbPlaylists(); ++p)
            m_playlists->ResetPlaylist(p);
    for (int i = 0; i < 3; ++i)
        StopSlotValues(i, 3 - i);
    m_switchPoint = -1;
    m_switchOffset = 0;
    m_activeSegments = 0;
    m_hasData = true;
    m_previousRule = m_currentRule = -1;
    m_previousState = m_currentState = m_targetState = -1;
    m_previousPlaylist = m_currentPlaylist = m_targetPlaylist = -1;
    m_resetFlag = true;
    m_previousElement.Reset();
    m_currentElement.Reset();
    m_nextElement.Reset();
}

void QoroNativeSubDecoder::GetState(NativeSubDecoderState& snapshot)
{
    if (snapshot.m_playlists && m_playlists)
        snapshot.m_playlists->SetState(*m_playlists);
    snapshot.m_previousState = m_previousState;
    snapshot.m_currentState = m_currentState;
    snapshot.m_targetState = m_targetState;
    snapshot.m_previousPlaylist = m_previousPlaylist;
    snapshot.m_currentPlaylist = m_currentPlaylist;
    snapshot.m_targetPlaylist = m_targetPlaylist;
    snapshot.m_resetFlag = m_resetFlag;
    snapshot.m_previousElement = m_previousElement;
    snapshot.m_currentElement = m_currentElement;
    snapshot.m_nextElement = m_nextElement;
    snapshot.m_previousRule = m_previousRule;
    snapshot.m_currentRule = m_currentRule;
    snapshot.m_activeSegments = m_activeSegments;
    for (int i = 0; i < 3; ++i)
        snapshot.m_slots[i] = m_slots[i];
    snapshot.m_switchPoint = m_switchPoint;
    snapshot.m_switchOffset = m_switchOffset;
    snapshot.m_hasData = m_hasData;
}

void QoroNativeSubDecoder::SetState(NativeSubDecoderState& snapshot)
{
    if (snapshot.m_playlists && m_playlists)
        m_playlists->SetState(*snapshot.m_playlists);
    m_previousState = snapshot.m_previousState;
    m_currentState = snapshot.m_currentState;
    m_targetState = snapshot.m_targetState;
    m_previousPlaylist = snapshot.m_previousPlaylist;
    m_currentPlaylist = snapshot.m_currentPlaylist;
    m_targetPlaylist = snapshot.m_targetPlaylist;
    m_resetFlag = snapshot.m_resetFlag;
    m_previousElement = snapshot.m_previousElement;
    m_currentElement = snapshot.m_currentElement;
    m_nextElement = snapshot.m_nextElement;
    m_previousRule = snapshot.m_previousRule;
    m_currentRule = snapshot.m_currentRule;
    m_activeSegments = snapshot.m_activeSegments;
    // Positions come back with the slots, but the stream is not moved here; the PCM reader seeks
    // when it finds the stream elsewhere.
    for (int i = 0; i < 3; ++i)
        m_slots[i] = snapshot.m_slots[i];
    m_switchPoint = snapshot.m_switchPoint;
    m_switchOffset = snapshot.m_switchOffset;
    m_hasData = snapshot.m_hasData;
}

// ---- the reading loop ------------------------------------------------------------------------

int32_t QoroNativeSubDecoder::DecodeSegment(void* buffer, int bytes, int slot)
{
    return ReadSlot(slot, static_cast<unsigned char*>(buffer), bytes, false, false);
}

int32_t QoroNativeSubDecoder::DecodeCurrentSegmentWithOffset(void* buffer, int bytes)
{
    return ReadSlot(SLOT_CURRENT, static_cast<unsigned char*>(buffer), bytes, true, false);
}

int32_t QoroNativeSubDecoder::EmulateDecodeSegment(int bytes, int slot)
{
    return ReadSlot(slot, nullptr, bytes, false, true);
}

int32_t QoroNativeSubDecoder::EmulateDecodeCurrentSegmentWithOffset(int bytes)
{
    return ReadSlot(SLOT_CURRENT, nullptr, bytes, true, true);
}

int32_t QoroNativeSubDecoder::ReadSlot(int slot, unsigned char* out, int bytes, bool withOffset, bool emulate)
{
    if (!IsUsable())
        return 0;
    SegmentState& s = m_slots[slot];
    const int frameSize = m_channels * 2;
    int frames = bytes / frameSize;
    int produced = 0;
    if (withOffset && m_switchOffset > 0)
    {
        // Run sets the offset to no more than the frames it asks for, so one call uses it up. The
        // silence counts as produced output.
        const int silence = std::min(frames, m_switchOffset);
        if (out)
            std::memset(out, 0, static_cast<std::size_t>(silence) * frameSize);
        produced += silence;
        frames -= silence;
        m_switchOffset = 0;
    }
    int idle = 0;
    while (frames > 0 && s.segment >= 0 && s.life >= 3)
    {
        const int32_t n = ReadFrames(
            slot, out ? out + static_cast<std::size_t>(produced) * frameSize : nullptr, frames, emulate);
        if (n < 0)
        {
            s.life = 1;
            break;
        }
        produced += n;
        frames -= n;
        // Two passes in a row without a frame: a zero-length play or a loop start past its end cue
        // would repeat for ever.
        idle = n == 0 ? idle + 1 : 0;
        if (idle >= 2)
        {
            s.life = 1;
            break;
        }
        // The end cue is inclusive, so a play is complete only once the position lies beyond it.
        if (s.framePosition <= s.endCue)
            continue;
        // The first play may start elsewhere, but repeats begin at cue 1. This has to precede the
        // decrement, which ends the equality tested here, and the seek, which uses the new loop
        // start.
        if (s.playCount >= 2 && s.playsLeft == s.playCount)
            s.loopStart = Cue(s.segment, 1);
        // A count that starts at 0 or below moves away from 0 and so keeps repeating until
        // something else ends the slot.
        --s.playsLeft;
        if (s.playsLeft == 0)
        {
            // The last play may run on to the segment's last cue, so the end test for life 4 below
            // has to see the moved cue.
            if (s.playsToEnd == 1)
                s.endCue = LastCue(s.segment);
            if (s.role == 1 || withOffset)
                UpdateSegmentsStates();
        }
        if (s.life == 3)
        {
            if (s.playsLeft != 0)
                SeekSlot(-1, slot, emulate);
        }
        else if (s.life == 4 && s.framePosition > s.endCue)
        {
            s.life = 1;
            break;
        }
    }
    // A slot in role 3 that is read without an offset sounds for this one call and then ends.
    if (s.role == 3 && !withOffset)
        s.life = 1;
    return produced * frameSize;
}

} // namespace qoro
