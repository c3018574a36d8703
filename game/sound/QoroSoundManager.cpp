#include "game/sound/QoroSoundManager.h"

#include "engine/os/Printer.h"
#include "engine/io/CMemoryStream.h"
#include "extern/qoro/src/QoroEngine.h"
#include "extern/qoro/src/QoroUtils.h"
#include "game/objects/ISoundServices.h"
#include "game/sound/EnemySoundsManager.h"

#include <algorithm>

QoroSoundManager* QoroSoundManager::Singleton = nullptr;

namespace
{

/// The sound as the objects and the presentation below the sound library reach it: the manager
/// while there is one.
class CSoundServices : public ISoundServices
{
public:
    CSoundServices() { ISoundServices::Set(this); }
    ~CSoundServices() override
    {
        if (ISoundServices::Get() == this)
            ISoundServices::Set(nullptr);
    }

    void SetListenerPos(const vitrel::core::vector3d<float>& position,
                        const vitrel::core::vector3d<float>& front,
                        const vitrel::core::vector3d<float>& up) override
    {
        if (QoroSoundManager::Singleton)
            QoroSoundManager::Singleton->SetListenerPos(position, front, up);
    }

    long long PlayEvent(const char* name, const vitrel::core::vector3d<float>& position,
                        int fadeInMs) override
    {
        return QoroSoundManager::Singleton ? QoroSoundManager::Singleton->PlayEvent(name, position, fadeInMs)
                                           : 0;
    }

    void OnStartCinematic() override
    {
        if (QoroSoundManager::Singleton)
            QoroSoundManager::Singleton->OnStartCinematic();
    }

    void OnSkipCinematic() override
    {
        if (QoroSoundManager::Singleton)
            QoroSoundManager::Singleton->OnSkipCinematic();
    }

    void OnStopCinematic() override
    {
        if (QoroSoundManager::Singleton)
            QoroSoundManager::Singleton->OnStopCinematic();
    }

    long long Play(const char* label, const vitrel::core::vector3d<float>& position, int fadeInMs,
                   bool duckMusic) override
    {
        if (!QoroSoundManager::Singleton)
            return -1;
        return QoroSoundManager::Singleton->Play(label, position, fadeInMs, duckMusic);
    }
    void ResumeAllSounds() override
    {
        if (QoroSoundManager::Singleton && !QoroSoundManager::Singleton->soundsResumed)
            QoroSoundManager::Singleton->ResumeAllSounds();
    }
    void Save(CMemoryStream& stream) override
    {
        if (QoroSoundManager::Singleton)
            QoroSoundManager::Singleton->Save(stream);
        else
            stream.WriteInt(QoroSoundManager::kSavedSoundsEnd);
    }
    bool Load(CMemoryStream& stream) override
    {
        if (QoroSoundManager::Singleton)
            return QoroSoundManager::Singleton->Load(stream);
        // Without a manager the block is still read past.
        return QoroSoundManager::SkipSavedSounds(stream);
    }

    bool SoundIs3D(const char* label) override
    {
        return QoroSoundManager::Singleton != nullptr && QoroSoundManager::Singleton->SoundIs3D(label);
    }

