#include "game/sound/QoroSoundManager.h"

#include "engine/os/Printer.h"
#include "engine/io/CMemoryStream.h"
#include "extern/qoro/src/QoroEngine.h"
#include "game/objects/ISoundServices.h"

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
