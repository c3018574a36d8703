#pragma once

#include "extern/qoro/src/DecoderNative.h"
#include "extern/qoro/src/PlaylistElement.h"
#include "extern/qoro/src/TrackParams.h"

#include <cstdint>

namespace qoro
{

class NativePlaylistsManager;
class StreamCursorInterface;

/// One sounding segment of native music: where it reads, how often it repeats, its fade.
struct SegmentState
{
    /// Segment index, −1 for none.
    int32_t segment = -1;
    /// 1 current, 2 old, 3 dying, 0 stopped.
    int32_t role = 0;
    int32_t bytePosition = 0;
    int32_t framePosition = 0;
    /// Frame where a repeated play restarts.
    int32_t loopStart = 0;
    /// Last frame of the present play, inclusive.
    int32_t endCue = 0;
    int32_t playCount = 1;
    /// Plays still to come, the present one included.
    int32_t playsLeft = 1;
    /// 1: on the last play, continue from the end cue to the segment's last frame.
    int32_t playsToEnd = 0;
    /// 0 stopped and no longer counted; 1 to be stopped; 2 idle; 3 playing, repeats allowed;
    /// 4 playing out: stops once past its end cue.
    int32_t life = 2;
    /// Frames before the fade begins.
    int32_t fadeDelay = 0;
    int32_t fadeLength = 0;
    int32_t fadeLeft = 0;
    /// Gain change per frame (2^30 is 1.0).
    int32_t fadeStep = 0;
    int32_t fadeGain = 0;
    /// The slot's decoded-block buffer (ADPCM), −1 for none.
    int32_t decodingBuffer = -1;
    /// The decoded-block buffer must be refilled at the frame position before the next read.
    uint8_t repositionPending = 0;
};

/// A whole copy of a sub-decoder's playback state, with its own copy of the playlists. Destroying
/// it frees that copy.
class NativeSubDecoderState
{
public:
    /// Copies `playlists`; `IsValid` tells whether the copy was made.
    explicit NativeSubDecoderState(const NativePlaylistsManager* playlists);
    virtual ~NativeSubDecoderState();
    NativeSubDecoderState(const NativeSubDecoderState&) = delete;
    NativeSubDecoderState& operator=(const NativeSubDecoderState&) = delete;

    bool IsValid() const;

    NativePlaylistsManager* m_playlists = nullptr;
    int32_t m_previousState = -1;
    int32_t m_currentState = -1;
    int32_t m_targetState = -1;
    int32_t m_previousPlaylist = -1;
    int32_t m_currentPlaylist = -1;
    int32_t m_targetPlaylist = -1;
    bool m_resetFlag = true;
    PlaylistElement m_previousElement;
    PlaylistElement m_currentElement;
    PlaylistElement m_nextElement;
    int32_t m_previousRule = -1;
    int32_t m_currentRule = -1;
    int32_t m_activeSegments = 0;
    SegmentState m_slots[3];
    int32_t m_switchPoint = -1;
    int32_t m_switchOffset = 0;
    bool m_hasData = true;
};

/// The state machine of interactive music: which segment plays, when the next one starts and how
/// up to three segments overlap while one hands over to the next; mixes the sounding segments into
/// 16-bit output. Reading a segment's samples is left to the encoding's subclass. Runs on the thread
/// that decodes its cursor; the mixing buffer is shared by every instance.
class QoroNativeSubDecoder
{
public:
    /// Slot indices, in field order.
    enum
    {
        SLOT_DYING = 0,
        SLOT_OLD = 1,
        SLOT_CURRENT = 2
    };
    /// 2^30, a gain of 1.0.
    static const int32_t kUnityGain = 1 << 30;

    /// `playlists` is the cursor's own copy; the other tables are the decoder's, shared.
    QoroNativeSubDecoder(StreamCursorInterface* stream, const NativeChunks* chunks, DecoderNative* tables,
                         NativePlaylistsManager* playlists);
    virtual ~QoroNativeSubDecoder() = default;
    QoroNativeSubDecoder(const QoroNativeSubDecoder&) = delete;
    QoroNativeSubDecoder& operator=(const QoroNativeSubDecoder&) = delete;

    virtual bool HasData() { return m_hasData; }
    /// Positions are set by states and playlists: always 0.
    virtual int32_t Seek(int position) = 0;
    /// Playlists restart, every slot stops, no current state.
    virtual void Reset();

    /// A request for music state `state` (an index of the state table).
    void SetState(int state);
    /// Bytes produced (whole frames only).
    int32_t Decode(void* buffer, int bytes);
    /// Bytes advanced: every step of `Decode` without producing samples.
    int32_t EmulateDecode(int bytes);
    virtual void GetState(NativeSubDecoderState& snapshot);
    virtual void SetState(NativeSubDecoderState& snapshot);
    TrackParams GetTrackParams() const;
    /// False when the format cannot be decoded (construction refused it).
    bool IsUsable() const { return m_channels > 0; }
    /// Frees the mixing buffer shared by every instance (engine destruction).
    static void Clean();

    /// Used from the playlists' callers.
    PlaylistElement* GetPlaylistElement(int playlist, int mode);
    PlaylistElement* PeekAtNextPlaylistElement(int playlist);
    void ResetPlaylist(int playlist);
    void SetPlaylistToPreviousState(int playlist);
    void TransposePlaylistParameters(int from, int to);
    int32_t GetNbPlaylists() const;