    void StopByHandleId(const char* label, long long emitterId, int fadeOutMs) override
    {
        if (QoroSoundManager::Singleton)
            QoroSoundManager::Singleton->StopByHandleId(label, emitterId, fadeOutMs);
    }
    void Stop(const char* label, int fadeOutMs) override
    {
        if (QoroSoundManager::Singleton)
            QoroSoundManager::Singleton->Stop(label, fadeOutMs);
    }
    bool IsPlaying(const char* label) override
    {
        return QoroSoundManager::Singleton != nullptr && QoroSoundManager::Singleton->IsPlaying(label);
    }
    bool IsPlayingByHandleId(const char* label, long long emitterId) override
    {
        return QoroSoundManager::Singleton != nullptr &&
               QoroSoundManager::Singleton->IsPlayingByHandleId(label, emitterId);
    }
    void SetSoundPositionByHandleId(const char* label, long long emitterId,
                                    const vitrel::core::vector3d<float>& position) override
    {
        if (QoroSoundManager::Singleton)
            QoroSoundManager::Singleton->SetSoundPositionByHandleId(label, emitterId, position);
    }
    void SetPitchByHandleId(const char* label, long long emitterId, float pitch) override
    {
        if (QoroSoundManager::Singleton)
            QoroSoundManager::Singleton->SetPitchByHandleId(label, emitterId, pitch);
    }
    void SetGroupPitch(float pitch, const char* maskName) override
    {
        if (QoroSoundManager::Singleton)
            QoroSoundManager::Singleton->SetGroupPitch(pitch, maskName);
    }
    void StopMusic(float fadeMs) override
    {
        if (QoroSoundManager::Singleton)
            QoroSoundManager::Singleton->StopMusic(fadeMs);
    }
    void PlayWeaponVoice(int group, const vitrel::core::vector3d<float>& position) override
    {
        EnemySoundsManager::GetInstance()->PlayWeaponSound(group, position);
    }
};

CSoundServices s_soundServices;

} // namespace

// Nothing calls the services by name: they install themselves when constructed. The library's link
// options ask for this symbol, which keeps the file in every program that links it.
extern "C" const int game_sound_services_anchor = 1;

QoroSoundManager::QoroSoundManager()
{
    Singleton = this;
    m_engine = qoro::QoroEngine::GetQoroEngine();
    if (m_engine)
        m_engine->Initialize();
    m_maxEmitters = 128;
}

QoroSoundManager::~QoroSoundManager()
{
    if (Singleton == this)
        Singleton = nullptr;
}

void QoroSoundManager::SetListenerPos(const vitrel::core::vector3d<float>& position,
                                      const vitrel::core::vector3d<float>& at,
                                      const vitrel::core::vector3d<float>& up)
{
    if (!m_engine)
        return;
    m_engine->Set3DListenerPosition(position.X, position.Y, position.Z);
    m_engine->Set3DListenerOrientation(at.X, at.Y, at.Z, up.X, up.Y, up.Z);
}

void QoroSoundManager::OnStartCinematic()
{
    m_cinematicLabels.clear();
    m_inCinematic = true;
}

void QoroSoundManager::OnSkipCinematic()
{
    m_inCinematic = false;
}

void QoroSoundManager::OnStopCinematic()
{
    OnSkipCinematic();
    m_cinematicLabels.clear();
    m_inCinematic = false;
}

long long QoroSoundManager::PlayEvent(const char* name, const vitrel::core::vector3d<float>& position,
                                      int fadeInMs)
{
    int soundUid = -1;
    if (name == nullptr || !m_pack.GetEventSoundUid(name, soundUid))
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "QoroSoundManager: no sound-pack event \"%s\"",
                                  name != nullptr ? name : "");
        return 0;
    }
    // The event's chance may pick no sound this time.
    if (soundUid < 0)
        return 0;
    return Play(soundUid, position, fadeInMs, false);
}

std::int64_t QoroSoundManager::Play(const char* label, const vitrel::core::vector3d<float>& position,
                                    int fadeInMs, bool duckMusic)
{
    const int uid = label != nullptr ? m_pack.GetSoundUid(label) : -1;
    if (uid < 0)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING, "QoroSoundManager: no sound \"%s\" in the sound pack",
                                  label != nullptr ? label : "");
        return -1;
    }
    if (m_inCinematic)
        m_cinematicLabels.emplace_back(label);
    return Play(uid, position, fadeInMs, duckMusic);
}

bool QoroSoundManager::SoundIs3D(const char* label)
{
    const int uid = label != nullptr ? m_pack.GetSoundUid(label) : -1;
    qoro::EmitterInfoXML info{};
    if (uid < 0 || !m_pack.GetEmitterInfo(uid, info))
        return false;
    return info.type3d == qoro::QORO_3D_WORLD;
}

