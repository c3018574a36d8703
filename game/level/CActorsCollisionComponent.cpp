/*
 * Answers an actor's collision radius and height from a size record. Load may give the component
 * its own record, which then wins over the template's; the getters look the record up on every
 * call, so a newly loaded one counts at once. SetCrouching only switches which of the two heights
 * GetHeight returns and plays a sound.
 */
#include "game/level/CActorsCollisionComponent.h"

#include "game/objects/CComponentActorsCollision.h"
#include "game/objects/CComponentListenerArray.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IHealthListeners.h"
#include "game/objects/ISoundServices.h"

namespace
{

/// The health component's id.
constexpr int kHealthComponentId = 17;

} // namespace

CActorsCollisionComponent::CActorsCollisionComponent(CGameObject* owner) : IComponent(owner) {}

CActorsCollisionComponent::~CActorsCollisionComponent()
{
    delete m_ownRecord;
}

const CComponentActorsCollision* CActorsCollisionComponent::GetRecord() const
{
    if (m_ownRecord != nullptr)
        return m_ownRecord;
    // The cast gives null when there is no template or it is of another type; the getters then
    // answer 0.
    return dynamic_cast<const CComponentActorsCollision*>(m_template);
}

void CActorsCollisionComponent::Load(CMemoryStream* stream)
{
    if (stream == nullptr)
        return;
    auto* record = new CComponentActorsCollision();
    if (!record->Load(stream))
    {
        // The reader has logged and failed the stream: the object is not made.
        delete record;
        return;
    }
    // Replaced only after a successful read, so a failed Load leaves the earlier record in force.
    delete m_ownRecord;
    m_ownRecord = record;
}

void CActorsCollisionComponent::Init()
{
    if (m_owner != nullptr)
        if (auto* health = dynamic_cast<IHealthListeners*>(m_owner->GetComponent(kHealthComponentId)))
            health->GetDeathListeners().AddComponent(this);
}

float CActorsCollisionComponent::GetRadius() const
{
    const CComponentActorsCollision* record = GetRecord();
    return record != nullptr ? record->m_radius : 0.0f;
}

float CActorsCollisionComponent::GetHeight() const
{
    const CComponentActorsCollision* record = GetRecord();
    if (record == nullptr)
        return 0.0f;
    return m_crouching ? record->m_crouchHeight : record->m_height;
}

void CActorsCollisionComponent::SetCrouching(bool crouching)
{
    // Stored before the sound service is looked up, so the height changes even without one.
    m_crouching = crouching;
    if (ISoundServices* sound = ISoundServices::Get())
    {
        const vitrel::core::vector3d<float> position =
            m_owner != nullptr ? m_owner->GetPosition() : vitrel::core::vector3d<float>();
        sound->Play(crouching ? kCrouchDownSound : kCrouchUpSound, position, 0, false);
    }
}
