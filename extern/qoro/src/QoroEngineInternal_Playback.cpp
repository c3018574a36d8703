/*
 * Turns playback, volume, loop, cursor and group requests into calls on emitter objects. The
 * handle overloads resolve the handle with OnEmitter or WithEmitter, and the group-wide calls walk
 * the emitters of a mask. Play and Stop also keep the priority bank's list and the emitter's
 * m_inPriorityBank flag in step, so playback should start and end through them. Group and master
 * gains are fades kept under m_mutex, which UpdateGains moves forward and multiplies into
 * m_effectiveGroupGains.
 */
#include "extern/qoro/src/QoroEngineInternal.h"

#include "extern/qoro/src/QoroLog.h"

namespace qoro
{

namespace
{

/// Clamps a gain to 0..1; the caller prints its own line for each side.
float ClampGain(float gain, bool& low, bool& high)
{
    low = gain < 0.0f;
    high = gain > 1.0f;
    return low ? 0.0f : (high ? 1.0f : gain);
}

} // namespace

// Gives up the emitter's old place in its bank, then asks for a new one and starts the emitter if
// the bank takes it. A null emitter is ignored.
void QoroEngineInternal::Play(EmitterObj* emitter, bool loop, float fade)
{
    if (!emitter)
        return;
    int32_t bankId;
    bool inBank;
    {
        // Bank id and flag are copied as a pair, and the lock is let go before the bank manager is
        // called. The admission below takes the bank lock first and the emitter lock second, so
        // calling the manager with this lock held could reverse that order.
        ScopedLock lock(emitter->m_mutex);
        bankId = emitter->m_priorityBankId;
        inBank = emitter->m_inPriorityBank;
    }
    // A replay is admitted afresh.
    if (inBank && m_priorityBankManager)
        m_priorityBankManager->RemoveEmitter(bankId, emitter);
    {
        ScopedLock lock(emitter->m_mutex);
        emitter->m_inPriorityBank = false;
    }
    // Without a bank manager nothing is admitted, so nothing starts, and an emitter already
    // playing is left as it is.
    if (!m_priorityBankManager)
        return;
    {
        // Admission, start and flag under the banks' lock: a pass in between would drop the
        // emitter as not playing, and another admission could steal it, leaving it flagged but
        // unlisted.
        ScopedLock bankLock(m_priorityBankManager->GetMutex());
        if (m_priorityBankManager->_AddEmitter(bankId, emitter))
        {
            // A playing emitter starts again from its beginning.
            if (emitter->IsPlaying())
                emitter->Reset();
            emitter->Play(fade);
            emitter->SetLoop(loop);
            // This emitter lock nests inside the bank lock. The flag is what tells a later Play or
            // Stop to take the emitter out of the bank again.
            ScopedLock lock(emitter->m_mutex);
            emitter->m_inPriorityBank = true;
            return;
        }
    }
    // Reached when the bank refuses the emitter. One that was already playing is cut off without a
    // fade, after the bank lock has been released.
    emitter->Stop(0.0f);
}

// Leaves the bank first and fades afterwards, so an emitter still fading out no longer occupies a
// place there.
void QoroEngineInternal::Stop(EmitterObj* emitter, float fade)
{
    if (!emitter)
        return;
    int32_t bankId;
    bool inBank;
    {
        // The flag is read and cleared under one lock, so of two concurrent stops just one sees it
        // set and removes the emitter.
        ScopedLock lock(emitter->m_mutex);
        bankId = emitter->m_priorityBankId;
        inBank = emitter->m_inPriorityBank;
        emitter->m_inPriorityBank = false;
    }
    if (inBank && m_priorityBankManager)
        m_priorityBankManager->RemoveEmitter(bankId, emitter);
    emitter->Stop(fade);
}

void QoroEngineInternal::Play(EmitterHandle& handle, bool loop, float fade)
{
    // The lambda's pointer argument selects the EmitterObj overload above, so this does not call
    // itself.
    OnEmitter(handle, [&](EmitterObj* e) { Play(e, loop, fade); });
}

void QoroEngineInternal::Stop(EmitterHandle& handle, float fade)
{
    OnEmitter(handle, [&](EmitterObj* e) { Stop(e, fade); });
}

// Goes straight to the emitter and leaves the bank alone: a paused emitter keeps its place, and
// Resume needs no new admission.
void QoroEngineInternal::Pause(EmitterHandle& handle, float fade)
{
    OnEmitter(handle, [&](EmitterObj* e) { e->Pause(fade); });
}

void QoroEngineInternal::Resume(EmitterHandle& handle, float fade)
{
    OnEmitter(handle, [&](EmitterObj* e) { e->Resume(fade); });
}

// The gain is handed on unclamped, unlike the group and master gains.
void QoroEngineInternal::SetGain(EmitterHandle& handle, float gain, float fade)
{
    OnEmitter(handle, [&](EmitterObj* e) { e->SetGain(gain, fade); });
}

void QoroEngineInternal::SetPitch(EmitterHandle& handle, float pitch, float fade)
{
    OnEmitter(handle, [&](EmitterObj* e) { e->SetPitch(pitch, fade); });
}

float QoroEngineInternal::GetGain(EmitterHandle& handle)
{
    return WithEmitter(handle, 0.0f, [](EmitterObj* e) { return e->GetGain(); });
}

float QoroEngineInternal::GetPitch(EmitterHandle& handle)
{
    return WithEmitter(handle, 0.0f, [](EmitterObj* e) { return e->GetPitch(); });
}

void QoroEngineInternal::SetLoop(EmitterHandle& handle, bool loop)
{
    OnEmitter(handle, [&](EmitterObj* e) { e->SetLoop(loop); });
}

bool QoroEngineInternal::GetLoop(EmitterHandle& handle)
{
    return WithEmitter(handle, false, [](EmitterObj* e) { return e->GetLoop(); });
}

void QoroEngineInternal::SetPlayCursor(EmitterHandle& handle, float seconds)
{
    OnEmitter(handle, [&](EmitterObj* e) { e->SetPlayCursor(seconds); });
}

float QoroEngineInternal::GetPlayCursor(EmitterHandle& handle)
{
    return WithEmitter(handle, 0.0f, [](EmitterObj* e) { return e->GetPlayCursor(); });
}

void QoroEngineInternal::SetAutoKillAfterDone(EmitterHandle& handle, bool autoKill)
{
    OnEmitter(handle, [&](EmitterObj* e) { e->SetAutoKillAfterDone(autoKill); });
}

int QoroEngineInternal::GetStatus(EmitterHandle& handle)
{
    return WithEmitter(handle, 0, [](EmitterObj* e) { return e->GetStatus(); });
}

void QoroEngineInternal::SetDSPEmitterParameter(EmitterHandle& handle, int id, const void* value)
{
    OnEmitter(handle, [&](EmitterObj* e) { e->SetDSPParameter(id, value); });
}

// Reaches the cursor only when the emitter's data is ready and its decoder reports type 4. In
// other cases the request is dropped without a message.
void QoroEngineInternal::SetInteractiveMusicState(EmitterHandle& handle, const char* name)
{
    OnEmitter(handle,
              [&](EmitterObj* e)
              {
                  DataObj* data = e->m_dataObj;
                  if (!data || !data->IsReady() || !data->m_decoder || data->m_decoder->GetType() != 4)
                      return;
                  DecoderCursorInterface* cursor;
                  {
                      // The cursor pointer is copied under the emitter's lock and used after the
                      // lock is released, so the cursor's own work does not run with it held.
                      ScopedLock lock(e->m_mutex);
                      cursor = e->m_decoderCursor;
                  }
                  if (!cursor)
                      return;
                  cursor->SetInteractiveMusicState(name);
                  e->SetInteractiveMusicStateChange(name);
              });
}

// Writes a handle for each emitter that uses the data source and returns how many were written.
// With max 2 and three matches it returns 2, so a full array may mean that more exist.
int QoroEngineInternal::GetEmitterHandles(DataHandle& data, EmitterHandle* out, int max)
{
    ScopedReadAccess dataAccess(m_dataSourcesAccess);
    DataObj* source = static_cast<DataObj*>(GetDataObject(data));
    if (!source || !out || max < 1)
        return 0;
    int count = 0;
    // Both accesses are taken before the walk and kept to its end, so the two containers are seen
    // in one state.
    ScopedReadAccess emitters(m_emittersAccess);
    ScopedReadAccess pending(m_pendingEmittersAccess);
    // Pending emitters come last, so they are the first to be left out of a short array.
    for (HandlableContainer* container : {&m_emitters, &m_pendingEmitters})
    {
        for (auto& entry : *container)
        {
            EmitterObj* emitter = static_cast<EmitterObj*>(entry.second);
            if (!emitter || emitter->m_dataObj != source)
                continue;
            if (count >= max)
                return count;
            const uint32_t slot = static_cast<uint32_t>(emitter->m_timeStampSlot);
            out[count++] =
                EmitterHandle(emitter->m_id, GetEngineReference(), emitter, GetTimeStamp(slot), slot);
        }
    }
    return count;
}

void QoroEngineInternal::SetPriorityBank(int bankId, int minPriority, int playbackLimit,
                                         PriorityBankBehavior behaviour)
{
    if (m_priorityBankManager)
        m_priorityBankManager->SetPriorityBank(bankId, minPriority, playbackLimit, behaviour);
}

void QoroEngineInternal::SetGroupGain(unsigned groupMask, float gain, float fade)
{
    bool low;
    bool high;
    gain = ClampGain(gain, low, high);
    if (low)
        QORO_PRINT(4, "Trying to set groups %#x gain lower than 0, set to 0\n", groupMask);
    if (high)
        QORO_PRINT(4, "Trying to set groups %#x gain higher than 1, set to 1\n", groupMask);
    // Clamping prints before the mask is looked at, so a mask of 0 with a gain of 2 prints both
    // messages and changes nothing.
    ScopedLock lock(m_mutex);
    if (groupMask == 0)
    {
        QORO_PRINT(4, "%s\n", "No group set to set gain to");
        return;
    }
    // The extra millisecond makes even a fade of 0 a fade, completed by the next pass.
    for (int group = 0; group < kGroupCount; ++group)
        if (groupMask & (1u << group))
            m_groupGains[group].Restart(gain, fade + 0.001f);
}

void QoroEngineInternal::SetMasterGain(float gain, float fade)
{
    bool low;
    bool high;
    gain = ClampGain(gain, low, high);
    if (low)
        QORO_PRINT(4, "%s\n", "Trying to set master gain lower than 0, set to 0");
    if (high)
        QORO_PRINT(4, "%s\n", "Trying to set master gain higher than 1, set to 1");
    ScopedLock lock(m_mutex);
    m_masterGain.Restart(gain, fade + 0.001f);
}

// Gives the gain being faded towards, not the momentary value that UpdateGains mixes with.
float QoroEngineInternal::GetGroupGain(int group)
{
    ScopedLock lock(m_mutex);
    // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295, which is
    // above any valid group.
    if (static_cast<uint32_t>(group) >= static_cast<uint32_t>(kGroupCount))
        return 0.0f;
    return m_groupGains[group].target;
}

float QoroEngineInternal::GetMasterGain()
{
    ScopedLock lock(m_mutex);
    return m_masterGain.target;
}

void QoroEngineInternal::UpdateGains(float dt)
{
    m_masterGain.Advance(dt);
    // The master moves first, so all groups use this pass's value: master 0.5 and group 0.4 give
    // 0.2.
    const float master = m_masterGain.Value();
    for (int group = 0; group < kGroupCount; ++group)
    {
        m_groupGains[group].Advance(dt);
        m_effectiveGroupGains[group] = master * m_groupGains[group].Value();
    }
}

// An invalid group falls back to group 0 and the emitter is still moved there, rather than keeping
// its old group.
void QoroEngineInternal::SetGroup(EmitterHandle& handle, int group)
{
    if (static_cast<uint32_t>(group) >= static_cast<uint32_t>(kGroupCount))
    {
        QORO_PRINT(3, "Emitter group Id cannot be %d (needs %d~%d), set to k_nQoroGroupId_default\n", group,
                   0, kGroupCount - 1);
        group = 0;
    }
    OnEmitter(handle, [&](EmitterObj* e) { e->SetGroup(group); });
}

int QoroEngineInternal::GetGroup(EmitterHandle& handle)
{
    return WithEmitter(handle, 0, [](EmitterObj* e) { return static_cast<int>(e->GetGroup()); });
}

void QoroEngineInternal::PlayAllEmitters(unsigned groupMask, float fade)
{
    // The loop flag last applied keeps a looping emitter looping.
    ForEachEmitterInGroups(groupMask, [&](EmitterObj* e) { Play(e, e->GetLoop(), fade); });
}

// Uses the pointer form of Stop, so each emitter also leaves its priority bank; pausing and
// resuming a mask do not touch the banks.
void QoroEngineInternal::StopAllEmitters(unsigned groupMask, float fade)
{
    ForEachEmitterInGroups(groupMask, [&](EmitterObj* e) { Stop(e, fade); });
}

void QoroEngineInternal::PauseAllEmitters(unsigned groupMask, float fade)
{
    ForEachEmitterInGroups(groupMask, [&](EmitterObj* e) { e->Pause(fade); });
}

void QoroEngineInternal::ResumeAllEmitters(unsigned groupMask, float fade)
{
    ForEachEmitterInGroups(groupMask, [&](EmitterObj* e) { e->Resume(fade); });
}

} // namespace qoro