std::int64_t QoroSoundManager::Play(int uid, const vitrel::core::vector3d<float>& position, int fadeInMs,
                                    bool)
{
    if (!m_engine)
        return -1;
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
    if (!m_pack.GetEmitterInfo(uid, info))
        return -1;
    qoro::DataHandle data;
    if (!GetDataHandle(data, uid) || !m_engine->IsReady(data))
        return -1;
    qoro::EmitterHandle emitter = m_engine->CreateEmitter(data, info.priority, nullptr);
    if (emitter.GetId() < 0)
        return -1;
    // 3D parameter ids: 0 the relative flag, 1 maximum distance, 2 reference distance, 3 rolloff.
    switch (info.type3d)
    {
    case qoro::QORO_3D_NONE:
        // The sound sits on the listener.
        m_engine->Set3DEmitterParameteri(emitter, 0, 1);
        m_engine->Set3DEmitterPosition(emitter, 0.0f, 0.0f, 0.0f);
        break;
    case qoro::QORO_3D_WORLD:
    case qoro::QORO_3D_LISTENER_RELATIVE:
        if (info.type3d == qoro::QORO_3D_LISTENER_RELATIVE)
            m_engine->Set3DEmitterParameteri(emitter, 0, 1);
        m_engine->Set3DEmitterParameterf(emitter, 2, info.refDistance);
        m_engine->Set3DEmitterParameterf(emitter, 1, info.maxDistance);
        m_engine->Set3DEmitterParameterf(emitter, 3, info.rolloff);
        m_engine->Set3DEmitterPosition(emitter, position.X, position.Y, position.Z);
        break;
    default:
        break;
    }
    m_engine->SetGroup(emitter, info.group);
    m_engine->SetPitch(emitter, info.basePitch, 0.0f);
    m_engine->SetGain(emitter, info.baseGain, 0.0f);
    m_engine->SetDSPEmitterParameter(emitter, 0, info.bus);
    m_engine->Play(emitter, info.loop, static_cast<float>(fadeInMs) * 0.001f);
    return emitter.GetId();
}

int QoroSoundManager::GetEmittersOfUid(int uid, qoro::EmitterHandle* out)
{
    qoro::DataHandle data;
    if (!m_engine || !GetDataHandle(data, uid) || !m_engine->IsReady(data))
        return 0;
    const int count = m_engine->GetEmitterHandles(data, out, kEmitterSlots);
    return count < 0 ? 0 : std::min(count, kEmitterSlots);
}

int QoroSoundManager::GetEmittersOfLabel(const char* label, qoro::EmitterHandle* out)
{
    const int uid = label != nullptr ? m_pack.GetSoundUid(label) : -1;
    return uid < 0 ? 0 : GetEmittersOfUid(uid, out);
}

void QoroSoundManager::StopByHandleId(const char* label, std::int64_t id, int fadeOutMs)
{
    qoro::EmitterHandle emitters[kEmitterSlots];
    const int count = GetEmittersOfLabel(label, emitters);
    for (int i = 0; i < count; ++i)
        if (id < 0 || emitters[i].GetId() == id)
            m_engine->Stop(emitters[i], static_cast<float>(fadeOutMs) / 1000.0f);
}

bool QoroSoundManager::IsPlayingByHandleId(const char* label, std::int64_t id)
{
    qoro::EmitterHandle emitters[kEmitterSlots];
    const int count = GetEmittersOfLabel(label, emitters);
    for (int i = 0; i < count; ++i)
        if ((id < 0 || emitters[i].GetId() == id) && m_engine->IsPlaying(emitters[i]))
            return true;
    return false;
}

bool QoroSoundManager::IsPlaying(int uid)
{
    qoro::EmitterHandle emitters[kEmitterSlots];
    const int count = uid < 0 ? 0 : GetEmittersOfUid(uid, emitters);
    for (int i = 0; i < count; ++i)
        if (m_engine->IsPlaying(emitters[i]))
            return true;
    return false;
}

void QoroSoundManager::SetSoundPositionByHandleId(const char* label, std::int64_t id,
                                                  const vitrel::core::vector3d<float>& position)
{
    qoro::EmitterHandle emitters[kEmitterSlots];
    const int count = GetEmittersOfLabel(label, emitters);
    for (int i = 0; i < count; ++i)
        if ((id < 0 || emitters[i].GetId() == id) && m_engine->IsPlaying(emitters[i]))
            m_engine->Set3DEmitterPosition(emitters[i], position.X, position.Y, position.Z);
}

