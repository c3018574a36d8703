#include "game/sound/QoroSoundManager.h"

#include "extern/qoro/src/QoroEngine.h"
#include "engine/os/Printer.h"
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

long long QoroSoundManager::PlayEvent(const char* name, const vitrel::core::vector3d<float>&, int)
{
    vitrel::os::Printer::logf(vitrel::ELL_WARNING, "QoroSoundManager: no sound-pack event \"%s\"",
                              name ? name : "");
    return 0;
}
