#include "extern/qoro/src/EmitterObj.h"

#include "extern/qoro/src/QoroLog.h"

namespace qoro
{

EmitterObj::EmitterObj(int64_t id, int32_t priority, int32_t priorityBankId, DriverSourceInterface* voice,
                       DataObj* data)
    : Handlable(id), m_needsLoad(true), m_priority(priority), m_priorityBankId(priorityBankId),
      m_driverSource(voice), m_dataObj(data)
{
}

int32_t EmitterObj::GetState()
{
    ScopedLock lock(m_mutex);
    return m_state;
}

int32_t EmitterObj::GetGroup()
{
    ScopedLock lock(m_mutex);
    return m_group;
}

void EmitterObj::SetGroup(int32_t group)
{
    ScopedLock lock(m_mutex);
    m_group = group;
}

bool EmitterObj::IsPlaying()
{
    ScopedLock lock(m_mutex);
    return m_state == STATE_PLAYING || m_requestedState == STATE_PLAYING;
}

bool EmitterObj::IsDone()
{
    ScopedLock lock(m_mutex);
    return (m_state == STATE_INITIAL && m_requestedState == STATE_INITIAL) ||
           (m_state == STATE_STOPPED && m_requestedState == STATE_STOPPED);
}

bool EmitterObj::ShouldDie()
{
    ScopedLock lock(m_mutex);
    const bool done = (m_state == STATE_INITIAL && m_requestedState == STATE_INITIAL) ||
                      (m_state == STATE_STOPPED && m_requestedState == STATE_STOPPED);
    return (done && m_refCount == 0) || m_needToDie || m_state == STATE_ERROR;
}

void EmitterObj::Update(float) {}

void EmitterObj::PrintDebug()
{
    ScopedLock lock(m_mutex);
    const char* const banner =
        "  ###############################################################################";
    QORO_PRINT(1, "%s\n", banner);
    QORO_PRINT(1, "%s\n",
               "  ##############################      Emitter      ##############################");
    QORO_PRINT(1, "%s\n", banner);
    QORO_PRINT(1, "%s\n", "  #");
    QORO_PRINT(1, "  #    Emitter Id : %lld\n", static_cast<long long>(m_id));
    QORO_PRINT(1, "%s\n", "  #");
    QORO_PRINT(1, "  #    State : %d\n", m_state);
    QORO_PRINT(1, "  #    Looping : %d\n", m_loopApplied ? 1 : 0);
    QORO_PRINT(1, "  #    GroupId : %d\n", m_group);
    QORO_PRINT(1, "  #    Reference count : %d\n", m_refCount);
    QORO_PRINT(1, "%s\n", "  #");
    QORO_PRINT(1, "%s\n", banner);
}

} // namespace qoro