void QoroSoundManager::SetPitchByHandleId(const char* label, std::int64_t id, float pitch)
{
    qoro::EmitterHandle emitters[kEmitterSlots];
    const int count = GetEmittersOfLabel(label, emitters);
    for (int i = 0; i < count; ++i)
        if (id < 0 || emitters[i].GetId() == id)
            m_engine->SetPitch(emitters[i], pitch, 0.0f);
}

void QoroSoundManager::SetGroupPitch(float pitch, const char* maskName)
{
    int mask = 0;
    if (!m_engine || maskName == nullptr || !m_pack.GetGroupMask(maskName, mask))
        return;
    qoro::EmitterHandle emitters[kEmitterSlots];
    const int count = std::min(m_engine->GetAllEmitters(emitters, kEmitterSlots), kEmitterSlots);
    for (int i = 0; i < count; ++i)
    {
        const int group = m_engine->GetGroup(emitters[i]);
        if (group < 0 || group > 31 || ((static_cast<unsigned>(mask) >> group) & 1u) == 0)
            continue;
        if (m_engine->GetPitch(emitters[i]) != pitch)
            m_engine->SetPitch(emitters[i], pitch, 0.0f);
    }
}

void QoroSoundManager::StopMusic(float fadeMs)
{
    int mask = 0;
    if (!m_engine)
        return;
    // A pack without the mask leaves it 0, which stops nothing.
    m_pack.GetGroupMask("MUSIC", mask);
    m_engine->StopAllEmitters(static_cast<unsigned>(mask), fadeMs / 1000.0f);
}

int QoroSoundManager::GetDataHandle(qoro::DataHandle& out, int uid)
{
    const auto cached = m_dataHandles.find(uid);
    if (cached != m_dataHandles.end())
    {
        out = cached->second;
        return 1;
    }
    if (!LoadDataSourceFromUID(out, uid))
        return 0;
    m_dataHandles.emplace(uid, out);
    return 1;
}

int QoroSoundManager::LoadDataSourceFromUID(qoro::DataHandle& out, int uid)
{
    const char* fileName = nullptr;
    qoro::FormatTypes format = qoro::FORMAT_UNKNOWN;
    int group = 0;
    int bank = 0;
    qoro::QoroSourceLoadingFlags flags = qoro::QORO_SOURCE_STREAMED;
    if (!m_pack.GetDataSourceInfo(uid, fileName, format, group, bank, flags) || !m_engine)
        return 0;
    out = qoro::QoroUtils::LoadDataSourceFromFileEx(fileName, format, flags, group);
    m_engine->SetPriorityBankId(out, bank);
    m_engine->SetUid(out, uid);
    return 1;
}

void QoroSoundManager::Save(CMemoryStream& stream) const
{
    stream.WriteInt(kSavedSoundsEnd);
}

bool QoroSoundManager::SkipSavedSounds(CMemoryStream& stream)
{
    for (int records = 0;; ++records)
    {
        int uid = 0;
        if (!stream.Read(uid))
            return false;
        if (uid == kSavedSoundsEnd)
            return true;
        if (records == kMaxSavedSounds)
        {
            vitrel::os::Printer::log("saved sounds: more than 128 records", vitrel::ELL_ERROR);
            return false;
        }
        float value = 0.0f;
        for (int i = 0; i < 4; ++i)
            if (!stream.Read(value))
                return false;
        // The music state: text up to its 0 byte.
        unsigned char c = 1;
        while (c != 0)
            if (!stream.Read(c))
                return false;
        vitrel::os::Printer::log("saved sounds: a saved sound cannot be restarted, skipped",
                                 vitrel::ELL_WARNING);
    }
}

bool QoroSoundManager::Load(CMemoryStream& stream)
{
    const bool loaded = SkipSavedSounds(stream);
    soundsResumed = false;
    return loaded;
}

void QoroSoundManager::ResumeAllSounds()
{
    soundsResumed = true;
}
