#include "game/sound/QoroSoundManager.h"

#include "extern/qoro/src/QoroEngine.h"

namespace
{

/// The emitter set-up a sound gets when the pack leaves a value out.
qoro::EmitterInfoXML DefaultEmitterInfo()
{
    qoro::EmitterInfoXML info{};
    info.refDistance = 100.0f;
    info.maxDistance = 5000.0f;
    info.rolloff = 1.0f;
    info.baseGain = 1.0f;
    info.minGainMod = 1.0f;
    info.maxGainMod = 1.0f;
    info.basePitch = 1.0f;
    info.minPitchMod = 1.0f;
    info.maxPitchMod = 1.0f;
    return info;
}

// 3D parameter ids of an emitter.
constexpr int kRelativeFlag = 0;
constexpr int kMaxDistance = 1;
constexpr int kReferenceDistance = 2;
constexpr int kRolloff = 3;
// DSP parameter of an emitter: the bus it plays through.
constexpr int kBusParameter = 0;

} // namespace

std::int64_t QoroSoundManager::Play(const char* label, const vitrel::core::vector3d<float>& position,
                                    int fadeInMs, bool duckMusic)
{
    const int uid = UidOf(label);
    if (uid < 0)
        return -1;
    if (m_inCinematic)
        m_cinematicLabels.emplace_back(label);
    return Play(uid, position, fadeInMs, duckMusic);
}

std::int64_t QoroSoundManager::Play(int uid, const vitrel::core::vector3d<float>& position, int fadeInMs,
                                    bool duckMusic)
{
    if (!m_engine)
        return -1;
    qoro::EmitterInfoXML info = DefaultEmitterInfo();
    if (!m_pack.GetEmitterInfo(uid, info))
        return -1;
    qoro::DataHandle data;
    if (!GetDataHandle(data, uid) || !m_engine->IsReady(data))
        return -1;
    CustomEmitterHandle emitter = m_engine->CreateEmitter(data, info.priority, nullptr);
    // An emitter that could not be made is set up by nobody, but a ducking play still ducks.
    if (emitter.GetId() >= 0)
        StartEmitter(emitter, info, position, fadeInMs);
    if (duckMusic)
        Duck(info.baseGain, data);
    // The id also when the priority bank refused and stopped the emitter; -1 when none was made.
    return emitter.GetId();
}

void QoroSoundManager::StartEmitter(qoro::EmitterHandle& emitter, const qoro::EmitterInfoXML& info,
                                    const vitrel::core::vector3d<float>& position, int fadeInMs)
{
    switch (info.type3d)
    {
    case qoro::QORO_3D_NONE:
        // The sound sits on the listener.
        m_engine->Set3DEmitterParameteri(emitter, kRelativeFlag, 1);
        m_engine->Set3DEmitterPosition(emitter, 0.0f, 0.0f, 0.0f);
        break;
    case qoro::QORO_3D_WORLD:
    case qoro::QORO_3D_LISTENER_RELATIVE:
        if (info.type3d == qoro::QORO_3D_LISTENER_RELATIVE)
            m_engine->Set3DEmitterParameteri(emitter, kRelativeFlag, 1);
        m_engine->Set3DEmitterParameterf(emitter, kReferenceDistance, info.refDistance);
        m_engine->Set3DEmitterParameterf(emitter, kMaxDistance, info.maxDistance);
        m_engine->Set3DEmitterParameterf(emitter, kRolloff, info.rolloff);
        m_engine->Set3DEmitterPosition(emitter, position.X, position.Y, position.Z);
        break;
    default:
        break;
    }
    m_engine->SetGroup(emitter, info.group);
    // Every emitter starts at the base pitch and gain: the pack's modifiers are not applied.
    m_engine->SetPitch(emitter, info.basePitch, 0.0f);
    m_engine->SetGain(emitter, info.baseGain, 0.0f);
    m_engine->SetDSPEmitterParameter(emitter, kBusParameter, info.bus);
    m_engine->Play(emitter, info.loop, static_cast<float>(fadeInMs) * 0.001f);
}

std::int64_t QoroSoundManager::PlayEvent(const char* eventName, const vitrel::core::vector3d<float>& position,
                                         int fadeInMs)
{
    int soundUid = -1;
    if (eventName == nullptr || !m_pack.GetEventSoundUid(eventName, soundUid) || soundUid < 0)
        return -1;
    return Play(soundUid, position, fadeInMs, false);
}

bool QoroSoundManager::SoundIs3D(const char* label)
{
    const int uid = UidOf(label);
    qoro::DataHandle data;
    if (uid < 0 || !m_engine || !GetDataHandle(data, uid) || !m_engine->IsReady(data))
        return false;
    qoro::EmitterInfoXML info = DefaultEmitterInfo();
    return m_pack.GetEmitterInfo(uid, info) && info.type3d == qoro::QORO_3D_WORLD;
}
