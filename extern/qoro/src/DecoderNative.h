#pragma once

#include "extern/qoro/src/DecoderInterface.h"
#include "extern/qoro/src/Mutex.h"
#include "extern/qoro/src/QoroString.h"
#include "extern/qoro/src/SAllocator.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace qoro
{

class NativePlaylistsManager;
class NativeSubDecoderState;
class QoroNativeSubDecoder;

/// The "Afmt" record. Bits per sample always reads 16 after loading.
struct NativeAudioFormat
{
    int16_t formatTag;
    int16_t channels;
    uint32_t sampleRate;
    int16_t blockAlign;
    int16_t bitsPerSample;
};

/// Magic, header and audio format of a native music file.
struct NativeChunks
{
    char magic[4];
    uint32_t headerLength;
    /// The 16 header bytes; the u32 at byte 12 is `dataOffset`.
    unsigned char header[16];
    char formatId[4];
    uint32_t formatLength;
    NativeAudioFormat format;

    /// Absolute file offset of the sample data.
    uint32_t GetDataOffset() const
    {
        uint32_t v;
        std::memcpy(&v, header + 12, 4);
        return v;
    }
};

/// A "Segm" record.
struct AudioSegmentInfo
{
    uint32_t dataOffset;
    uint32_t byteLength;
    uint32_t frameCount;
    unsigned char unused[12];
};

/// A "Rule" record: how a change between two states is made.
struct TransitionRule
{
    uint32_t switchMode;
    uint32_t syncKind;
    uint32_t startAtSegmentStart;
    uint32_t playsToEnd;
    float fadeInTime;
    float fadeInEndTime;
    float fadeOutTime;
    float fadeOutDelay;
    unsigned char unused[4];
};

/// One cell of the transition matrix.
struct TransitionParams
{
    int32_t rule;
    int32_t reset;
};

/// The MS ADPCM extra format ("Msae").
struct FmtExtendedInfos
{
    uint16_t extraSize;
    uint16_t samplesPerBlock;
    int16_t coefficientCount;
    int16_t coefficients[256][2];
};

template <class T>
using QoroVector = std::vector<T, SAllocator<T>>;
using StateNameMap =
    std::map<QoroString, int32_t, StringCompare, SAllocator<std::pair<const QoroString, int32_t>>>;

/// One playback position over a native music file: owns a segment sub-decoder for the file's
/// encoding, its own copy of the playlists, a queue of requested states and two snapshots of the
/// sub-decoder that let the emitter take back output it has not handed on yet. Decoding runs on the
/// thread that processes the emitter; `SetInteractiveMusicState` may run on another, and the
/// queue is guarded by the cursor's mutex. A cursor whose set-up failed reports zero track
/// parameters.
class DecoderNativeCursor : public DecoderCursorInterface
{
public:
    DecoderNativeCursor(class DecoderNative* decoder, StreamCursorInterface* streamCursor);
    ~DecoderNativeCursor() override;

    /// Bytes decoded (whole frames). Takes a snapshot before any state change of the call at most
    /// once per second of output, then applies one queued state (state 0 on the first call when
    /// none was queued).
    int32_t Decode(void* dst, int size) override;
    /// 0 and no effect: positions in interactive music are set by states and playlists.
    int32_t Seek(unsigned int frame) override;
    bool HasData() override;
    /// Playlists restart, slots stop, counters and queue empty.
    int32_t Reset() override;
    /// Bytes the cursor can rewind: 0 when a state change was applied after the newer snapshot.
    int32_t GetRewindLimit() override;
    /// Restores the nearest snapshot at or before the target and advances silently to it.
    void Rewind(int bytes) override;
    /// Queues the named state; names the file does not define are ignored.
    void SetInteractiveMusicState(const char* name) override;
    /// Looping comes from the playlists' play counts: no effect.
    void SetLoop(bool loop) override;

    /// The oldest queued state index, removed from the queue; −1 when empty.
    int32_t GetStateIndex();

    /// Loads the file's tables into the decoder; true on success. A file that breaks the format's
    /// rules fails with a log line and leaves the decoder's tables empty.
    bool ParseFile();

    QoroNativeSubDecoder* GetSubDecoder() { return m_subDecoder; }

private:
    void FailSetUp();

    class DecoderNative* m_native;
    NativePlaylistsManager* m_playlists = nullptr;
    QoroVector<int32_t> m_pendingStates;
    QoroNativeSubDecoder* m_subDecoder = nullptr;
    int32_t m_decodeCalls = 0;
    NativeSubDecoderState* m_olderSnapshot = nullptr;
    NativeSubDecoderState* m_newerSnapshot = nullptr;
    /// Byte counters in 64 bits: hours of music overflow 32.
    int64_t m_bytesSinceOlderSnapshot = 0;
    int64_t m_bytesSinceNewerSnapshot = 0;
    int32_t m_snapshotInterval = 0;
    int64_t m_bytesSinceStateChange = 0;
    /// Bytes asked of the last `Decode`: a rewind advances in pieces of this size.
    int32_t m_lastRequest = 0;
    Mutex m_mutex;
};

/// The native interactive-music decoder (type 4): owns the tables of one file, shared by its
/// cursors and parsed by the first of them.
class DecoderNative : public DecoderInterface
{
public:
    DecoderNative() { std::memset(&m_chunks, 0, sizeof(m_chunks)); }
    ~DecoderNative() override;

    DecoderCursorInterface* CreateNewCursor(StreamCursorInterface* streamCursor) override;
    void DestroyCursor(DecoderCursorInterface* cursor) override;
    int32_t GetType() override { return 4; }
    void* GetParam() override { return nullptr; }

    /// Table builders; each allocation failure leaves its table empty and returns false.
    bool CreateSegmentsInfoContainers(int count, int recordSize);
    bool CreateTransitionRulesContainer(int count, int recordSize);
    bool CreateStatesContainer(int count);
    bool CreateTransitionsContainer(int count);
    bool CreateFmtExtendedInfosContainer();
    /// Completes each segment's cue list: start, entry cue, (other cues), last frame.
    void SetImplicitSegmentCues();
    /// Frees every table (the parse flag is left as it is).
    void ClearTables();

    NativeChunks m_chunks;
    QoroVector<AudioSegmentInfo> m_segments;
    NativePlaylistsManager* m_playlists = nullptr;
    QoroVector<int32_t> m_states;
    QoroVector<TransitionRule> m_rules;
    QoroVector<QoroVector<int32_t>> m_cues;
    QoroVector<QoroVector<TransitionParams>> m_transitions;
    StateNameMap m_stateNames;
    FmtExtendedInfos* m_fmtExtendedInfos = nullptr;
    /// Set at creation; cleared by the first successful parse.
    bool m_needsParse = true;
};

/// Builds a native music decoder with empty tables; the parameter is ignored.
DecoderInterface* DecoderNativeFactory(void* params);

} // namespace qoro
