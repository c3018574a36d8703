/*
 * Chooses which music segments sound and how they fade when the playlist advances or the state
 * changes. SetState records the target and looks up its transition rule; the rule either sets a
 * switch point to wait for or leads straight to UpdateSegmentsStates. That method fetches the next
 * playlist element, pushes the current slot to old and the old one to dying as needed, then sets
 * up the current slot. The three slots can share decoding buffers, so a buffer is released only
 * when no other slot holds it. Positions, delays and fade lengths are counted in frames.
 */
#include "extern/qoro/src/QoroNativeSubDecoder.h"

#include "extern/qoro/src/NativePlaylistsManager.h"
#include "extern/qoro/src/QoroLog.h"
#include "extern/qoro/src/QoroMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qoro
{

namespace
{

/// Fade and delay lengths stay well inside 32 bits whatever the file's times say.
const int64_t kMaxFadeFrames = 1 << 28;

} // namespace

// Static, so all decoders share this one buffer and its size; Clean frees it for all of them at
// once.
int32_t* QoroNativeSubDecoder::s_pMixingBuffer = nullptr;
int32_t QoroNativeSubDecoder::s_nbMixingBufferBytes = 0;

NativeSubDecoderState::NativeSubDecoderState(const NativePlaylistsManager* playlists)
{
    // The state owns this copy and its destructor deletes it. The allocation can fail, which is
    // why IsValid tests the pointer before asking the manager.
    if (playlists)
        m_playlists = QoroNew<NativePlaylistsManager>(*playlists);
}

NativeSubDecoderState::~NativeSubDecoderState()
{
    QoroDelete(m_playlists);
}

bool NativeSubDecoderState::IsValid() const
{
    return m_playlists && m_playlists->IsValid();
}

QoroNativeSubDecoder::QoroNativeSubDecoder(StreamCursorInterface* stream, const NativeChunks* chunks,
                                           DecoderNative* tables, NativePlaylistsManager* playlists)
    : m_stream(stream), m_tables(tables), m_playlists(playlists)
{
    if (chunks)
    {
        m_formatTag = chunks->format.formatTag;
        m_channels = chunks->format.channels;
        m_rate = static_cast<int32_t>(chunks->format.sampleRate);
        m_blockAlign = chunks->format.blockAlign;
        m_bitsPerSample = 16;
        m_dataOffset = static_cast<int32_t>(chunks->GetDataOffset());
    }
    for (int i = 0; i < 3; ++i)
        StopSlotValues(i, 3 - i);
    // The output frame is channels × 2 bytes and the loops index buffers by it: refuse what cannot
    // be decoded before anything else looks at the format.
    if (m_channels <= 0 || m_channels > 8)
        Refuse("channel count outside 1..8");
    else if (m_rate <= 0)
        Refuse("sample rate");
}

void QoroNativeSubDecoder::Refuse(const char* why)
{
    // A format whose three fields are all zero is refused without a log line.
    if (m_channels != 0 || m_rate != 0 || m_blockAlign != 0)
        QORO_PRINT(1, "Native music format refused: %s\n", why);
    m_channels = 0;
    m_rate = 0;
    m_blockAlign = 0;
    m_bitsPerSample = 0;
}

TrackParams QoroNativeSubDecoder::GetTrackParams() const
{
    TrackParams p;
    p.numChannels = m_channels;
    p.samplingRate = m_rate;
    p.bitsPerSample = m_channels > 0 ? 16 : 0;
    p.numSamples = 0;
    return p;
}

void QoroNativeSubDecoder::Clean()
{
    QoroFree(s_pMixingBuffer);
    s_pMixingBuffer = nullptr;
    s_nbMixingBufferBytes = 0;
}

const AudioSegmentInfo* QoroNativeSubDecoder::Segment(int index) const
{
    if (!m_tables || index < 0 || index >= static_cast<int>(m_tables->m_segments.size()))
        return nullptr;
    return &m_tables->m_segments[static_cast<std::size_t>(index)];
}

// An unknown segment counts as having no cues, so callers can loop up to the result without
// checking the segment first.
int32_t QoroNativeSubDecoder::CueCount(int segment) const
{
    if (!m_tables || segment < 0 || segment >= static_cast<int>(m_tables->m_cues.size()))
        return 0;
    return static_cast<int32_t>(m_tables->m_cues[static_cast<std::size_t>(segment)].size());
}

int32_t QoroNativeSubDecoder::Cue(int segment, int index) const
{
    const int32_t count = CueCount(segment);
    // A negative index picks the last cue. A cue that does not exist reads as 0, which callers
    // cannot tell from a real cue at frame 0.
    if (index < 0)
        index = count - 1;
    if (index < 0 || index >= count)
        return 0;
    return m_tables->m_cues[static_cast<std::size_t>(segment)][static_cast<std::size_t>(index)];
}

int32_t QoroNativeSubDecoder::LastCue(int segment) const
{
    return Cue(segment, -1);
}

int32_t QoroNativeSubDecoder::FramesOf(float seconds) const
{
    // Times from the file may be negative, infinite or not a number; all of these become 0, which
    // the callers treat as no fade or no delay.
    if (!std::isfinite(seconds) || seconds <= 0.0f)
        return 0;
    const float product = static_cast<float>(m_rate) * seconds;
    // Compared as float before the cast, because converting a value too large for the integer type
    // would be undefined. At 48000 Hz, 0.5 s gives 24000 frames, and times beyond about 5592 s
    // stop at the cap.
    if (!(product < static_cast<float>(kMaxFadeFrames)))
        return static_cast<int32_t>(kMaxFadeFrames);
    return static_cast<int32_t>(static_cast<int64_t>(product));
}

// ---- playlists -------------------------------------------------------------------------------

PlaylistElement* QoroNativeSubDecoder::GetPlaylistElement(int playlist, int mode)
{
    // Without a manager there is no element, which callers handle as having nothing more to play.
    return m_playlists ? m_playlists->GetPlaylistElement(playlist, mode, 0) : nullptr;
}

PlaylistElement* QoroNativeSubDecoder::PeekAtNextPlaylistElement(int playlist)
{
    return m_playlists ? m_playlists->PeekAtNextPlaylistElement(playlist) : nullptr;
}

void QoroNativeSubDecoder::ResetPlaylist(int playlist)
{
    if (m_playlists)
        m_playlists->ResetPlaylist(playlist);
}

void QoroNativeSubDecoder::SetPlaylistToPreviousState(int playlist)
{
    if (m_playlists)
        m_playlists->SetPlaylistToPreviousState(playlist);
}

void QoroNativeSubDecoder::TransposePlaylistParameters(int from, int to)
{
    if (m_playlists)
        m_playlists->TransposePlaylistParameters(from, to);
}

int32_t QoroNativeSubDecoder::GetNbPlaylists() const
{
    return m_playlists ? m_playlists->GetNbPlaylists() : 0;
}

// ---- states and rules ------------------------------------------------------------------------

void QoroNativeSubDecoder::SetState(int state)
{
    // An unknown state, missing tables or an unusable decoder leaves the present target as it was.
    if (!m_tables || state < 0 || state >= static_cast<int>(m_tables->m_states.size()) || !IsUsable())
        return;
    m_targetState = state;
    if (m_currentState >= 0)
    {
        // Cleared first, so that a state pair without a table cell does not inherit the rule of an
        // earlier change. Rows are the state being left, columns the state being entered.
        m_currentRule = -1;
        m_resetFlag = false;
        if (m_currentState < static_cast<int>(m_tables->m_transitions.size()))
        {
            const QoroVector<TransitionParams>& row =
                m_tables->m_transitions[static_cast<std::size_t>(m_currentState)];
            if (state < static_cast<int>(row.size()))
            {
                m_currentRule = row[static_cast<std::size_t>(state)].rule;
                m_resetFlag = row[static_cast<std::size_t>(state)].reset != 0;
            }
        }
    }
    m_targetPlaylist = m_tables->m_states[static_cast<std::size_t>(state)];
    // The very first state starts at once. A later change whose cell names no rule only records
    // the target here and leaves the slots alone.
    if (m_currentRule >= 0 && m_currentRule < static_cast<int>(m_tables->m_rules.size()))
        InterpretTransitionRule(m_currentRule);
    else if (m_currentState == -1)
        UpdateSegmentsStates();
}

void QoroNativeSubDecoder::InterpretTransitionRule(int rule)
{
    const TransitionRule& r = m_tables->m_rules[static_cast<std::size_t>(rule)];
    const SegmentState& current = m_slots[SLOT_CURRENT];
    if (r.syncKind != 0 && current.segment >= 0)
    {
        if (const PlaylistElement* next = PeekAtNextPlaylistElement(m_targetPlaylist))
        {
            // Here the change is only scheduled: the slots stay as they are and just the switch
            // point is set. If the next segment plays from its start, the point moves earlier so
            // that its cue 1 falls on the current segment's cue 2: with cues at 24000 and 96000 it
            // becomes 72000.
            m_switchPoint = Cue(current.segment, 2);
            if (next->startAtSegmentStart == 1)
                m_switchPoint -= Cue(next->segment, 1);
            return;
        }
    }
    UpdateSegmentsStates();
}

void QoroNativeSubDecoder::UpdateSegmentsStates()
{
    const int32_t playlist = m_targetPlaylist;
    const TransitionRule* rule = nullptr;
    // A change between two states whose cell names no rule is made like a change within a state.
    const bool ruled = m_currentRule >= 0 && m_currentRule < static_cast<int>(m_tables->m_rules.size());
    // In this branch the rule pointer stays null, which the update methods below read as a change
    // without fades from a rule. A segment of -1 marks that there is nothing to play next.
    if (m_targetState == m_currentState || m_currentState == -1 || !ruled)
    {
        const PlaylistElement* element = GetPlaylistElement(playlist, 0);
        if (element)
            m_nextElement = *element;
        else
            m_nextElement.segment = -1;
    }
    else
    {
        rule = &m_tables->m_rules[static_cast<std::size_t>(m_currentRule)];
        ApplyTransitionRule(*rule);
    }

    if (m_nextElement.segment >= 0)
    {
        // Asked before m_currentElement is replaced at the end, since the answer depends on
        // whether the element now playing runs to its end.
        const bool extra = IsExtraSegmentNeeded(rule);
        if (extra && m_activeSegments <= 2)
            ++m_activeSegments;
        if (m_activeSegments > 2)
        {
            // The order matters: old is copied to dying before current is copied to old, and the
            // current slot is refilled last. Any other order would overwrite a segment that still
            // has to fade out.
            UpdateDyingSegmentState(rule);
            UpdateOldSegmentState(rule);
        }
        else if (m_activeSegments == 2)
            UpdateOldSegmentState(rule);
        UpdateCurrentSegmentState(rule, extra);

        SegmentState& current = m_slots[SLOT_CURRENT];
        // The slot holds another segment now: its decoded block (if any) is refilled where it
        // starts reading, whatever frame that is.
        current.repositionPending = 1;
        m_switchPoint = -1;
        // The next switch can be planned only during the last play; with more plays left the
        // segment loops first and the point stays -1.
        if (current.playsLeft == 1)
        {
            if (const PlaylistElement* next = PeekAtNextPlaylistElement(playlist))
            {
                if (next->startAtSegmentStart == 1)
                    m_switchPoint = Cue(current.segment, 2) - Cue(next->segment, 1);
                else if (m_nextElement.playsToEnd == 1)
                    m_switchPoint = Cue(current.segment, 2);
            }
        }
    }
    else
        UpdateCurrentSegmentState(rule, false);

    // Each previous value is saved before its current one is replaced. ApplyTransitionRule relies
    // on this history when it returns to the previous playlist.
    m_previousState = m_currentState;
    m_currentState = m_targetState;
    m_previousPlaylist = m_currentPlaylist;
    m_currentPlaylist = m_targetPlaylist;
    m_previousElement = m_currentElement;
    m_currentElement = m_nextElement;
    m_previousRule = m_currentRule;
}

void QoroNativeSubDecoder::ApplyTransitionRule(const TransitionRule& rule)
{
    // Switch mode 1 carries on from the position of a sounding segment, so it first settles which
    // one. A result of 2 keeps the current segment; 1 means it has not taken over yet, so the old
    // segment and its playlist are used instead.
    const int32_t life = GetNextDyingSegmentLifeState();
    const PlaylistElement* element;
    if (rule.switchMode == 1)
    {
        if (life == 2)
            TransposePlaylistParameters(m_currentPlaylist, m_targetPlaylist);
        else
        {
            if (m_currentPlaylist == m_previousPlaylist)
                SetPlaylistToPreviousState(m_previousPlaylist);
            TransposePlaylistParameters(m_previousPlaylist, m_targetPlaylist);
            SwapOldAndCurrentSegments();
        }
        element = GetPlaylistElement(m_targetPlaylist, 1);
        if (FramesOf(rule.fadeOutTime) <= 0)
        {
            // With no fade-out nothing may keep sounding beside the new segment, so the other live
            // slots are dropped and taken off the active count.
            for (int slot : {SLOT_OLD, SLOT_DYING})
            {
                if (m_slots[slot].life > 2)
                {
                    m_slots[slot].life = 0;
                    --m_activeSegments;
                }
            }
        }
    }
    else
    {
        if (m_resetFlag)
        {
            // The flag is cleared after use, so one state change resets the playlist once.
            ResetPlaylist(m_targetPlaylist);
            m_resetFlag = false;
        }
        element = GetPlaylistElement(m_targetPlaylist, 0);
    }
    if (!element)
        m_nextElement.segment = -1;
    else
    {
        m_nextElement = *element;
        // The rule's settings replace the element's own, but only in this copy; the playlist's
        // element is not changed.
        m_nextElement.switchMode = static_cast<int32_t>(rule.switchMode);
        m_nextElement.startAtSegmentStart = static_cast<int32_t>(rule.startAtSegmentStart);
    }
}

int32_t QoroNativeSubDecoder::GetNextDyingSegmentLifeState() const
{
    // Answers 1 while the current segment is still coming in: either its gain is below the old
    // segment's or it has not reached its cue 1. Otherwise, and with a single active segment, the
    // answer is 2.
    if (m_activeSegments > 1)
    {
        const SegmentState& current = m_slots[SLOT_CURRENT];
        if (m_currentElement.switchMode == 1)
        {
            if (m_targetState != m_currentState && current.fadeGain < m_slots[SLOT_OLD].fadeGain)
                return 1;
        }
        else if (m_currentElement.startAtSegmentStart == 1 && current.framePosition < Cue(current.segment, 1))
            return 1;
    }
    return 2;
}

void QoroNativeSubDecoder::SwapOldAndCurrentSegments()
{
    // Whole slots trade places, with position, fade and buffer, so only the roles have to be set
    // again.
    std::swap(m_slots[SLOT_OLD], m_slots[SLOT_CURRENT]);
    m_slots[SLOT_CURRENT].role = 1;
    m_slots[SLOT_OLD].role = 2;
}

bool QoroNativeSubDecoder::IsExtraSegmentNeeded(const TransitionRule* rule) const
{
    if (m_activeSegments == 0)
        return true;
    if (m_activeSegments < 0)
        return false;
    // A second slot is needed when the two segments overlap: under a rule through sync or a
    // fade-out, without one when the current element plays to its end or the next starts ahead of
    // its cue 1.
    if (rule)
        return rule->syncKind != 0 || FramesOf(rule->fadeOutTime) > 0;
    return m_currentElement.playsToEnd == 1 || m_nextElement.startAtSegmentStart == 1;
}

bool QoroNativeSubDecoder::IsBufferHeldElsewhere(int32_t buffer, int slot) const
{
    for (int other = 0; other < 3; ++other)
        if (other != slot && m_slots[other].decodingBuffer == buffer)
            return true;
    return false;
}

void QoroNativeSubDecoder::OverwriteSlot(int to, int from)
{
    // The copied slot shares its buffer with the source slot. The buffer it held before is
    // released first, unless another slot still reads from it, as it could not be found again
    // afterwards.
    const int32_t held = m_slots[to].decodingBuffer;
    if (held >= 0 && !IsBufferHeldElsewhere(held, to))
        ReleaseDecodingBuffer(held);
    m_slots[to] = m_slots[from];
}

void QoroNativeSubDecoder::UpdateDyingSegmentState(const TransitionRule* rule)
{
    OverwriteSlot(SLOT_DYING, SLOT_OLD);
    SegmentState& s = m_slots[SLOT_DYING];
    s.role = 3;
    s.life = 4;
    int32_t b;
    // A running fade goes on over its remaining frames. A fade length of 0 means full level
    // whatever the gain field holds, so the gain is set to unity and a short 256-frame fade is
    // used. A rule's fade-out time overrides both.
    if (s.fadeLength != 0)
        b = s.fadeLeft;
    else
    {
        s.fadeGain = kUnityGain;
        b = 256;
    }
    if (rule)
        b = FramesOf(rule->fadeOutTime);
    const int32_t end = s.playsToEnd == 1 ? LastCue(s.segment) : Cue(s.segment, 2);
    // The fade may not outlast the segment. The end frame is included: at position 900 with the
    // end at 1000, at most 101 frames remain.
    b = static_cast<int32_t>(std::min<int64_t>(b, static_cast<int64_t>(end) - s.framePosition + 1));
    if (b < 0)
        b = 0;
    s.fadeLength = b;
    s.fadeLeft = b;
    if (b > 0)
        s.fadeStep = -s.fadeGain / b;
}

void QoroNativeSubDecoder::UpdateOldSegmentState(const TransitionRule* rule)
{
    const int32_t ownFadeLength = m_slots[SLOT_CURRENT].fadeLength;
    OverwriteSlot(SLOT_OLD, SLOT_CURRENT);
    SegmentState& s = m_slots[SLOT_OLD];
    s.role = 2;
    // Zero fade fields mean full level, not silence. The segment sounds for one last play and then
    // ends.
    auto playOutWithoutFade = [&s]()
    {
        s.fadeDelay = s.fadeLength = s.fadeLeft = s.fadeStep = s.fadeGain = 0;
        s.playCount = s.playsLeft = 1;
        s.life = 4;
    };
    if (!rule)
    {
        playOutWithoutFade();
        return;
    }
    s.playsToEnd = static_cast<int32_t>(rule->playsToEnd);
    int64_t fade = FramesOf(rule->fadeOutTime);
    if (fade <= 0)
    {
        playOutWithoutFade();
        return;
    }
    const int64_t d = FramesOf(rule->fadeOutDelay);
    const int32_t p = s.framePosition;
    int64_t reference = 0;
    int64_t delay;
    bool bounded = true;
    switch (rule->syncKind)
    {
    // Kind 0 counts from the present position. Unless this is the last play, the segment may go on
    // looping under the fade, so the fade is not cut to the segment's end.
    case 0:
        reference = p;
        delay = d;
        bounded = s.playsLeft == 1;
        break;
    case 4:
    case 5:
    {
        const int32_t count = CueCount(s.segment);
        // Takes the first cue after the position, with kind 5 skipping cues 0 to 2. At position
        // 1000 and a next cue at 4000, the fade waits 3000 frames plus the rule's delay. If there
        // is no later cue, the reference stays 0.
        for (int i = rule->syncKind == 4 ? 0 : 3; i < count; ++i)
        {
            if (Cue(s.segment, i) > p)
            {
                reference = Cue(s.segment, i);
                break;
            }
        }
        delay = reference - p + d;
        break;
    }
    case 6:
        reference = Cue(s.segment, 2);
        delay = reference - p + d;
        break;
    default:
        delay = -static_cast<int64_t>(p) + d;
        break;
    }
    // A negative delay means the fade should already have begun, so the missed part is taken off:
    // a delay of -300 turns 1000 frames into 700 starting now.
    if (delay < 0)
    {
        fade = std::max<int64_t>(0, fade + delay);
        delay = 0;
    }
    if (bounded)
    {
        const int32_t end = rule->playsToEnd == 1 ? LastCue(s.segment) : Cue(s.segment, 2);
        fade = std::min<int64_t>(fade, end - reference + 1);
    }
    if (fade <= 0)
    {
        // A fade shortened to nothing is no fade: the segment plays out to its end cue.
        playOutWithoutFade();
        return;
    }
    // A segment that was itself still fading starts from the gain it has reached, which avoids a
    // jump in level.
    const int32_t startGain = ownFadeLength == 0 ? kUnityGain : s.fadeGain;
    s.fadeDelay = static_cast<int32_t>(std::min<int64_t>(delay, INT32_MAX));
    s.fadeLength = s.fadeLeft = static_cast<int32_t>(fade);
    s.fadeGain = startGain;
    s.fadeStep = -startGain / static_cast<int32_t>(fade);
    if (bounded)
    {
        s.playCount = s.playsLeft = 1;
        s.life = 4;
    }
}

void QoroNativeSubDecoder::UpdateCurrentSegmentState(const TransitionRule* rule, bool extra)
{
    SegmentState& s = m_slots[SLOT_CURRENT];
    const PlaylistElement& next = m_nextElement;
    const int32_t switchOffset = m_switchOffset;
    auto noFade = [&s]() { s.fadeDelay = s.fadeLength = s.fadeLeft = s.fadeStep = s.fadeGain = 0; };
    if (next.segment < 0)
    {
        // With nothing to follow, the present segment finishes its last play at full level and no
        // switch is planned.
        m_switchPoint = -1;
        s.playCount = s.playsLeft = 1;
        s.life = 4;
        noFade();
        return;
    }
    s.segment = next.segment;
    // Mode 1 keeps the frame position, loop start and play counts of the slot and changes only the
    // segment, so the new one continues from the same frame. The byte position is worked out again
    // for the new segment.
    if (next.switchMode == 1)
        s.bytePosition = GetBytePositionFromSampleOffset(s.framePosition);
    else
    {
        s.loopStart = next.startAtSegmentStart == 1 ? Cue(s.segment, 0) : Cue(s.segment, 1);
        s.playCount = s.playsLeft = next.playCount;
        s.playsToEnd = next.playsToEnd;
        s.endCue = Cue(s.segment, 2);
        // An offset of -480 starts the segment at frame 480 instead of at its loop start.
        s.framePosition = switchOffset < 0 ? -switchOffset : s.loopStart;
        // A negative offset places this start only; later starts do not see it again.
        if (switchOffset < 0)
            m_switchOffset = 0;
        s.bytePosition = GetBytePositionFromSampleOffset(s.framePosition);
        s.life = 3;
    }
    // Each sounding slot reads through its own decoded block: the current one needs a fresh buffer
    // when the old slot keeps sounding with the buffer they shared.
    const SegmentState& old = m_slots[SLOT_OLD];
    const bool shared = s.decodingBuffer >= 0 && old.decodingBuffer == s.decodingBuffer && old.life >= 3;
    if (UsesDecodingBuffers() && (extra || shared))
    {
        if (s.decodingBuffer >= 0 && !IsBufferHeldElsewhere(s.decodingBuffer, SLOT_CURRENT))
            ReleaseDecodingBuffer(s.decodingBuffer);
        s.decodingBuffer = GetDecodingBuffer();
        s.repositionPending = 0;
    }

    if (!rule)
    {
        noFade();
        return;
    }
    int64_t fade = FramesOf(rule->fadeInTime);
    if (fade <= 0)
    {
        noFade();
        return;
    }
    int64_t delay;
    int64_t reference = 0;
    // The fade-in is placed by when it should end. At 48000 Hz, a 1 s fade ending at 1.5 s waits
    // 24000 frames; one ending at 0.5 s gets a delay of -24000, which halves its length below.
    // FramesOf turns negative times into 0, so the sign is handled apart.
    if (rule->syncKind == 0)
    {
        const float in = std::isfinite(rule->fadeInTime) && rule->fadeInTime > 0 ? rule->fadeInTime : 0.0f;
        const float end =
            std::isfinite(rule->fadeInEndTime) && rule->fadeInEndTime > 0 ? rule->fadeInEndTime : 0.0f;
        const float gap = end - in;
        delay = gap >= 0 ? FramesOf(gap) : -static_cast<int64_t>(FramesOf(-gap));
        if (next.switchMode != 0)
            reference = s.framePosition;
        else
            reference = next.startAtSegmentStart != 0 ? 0 : Cue(s.segment, 1);
    }
    else if (rule->syncKind == 6 && next.switchMode == 0)
    {
        // The switch offset shifts the fade along with the start. A segment played from its
        // beginning also waits for its cue 1, since the end time is counted from there.
        delay = static_cast<int64_t>(FramesOf(rule->fadeInEndTime)) - fade + switchOffset;
        if (next.startAtSegmentStart == 1)
            delay += Cue(s.segment, 1);
        reference = next.startAtSegmentStart == 1 ? 0 : Cue(s.segment, 1);
    }
    else
        delay = s.fadeDelay;
    if (delay < 0)
    {
        fade = std::max<int64_t>(0, fade + delay);
        delay = 0;
    }
    // Only the last play limits the fade; with more plays left it may run on across the loop.
    if (s.playsLeft == 1)
    {
        const int32_t end = rule->playsToEnd == 1 ? LastCue(s.segment) : Cue(s.segment, 2);
        fade = std::min<int64_t>(fade, end - reference + 1);
    }
    if (fade <= 0)
    {
        noFade();
        return;
    }
    s.fadeDelay = static_cast<int32_t>(std::min<int64_t>(delay, INT32_MAX));
    s.fadeLength = s.fadeLeft = static_cast<int32_t>(fade);
    // The fade length is above 0 here, so the division is valid. It rounds down, so the ramp from
    // 0 may end slightly below unity but does not pass it.
    s.fadeStep = kUnityGain / static_cast<int32_t>(fade);
    s.fadeGain = 0;
}

} // namespace qoro