    /// Read access for tests and the cursor.
    const SegmentState& GetSlot(int slot) const { return m_slots[slot]; }
    int32_t GetActiveSegments() const { return m_activeSegments; }
    int32_t GetSwitchPoint() const { return m_switchPoint; }
    int32_t GetCurrentState() const { return m_currentState; }

    /// The segment start of the next update; the subclass calls it when the current slot finishes
    /// its last play.
    void UpdateSegmentsStates();
    /// Moves a slot to `frame` of its segment: 0 on success, −1 (with a level-4 line) when the frame
    /// lies beyond the segment, or the stream's error. A negative frame is the slot's loop start.
    virtual int32_t Seek(int frame, int slot) = 0;

protected:
    /// Reads one slot's frames as 16-bit interleaved samples; bytes written.
    virtual int32_t DecodeSegment(void* buffer, int bytes, int slot);
    /// The current slot, starting with the switch offset's frames of silence.
    virtual int32_t DecodeCurrentSegmentWithOffset(void* buffer, int bytes);
    virtual int32_t EmulateDecodeSegment(int bytes, int slot);
    virtual int32_t EmulateDecodeCurrentSegmentWithOffset(int bytes);
    virtual int32_t GetBytePositionFromSampleOffset(int frame) = 0;
    /// A free decoded-block buffer, marked in use; −1 when none (or not used by the encoding).
    virtual int32_t GetDecodingBuffer() { return -1; }
    virtual void ReleaseDecodingBuffer(int) {}
    virtual void SetDecodingBufferToSegmentPosition(int) {}

    /// Reads up to `maxFrames` frames of the slot's present play (never past its end cue) into
    /// `out` (null when emulating); frames produced, or −1 when the segment's data is exhausted.
    virtual int32_t ReadFrames(int slot, unsigned char* out, int maxFrames, bool emulate) = 0;
    /// `Seek(frame, slot)`, without decoding when emulating.
    virtual int32_t SeekSlot(int frame, int slot, bool emulate) = 0;
    /// True for the encodings that decode blocks into per-slot buffers.
    virtual bool UsesDecodingBuffers() const { return false; }

    /// The reading loop shared by the encodings (see `DecodeSegment`).
    int32_t ReadSlot(int slot, unsigned char* out, int bytes, bool withOffset, bool emulate);
    /// The format cannot be decoded: channels, rate, block align and bits are cleared.
    void Refuse(const char* why);

    const AudioSegmentInfo* Segment(int index) const;
    /// Cue `index` of a segment (0 start, 1 entry, 2 exit); the last cue for index −1; 0 outside.
    int32_t Cue(int segment, int index) const;
    int32_t LastCue(int segment) const;
    int32_t CueCount(int segment) const;
    /// int(rate × seconds) with times that are not finite or below 0 counted as 0, capped.
    int32_t FramesOf(float seconds) const;

    StreamCursorInterface* m_stream;
    int16_t m_formatTag = 0;
    int16_t m_channels = 0;
    int32_t m_rate = 0;
    int16_t m_blockAlign = 0;
    int16_t m_bitsPerSample = 16;
    int32_t m_dataOffset = 0;
    DecoderNative* m_tables;
    NativePlaylistsManager* m_playlists;

    int32_t m_previousState = -1;
    int32_t m_currentState = -1;
    int32_t m_targetState = -1;
    int32_t m_previousPlaylist = -1;
    int32_t m_currentPlaylist = -1;
    int32_t m_targetPlaylist = -1;
    bool m_resetFlag = true;
    PlaylistElement m_previousElement;
    PlaylistElement m_currentElement;
    PlaylistElement m_nextElement;
    int32_t m_previousRule = -1;
    int32_t m_currentRule = -1;
    int32_t m_activeSegments = 0;
    SegmentState m_slots[3];
    int32_t m_switchPoint = -1;
    int32_t m_switchOffset = 0;
    bool m_hasData = true;

private:
    void InterpretTransitionRule(int rule);
    void ApplyTransitionRule(const TransitionRule& rule);
    int32_t GetNextDyingSegmentLifeState() const;
    void SwapOldAndCurrentSegments();
    bool IsExtraSegmentNeeded(const TransitionRule* rule) const;
    void UpdateDyingSegmentState(const TransitionRule* rule);
    void UpdateOldSegmentState(const TransitionRule* rule);
    void UpdateCurrentSegmentState(const TransitionRule* rule, bool extra);
    bool IsBufferHeldElsewhere(int32_t buffer, int slot) const;
    /// Copies slot `from` over slot `to`, releasing the buffer `to` held unless another slot holds it.
    void OverwriteSlot(int to, int from);
    int32_t Run(void* buffer, int bytes, bool emulate);
    int32_t MixMultipleSegments(void* buffer, int bytes, bool emulate);
    void MixSegmentInBuffer(const int16_t* samples, int bytes, int slot);
    void StopSegment(int slot);
    void StopSlotValues(int slot, int role);

    static int32_t* s_pMixingBuffer;
    static int32_t s_nbMixingBufferBytes;
};

} // namespace qoro
