/*
 * Gives a character its voice by passing the record's group and the owner's current position to
 * the shared enemy sounds manager. `Load` chooses the record, the two getters turn a missing one
 * into neutral values, and the play methods read it through them at the time of the call. The
 * makers at the top let the component factory build this file's component and two others from the
 * sound library.
 */
#include "game/sound/CEnemySoundsComponent.h"

#include "engine/os/Printer.h"
#include "game/objects/CComponentEnemySounds.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CGameObject.h"
#include "game/objects/OwnedComponentRecord.h"
#include "game/sound/CFootstepSoundsComponent.h"
#include "game/sound/CSoundPortalComponent.h"
#include "game/sound/EnemySoundsManager.h"

namespace
{

IComponent* MakeEnemySounds(CGameObject* owner)
{
    return new CEnemySoundsComponent(owner);
}

IComponent* MakeSoundPortal(CGameObject* owner)
{
    return new CSoundPortalComponent(owner);
}

IComponent* MakeFootstepSounds(CGameObject* owner)
{
    return new CFootstepSoundsComponent(owner);
}

} // namespace

CEnemySoundsComponent::~CEnemySoundsComponent()
{
    // A template record is shared and belongs to the template, so only a record read from a stream
    // is freed here.
    if (ownsSettings)
        delete settings;
}

void CEnemySoundsComponent::Load(CMemoryStream* stream)
{
    if (!LoadOwnedComponentRecord(stream, m_template, settings, ownsSettings))
        vitrel::os::Printer::logf(vitrel::ELL_ERROR, "enemy sounds %d: the record does not read",
                                  m_owner != nullptr ? m_owner->GetId() : -1);
}

int CEnemySoundsComponent::GetSoundGroup() const
{
    return settings != nullptr ? settings->m_soundGroup : -1;
}

bool CEnemySoundsComponent::GetDuckMusic() const
{
    return settings != nullptr && settings->m_flag;
}

void CEnemySoundsComponent::PlayTalkSound() const
{
    // The position comes from the owner, so without one nothing is asked of the manager. A missing
    // record does not stop the call: it goes out with group −1 and no ducking.
    if (m_owner != nullptr)
        EnemySoundsManager::GetInstance()->PlayTalkSound(GetSoundGroup(), m_owner->GetPosition(), -1, m_owner,
                                                         GetDuckMusic());
}

void CEnemySoundsComponent::PlayHurtSound() const
{
    if (m_owner != nullptr)
        EnemySoundsManager::GetInstance()->PlayHurtSound(GetSoundGroup(), m_owner->GetPosition());
}

void CEnemySoundsComponent::PlayDieSound() const
{
    if (m_owner != nullptr)
        EnemySoundsManager::GetInstance()->PlayDieSound(GetSoundGroup(), m_owner->GetPosition(), m_owner);
}

void SOUND_RegisterComponents()
{
    // The factory can build these three types only after this has run, so call it before objects
    // with such components are loaded.
    CComponentFactory::RegisterMaker(CEnemySoundsComponent::kType, &MakeEnemySounds);
    CComponentFactory::RegisterMaker(CSoundPortalComponent::kType, &MakeSoundPortal);
    CComponentFactory::RegisterMaker(CFootstepSoundsComponent::kType, &MakeFootstepSounds);
}
