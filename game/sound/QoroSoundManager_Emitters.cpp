/*
 * Works on emitters that already exist: stops or moves them, asks whether they play, and changes
 * their gain, pitch, play cursor or music state. The label methods resolve the label to a uid,
 * collect that sound's emitters in a local array and pick from it by emitter id. The engine
 * pointer is tested while collecting, so the loops use it unchecked: with no engine the count is 0
 * and their bodies never run. SetGroupPitch instead walks the engine's whole emitter list and
 * filters by group.
 */
#include "game/sound/QoroSoundManager.h"

#include "extern/qoro/src/QoroEngine.h"
#include "game/sound/SoundStateManager.h"

#include <algorithm>
#include <string>

// Returns 0 for a negative uid, a missing engine, or data that cannot be obtained or is not ready.
// The order matters: GetDataHandle fills the handle that IsReady then tests.
int QoroSoundManager::GetEmittersOfUid(int uid, CustomEmitterHandle* out)
{
    qoro::DataHandle data;
    if (!m_engine || uid < 0 || !GetDataHandle(data, uid) || !m_engine->IsReady(data))
        return 0;
    const int count = m_engine->GetEmitterHandles(data, out, m_maxEmitters);
    return std::clamp(count, 0, kEmitterSlots);
}

// A negative uid from the lookup means the label is unknown, which callers see as a sound without
// emitters.
int QoroSoundManager::GetEmittersOfLabel(const char* label, CustomEmitterHandle* out)
{
    const int uid = UidOf(label);
    return uid < 0 ? 0 : GetEmittersOfUid(uid, out);
}

namespace
{

/// A negative id selects every emitter of the sound.
bool Selected(const qoro::EmitterHandle& emitter, std::int64_t id)
{
    return id < 0 || emitter.GetId() == id;
}

} // namespace

// The id -1, which Play also returns when it made no emitter, stops every emitter of the label.
// The engine takes seconds, so a fade of 500 becomes 0.5.
void QoroSoundManager::StopByHandleId(const char* label, std::int64_t id, int fadeOutMs)
{
    CustomEmitterHandle emitters[kEmitterSlots];
    const int count = GetEmittersOfLabel(label, emitters);
    for (int i = 0; i < count; ++i)
        if (Selected(emitters[i], id))
            m_engine->Stop(emitters[i], static_cast<float>(fadeOutMs) / 1000.0f);
}

bool QoroSoundManager::IsPlayingByHandleId(const char* label, std::int64_t id)
{
    CustomEmitterHandle emitters[kEmitterSlots];
    const int count = GetEmittersOfLabel(label, emitters);
    for (int i = 0; i < count; ++i)
        if (Selected(emitters[i], id) && m_engine->IsPlaying(emitters[i]))
            return true;
    return false;
}

// Load asks this before restarting a saved sound and skips one that already plays.
bool QoroSoundManager::IsPlaying(int uid)
{
    CustomEmitterHandle emitters[kEmitterSlots];
    const int count = GetEmittersOfUid(uid, emitters);
    for (int i = 0; i < count; ++i)
        if (m_engine->IsPlaying(emitters[i]))
            return true;
    return false;
}

// Answers for the first selected emitter, playing or not; -1 means none was found.
float QoroSoundManager::GetPlayCursorByHandleId(const char* label, std::int64_t id)
{
    CustomEmitterHandle emitters[kEmitterSlots];
    const int count = GetEmittersOfLabel(label, emitters);
    for (int i = 0; i < count; ++i)
        if (Selected(emitters[i], id))
            return m_engine->GetPlayCursor(emitters[i]);
    return -1.0f;
}

// Moves the cursor of the first selected emitter only, even when a negative id selects several.
void QoroSoundManager::SetPlayCursorByHandleId(const char* label, std::int64_t id, float seconds)
{
    CustomEmitterHandle emitters[kEmitterSlots];
    const int count = GetEmittersOfLabel(label, emitters);
    for (int i = 0; i < count; ++i)
        if (Selected(emitters[i], id))
        {
            m_engine->SetPlayCursor(emitters[i], seconds);
            return;
        }
}

// Emitters that are not playing keep their old position, whereas the volume and pitch setters
// below change them too.
void QoroSoundManager::SetSoundPositionByHandleId(const char* label, std::int64_t id,
                                                  const vitrel::core::vector3d<float>& position)
{
    CustomEmitterHandle emitters[kEmitterSlots];
    const int count = GetEmittersOfLabel(label, emitters);
    for (int i = 0; i < count; ++i)
        if (Selected(emitters[i], id) && m_engine->IsPlaying(emitters[i]))
            m_engine->Set3DEmitterPosition(emitters[i], position.X, position.Y, position.Z);
}

void QoroSoundManager::SetVolumeByHandleId(const char* label, std::int64_t id, float gain)
{
    CustomEmitterHandle emitters[kEmitterSlots];
    const int count = GetEmittersOfLabel(label, emitters);
    for (int i = 0; i < count; ++i)
        if (Selected(emitters[i], id))
            m_engine->SetGain(emitters[i], gain, 0.0f);
}

void QoroSoundManager::SetPitchByHandleId(const char* label, std::int64_t id, float pitch)
{
    CustomEmitterHandle emitters[kEmitterSlots];
    const int count = GetEmittersOfLabel(label, emitters);
    for (int i = 0; i < count; ++i)
        if (Selected(emitters[i], id))
            m_engine->SetPitch(emitters[i], pitch, 0.0f);
}

void QoroSoundManager::SetGroupPitch(float pitch, const char* maskName)
{
    int mask = 0;
    if (!m_engine || maskName == nullptr || !m_pack.GetGroupMask(maskName, mask))
        return;
    CustomEmitterHandle emitters[kEmitterSlots];
    const int count = std::clamp(m_engine->GetAllEmitters(emitters, m_maxEmitters), 0, kEmitterSlots);
    for (int i = 0; i < count; ++i)
    {
        const int group = m_engine->GetGroup(emitters[i]);
        // The mask has one bit per group, 0 to 31: with mask 6, groups 1 and 2 pass and group 3 is
        // skipped. The range test comes first because shifting by a negative or too large count is
        // undefined.
        if (group < 0 || group > 31 || ((static_cast<unsigned>(mask) >> group) & 1u) == 0)
            continue;
        if (m_engine->GetPitch(emitters[i]) != pitch)
            m_engine->SetPitch(emitters[i], pitch, 0.0f);
    }
}

// Null is refused up front because a std::string cannot be built from it. Save later reads the
// state back from the keeper, not from the emitters.
void QoroSoundManager::SetInteractiveMusicState(const char* label, const char* state)
{
    if (label == nullptr || state == nullptr)
        return;
    // The keeper is told first, also when the sound does not play.
    SoundStateManager::GetInstance()->OnInteractiveMusicStateChange(std::string(label), std::string(state));
    CustomEmitterHandle emitters[kEmitterSlots];
    const int count = GetEmittersOfLabel(label, emitters);
    for (int i = 0; i < count; ++i)
        m_engine->SetInteractiveMusicState(emitters[i], state);
}
