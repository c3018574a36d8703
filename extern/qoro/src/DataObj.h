#pragma once

#include "extern/qoro/src/Handlable.h"
#include "extern/qoro/src/Mutex.h"
#include "extern/qoro/src/SAllocator.h"
#include "extern/qoro/src/TrackParams.h"

#include <cstdint>
#include <list>

namespace qoro
{

class DecoderInterface;
class StreamInterface;

/// The game's value attached to a data source; −1 when none was set.
typedef int32_t DataHandleUserData;

/// Loading flags of a data source: the low 16 bits choose how the data is held, bit 0x10000 asks
/// for the load to run on the update thread.
enum QoroSourceLoadingFlags
{
    QORO_SOURCE_STREAMED = 0,
    QORO_SOURCE_LOAD_TO_RAM = 1,
    QORO_SOURCE_LOAD_AND_DECODE = 2,
    QORO_SOURCE_ASYNC = 0x10000
};

/// Record filled by `DataObj::GetDebugInfo`.
struct DebugChunk_dataSource
{
    int64_t id;
    int32_t streamType;
    int32_t decoderType;
    int32_t priorityBankId;
    int32_t samplingRate;
    int32_t numChannels;
    int32_t bitsPerSample;
    float duration;
    int32_t group;
    int32_t refCount;
};

/// One loaded sound: a stream, its decoder and the sound's settings. It does not destroy its
/// stream or decoder itself; the engine does when it releases the data source.
class DataObj : public Handlable
{
public:
    enum State
    {
        STATE_FAILED = -1,
        STATE_READY = 0,
        STATE_LOADING = 3,
        STATE_DYING = 4
    };

    DataObj(int64_t id, int32_t group, StreamInterface* stream, DecoderInterface* decoder);
    ~DataObj() override = default;

    bool IsReady();
    int32_t GetGroup();
    /// True when the low 8 bits of the group name a group 0..31 whose bit is set in `groupMask`.
    bool IsGroup(unsigned groupMask);
    int32_t GetUserData();
    void SetUserData(const DataHandleUserData& userData);
    /// Seconds of the track; 0 (with a level-4 line) while the data source is not ready.
    float GetDuration();
    /// No emitter and no reference left, or released, or failed.
    bool ShouldDie();
    /// Marks the data source released; it dies on the next sources pass that examines it.
    void NeedToDie();
    void RegisterEmitter(int64_t emitterId);
    void UnregisterEmitter(int64_t emitterId);
    /// The load step of the sources pass; runs on the update thread under read access of the
    /// engine's data gate.
    void Update();
    void PrintDebug();
    void GetDebugInfo(DebugChunk_dataSource& out);

    int32_t m_group;
    int32_t m_priorityBankId = 0;
    int32_t m_uid = -1;
    TrackParams m_trackParams;
    StreamInterface* m_stream;
    DecoderInterface* m_decoder;
    std::list<int64_t, SAllocator<int64_t>> m_emitterIds;
    int32_t m_userData = -1;
    /// Stands in the engine's check list; guarded by the engine's check-list mutex.
    bool m_queued = false;
    bool m_killRequested = false;
    int32_t m_state = STATE_READY;
    int32_t m_loadingFlags = 0;
    /// Guards `m_state` for `IsReady` and `NeedToDie`.
    Mutex m_stateMutex;

    /// Largest PCM byte count of a track: byte counts and offsets are int32. Track headers come
    /// from files, so a product that would not fit is refused rather than wrapped.
    static constexpr int64_t kMaxDecodedBytes = 0x7FFFFFFF;
    /// numSamples × numChannels × (bitsPerSample / 8), computed in 64 bits; 0 when that is below 1
    /// or does not fit an int32.
    static int32_t DecodedSize(const TrackParams& params);

private:
    int32_t LoadStreamed();
    int32_t LoadToRam();
    int32_t LoadAndDecode();
};

} // namespace qoro
