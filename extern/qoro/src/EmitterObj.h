#pragma once

#include "extern/qoro/src/Handlable.h"

#include <cstdint>

namespace qoro
{

class DataObj;
class DecoderCursorInterface;
class DriverSourceInterface;

/// The game's value attached to an emitter; −1 when none was set.
typedef int32_t EmitterHandleUserData;

/// One playing instance of a data source, named by `EmitterHandle`s. This build keeps the fields
/// and queries that the engine's containers, passes and debug output use; playback itself is
/// driven through its voice.
class EmitterObj : public Handlable
{
public:
    enum State
    {
        STATE_ERROR = -1,
        STATE_INITIAL = 0,
        STATE_PLAYING = 1,
        STATE_PAUSED = 2,
        STATE_STOPPED = 3
    };

    /// The deferred-load form: the cursor and buffers are made on the first update.
    EmitterObj(int64_t id, int32_t priority, int32_t priorityBankId, DriverSourceInterface* voice,
               DataObj* data);
    ~EmitterObj() override = default;

    int32_t GetState();
    int32_t GetGroup();
    void SetGroup(int32_t group);
    bool IsPlaying();
    bool IsDone();
    /// Done with no handle left, or asked to die, or failed.
    bool ShouldDie();
    bool IsAlive() { return !ShouldDie(); }
    /// Per-pass update, run by the emitters pass under read access of the emitter gate.
    void Update(float dt);
    void PrintDebug();

    bool m_needsLoad;
    int32_t m_group = 0;
    int32_t m_priority;
    int32_t m_priorityBankId;
    bool m_inPriorityBank = false;
    float m_gainModifier = 1.0f;
    bool m_loopApplied = false;
    int32_t m_state = STATE_INITIAL;
    int32_t m_requestedState = STATE_INITIAL;
    DriverSourceInterface* m_driverSource;
    DecoderCursorInterface* m_decoderCursor = nullptr;
    DataObj* m_dataObj;
    bool m_needToDie = false;
    int32_t m_userData = -1;
};

} // namespace qoro
