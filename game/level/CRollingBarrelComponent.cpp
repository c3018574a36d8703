/*
 * Runs a barrel through waiting, rolling and exploded states, with SetState as the single place
 * where a state's entry actions happen. Load must precede Init, which looks up the barrel node and
 * effect pool named in the record. StartRolling draws the trigger distance and starts the clip and
 * sound; Update then watches for one of three triggers and enters the exploded state, whose entry
 * action is Explode. Saving keeps the state alone, and loading goes through SetState again.
 */
#include "game/level/CRollingBarrelComponent.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/level/CLevel.h"
#include "game/level/ILevelSystems.h"
#include "game/objects/CComponentRollingBarrel.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IPlayerServices.h"
#include "game/objects/ISoundServices.h"

#include <cmath>
#include <limits>

using vitrel::os::Printer;
using vector3df = vitrel::core::vector3d<float>;

namespace
{

constexpr int kEffectComponentId = 71;

// The record's fields by position.
constexpr int kNodeName = 0;
constexpr int kRollClip = 1;
constexpr int kEffectName = 2;
// Numbering starts again at 0 because these index m_values, while the three above index m_names.
constexpr int kMinDistance = 0;
constexpr int kMaxDistance = 1;
constexpr int kDamageRadius = 2;
constexpr int kDamage = 3;

/// `value` truncated toward zero, saturating outside the int range; NaN (a damaged record) is 0.
int WholeDistance(float value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<float>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    // The bound is 2^31 because the largest int, 2147483647, has no exact float. Converting an
    // out-of-range float to int is undefined, so both ends are caught first; in range, 7.9 gives 7
    // and -7.9 gives -7.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

} // namespace

CRollingBarrelComponent::~CRollingBarrelComponent()
{
    delete m_ownRecord;
}

// The barrel's own record wins over the template. The result is null when there is neither, or
// when the template is of another type, so callers must check it.
const CComponentRollingBarrel* CRollingBarrelComponent::GetRecord() const
{
    if (m_ownRecord != nullptr)
        return m_ownRecord;
    return dynamic_cast<const CComponentRollingBarrel*>(m_template);
}

void CRollingBarrelComponent::Load(CMemoryStream* stream)
{
    if (stream == nullptr)
        return;
    auto* record = new CComponentRollingBarrel();
    if (!record->Load(stream))
    {
        // The reader has logged where the record ends; the barrel stays without one.
        delete record;
        return;
    }
    // The old record is dropped only after the new one has loaded, so a failed load leaves
    // m_ownRecord as it was.
    delete m_ownRecord;
    m_ownRecord = record;
}

void CRollingBarrelComponent::Init()
{
    const CComponentRollingBarrel* record = GetRecord();
    // Both lookups are reset first, so that a repeated Init that finds nothing does not keep
    // results from an earlier one.
    m_barrelNode = nullptr;
    m_effectPoolIndex = -1;
    if (record != nullptr)
    {
        if (vitrel::scene::ISceneNode* root = m_owner ? m_owner->GetSceneNode() : nullptr)
            m_barrelNode = root->getSceneNodeFromName(record->m_names[kNodeName].c_str());
        if (CLevel* level = CLevel::GetLevel())
            m_effectPoolIndex = level->GetPoolIndexForEffect(record->m_names[kEffectName]);
    }
    SetState(ES_WAITING);
    m_rollingSound = -1;
}

void CRollingBarrelComponent::StartRolling()
{
    const CComponentRollingBarrel* record = GetRecord();
    // Drawn once per roll, so the trigger distance stays fixed while Update tests it. Without a
    // record the previous value stays, initially 0, which no player distance can fall below.
    if (record != nullptr)
        m_explosionDistance = random(WholeDistance(record->m_values[kMinDistance]),
                                     WholeDistance(record->m_values[kMaxDistance]));
    SetState(ES_ROLLING);
    if (m_barrelNode != nullptr)
        if (ISoundServices* sounds = ISoundServices::Get())
            m_rollingSound = sounds->Play(kRollSound, m_barrelNode->getAbsolutePosition(), 0, false);
}

void CRollingBarrelComponent::SetState(int state)
{
    m_state = state;
    m_timeInState = 0;
    switch (state)
    {
    case ES_WAITING:
        ShowNode(true);
        Roll(0.0f);
        break;
    case ES_ROLLING:
        ShowNode(true);
        Roll(1.0f);
        break;
    case ES_EXPLODED:
        ShowNode(false);
        Explode();
        break;
    case ES_STOPPED:
        ShowNode(false);
        StopRollingSound();
        break;
    // An unknown value, which SaveLoad can pass in, is stored but has no entry action, and Update
    // ignores it.
    default:
        break;
    }
}

// A true result also guarantees that the player services and the owner exist; Roll and
// IsCurrentAnimationFinished use them unchecked on that ground. The warning is logged once per
// component, since Roll and Update may ask repeatedly.
bool CRollingBarrelComponent::HasAnimation()
{
    IPlayerServices* players = IPlayerServices::Get();
    const bool has = m_owner != nullptr && players != nullptr && players->HasAnimationComponent(m_owner);
    if (!has && !m_loggedNoAnimation)
    {
        m_loggedNoAnimation = true;
        Printer::logf(vitrel::ELL_WARNING, "CRollingBarrelComponent: object %d has no animation component",
                      m_owner ? m_owner->GetId() : -1);
    }
    return has;
}

void CRollingBarrelComponent::Roll(float speed)
{
    const CComponentRollingBarrel* record = GetRecord();
    if (record == nullptr || !HasAnimation())
        return;
    IPlayerServices* players = IPlayerServices::Get();
    const int clip = players->GetAnimationIdFromName(m_owner, record->m_names[kRollClip].c_str());
    // When the clip name is not found, the loop and speed settings below still apply to whatever
    // animation is current.
    if (clip >= 0)
        players->PlayAnimation(m_owner, clip);
    if (!players->HasAnimator(m_owner))
        return;
    // Looping must be off, because IsCurrentAnimationFinished never reports a looping clip as
    // finished and the end of the roll would then not set off the explosion.
    players->SetCurrentAnimationLoop(m_owner, false);
    // A clip that played backwards keeps its pose: the speed change mirrors its time.
    players->SetCurrentAnimationSpeed(m_owner, speed);
}

void CRollingBarrelComponent::ShowNode(bool visible)
{
    if (vitrel::scene::ISceneNode* node = m_owner ? m_owner->GetSceneNode() : nullptr)
        node->setVisible(visible);
}

vector3df CRollingBarrelComponent::BarrelPosition() const
{
    if (m_barrelNode != nullptr)
        return m_barrelNode->getAbsolutePosition();
    return m_owner ? m_owner->GetPosition() : vector3df(0.0f, 0.0f, 0.0f);
}

void CRollingBarrelComponent::StopRollingSound()
{
    if (ISoundServices* sounds = ISoundServices::Get())
        sounds->StopByHandleId(kRollSound, m_rollingSound, 0);
}

void CRollingBarrelComponent::Explode()
{
    const vector3df position = BarrelPosition();
    ISoundServices* sounds = ISoundServices::Get();
    if (sounds != nullptr)
        sounds->PlayEvent(kExplosionEvent, position, 0);
    StopRollingSound();

    const CComponentRollingBarrel* record = GetRecord();
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level ? level->GetPlayer() : nullptr;
    // The damage is the same at every distance inside the radius, and the border is excluded: with
    // a radius of 5, a player at exactly 5 is unhurt.
    if (record != nullptr && player != nullptr &&
        player->GetPosition().getDistanceFrom(position) < record->m_values[kDamageRadius])
    {
        CDamage damage;
        damage.m_amount = record->m_values[kDamage];
        player->ReceiveDamage(damage);
    }

    // This comes after the damage, so a barrel without an effect pool still hurts the player.
    if (m_effectPoolIndex < 0 || level == nullptr)
        return;
    CGameObject* effect = level->GetElementByIndex(m_effectPoolIndex, true, false);
    if (effect == nullptr)
        return;
    ILevelSystems* systems = ILevelSystems::Get();
    // The effect is attached to the global root before it is positioned, as a reused one may hang
    // under another node.
    if (vitrel::scene::ISceneNode* root = systems ? systems->GetGlobalRoot() : nullptr)
        if (effect->GetSceneNode() != nullptr)
            root->addChild(effect->GetSceneNode());
    effect->SetPosition(position);
    if (IComponent* component = effect->GetComponent(kEffectComponentId))
    {
        component->SetVisible(true);
        if (systems != nullptr)
            systems->RestartEffect(component);
    }
}

// Without an animation component or animator there is no clip to wait for, so the answer is true
// and a rolling barrel explodes at its next Update. An animator without a current animation gives
// false.
bool CRollingBarrelComponent::IsCurrentAnimationFinished()
{
    IPlayerServices* players = IPlayerServices::Get();
    if (!HasAnimation() || !players->HasAnimator(m_owner))
        return true;
    IPlayerServices::SAnimationState clip;
    if (!players->GetCurrentAnimation(m_owner, clip))
        return false;
    return clip.Ended && !clip.Loop;
}

void CRollingBarrelComponent::Update(int elapsedMs)
{
    if (m_state == ES_ROLLING && m_owner != nullptr)
    {
        CLevel* level = CLevel::GetLevel();
        CGameObject* player = level ? level->GetPlayer() : nullptr;
        const float distance = static_cast<float>(m_explosionDistance);
        if (m_owner->IsDead())
            SetState(ES_EXPLODED);
        else if (player != nullptr &&
                 distance * distance > BarrelPosition().getDistanceFromSQ(player->GetPosition()))
            SetState(ES_EXPLODED);
        else if (IsCurrentAnimationFinished())
            SetState(ES_EXPLODED);
    }
    // This also runs after a change of state, so a barrel that explodes during a 16 ms update ends
    // it with 16, not 0.
    m_timeInState += elapsedMs;
}

void CRollingBarrelComponent::SaveSave(CMemoryStream* stream)
{
    stream->WriteInt(m_state);
}

void CRollingBarrelComponent::SaveLoad(CMemoryStream* stream)
{
    const int state = stream->ReadInt();
    // A failed read must stop here, before SetState, so that the barrel keeps its present state
    // and no entry action runs.
    if (stream->HasError())
        return;
    // The state's entry actions run again: a barrel saved exploded explodes again.
    SetState(state);
}
