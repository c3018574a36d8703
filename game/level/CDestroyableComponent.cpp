/*
 * Turns damage into the staged break-up and death of a prop. Load picks the record and the full
 * hit points, and Init resolves from that record the clips, sounds, nodes and script handlers that
 * later calls only look up by cursor or index. ReceiveDamage lowers m_hitPoints, then either plays
 * the next hit stage or calls Die. Die can reach other props through blast damage and child links,
 * so a single hit may run through a chain of components before it returns. Update afterwards
 * counts down and hides the dead prop.
 */
#include "game/level/CDestroyableComponent.h"

#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/ILevelSystems.h"
#include "game/objects/CComponentDestroyable.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IPlayerServices.h"
#include "game/objects/IScriptServices.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/IZone.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using vitrel::os::Printer;
using vector3df = vitrel::core::vector3d<float>;

namespace
{

constexpr int kDecalComponentId = 31;
constexpr int kDroppableItemsComponentId = 55;
constexpr int kEffectComponentId = 71;

/// The node of `owner`'s scene whose UID is `name`, else `name` followed by "-node"; null when
/// neither exists or the name is empty.
vitrel::scene::ISceneNode* FindAttachNode(CGameObject* owner, const vitrel::core::stringc& name)
{
    vitrel::scene::ISceneNode* root = owner ? owner->GetSceneNode() : nullptr;
    if (root == nullptr || name.empty())
        return nullptr;
    if (vitrel::scene::ISceneNode* node = root->getSceneNodeFromUID(name.c_str()))
        return node;
    // The suffixed name is a second try: for "crate" the lookup asks for "crate" first and then
    // for "crate-node".
    vitrel::core::stringc withSuffix = name;
    withSuffix += "-node";
    return root->getSceneNodeFromUID(withSuffix.c_str());
}

// Builds the global function name from the object id, so object 12 with "OnEnter" looks up
// "Obj12_OnEnter". The script must define its handlers under exactly that pattern.
int HandlerRef(IScriptServices* scripts, int objectId, const char* event)
{
    char name[64];
    std::snprintf(name, sizeof name, "Obj%d_%s", objectId, event);
    return scripts->GetFuncRef(name);
}

// A negative reference stands for no handler, which is how a prop without a loaded script passes
// through here without effect.
void StartHandler(int reference)
{
    if (reference < 0)
        return;
    if (IScriptServices* scripts = IScriptServices::Get())
        scripts->StartFunction(reference, 0, nullptr);
}

} // namespace

CDestroyableComponent::CDestroyableComponent(CGameObject* owner) : IComponent(owner) {}

CDestroyableComponent::~CDestroyableComponent()
{
    // Only the record read from a stream belongs to the component; one that comes from m_template
    // is left alone.
    delete m_ownRecord;
}

// The component's own record takes precedence over the template. The result is null when there is
// neither, or when the template is of another type, so callers have to check it or rely on a
// caller that did.
const CComponentDestroyable* CDestroyableComponent::GetRecord() const
{
    if (m_ownRecord != nullptr)
        return m_ownRecord;
    return dynamic_cast<const CComponentDestroyable*>(m_template);
}

void CDestroyableComponent::Load(CMemoryStream* stream)
{
    if (stream != nullptr)
    {
        // The stream is read into a fresh record, and the previous one is deleted only after the
        // read succeeds. The sound lists point into the record's strings, so Init has to run after
        // a Load before sounds are played again.
        auto* record = new CComponentDestroyable();
        if (record->Load(stream))
        {
            delete m_ownRecord;
            m_ownRecord = record;
        }
        else
        {
            // The reader has logged where the record ends; the prop stays without one.
            delete record;
        }
    }
    const CComponentDestroyable* record = GetRecord();
    // Without a record the hit points are 0, yet IsDestroyed still answers false because it asks
    // for a record first.
    m_initialHitPoints = record ? record->m_hitPoints : 0;
    m_hitPoints = m_initialHitPoints;
}

bool CDestroyableComponent::HasAnimation()
{
    IPlayerServices* players = IPlayerServices::Get();
    const bool has = m_owner != nullptr && players != nullptr && players->HasAnimationComponent(m_owner);
    // The flag is not cleared by Init, so repeated resets of the same prop do not repeat the
    // warning.
    if (!has && !m_loggedNoAnimation)
    {
        m_loggedNoAnimation = true;
        Printer::logf(vitrel::ELL_WARNING, "CDestroyableComponent: object %d has no animation component",
                      m_owner ? m_owner->GetId() : -1);
    }
    return has;
}

// Fills one clip and one threshold per hit property, in record order, then adds the closing
// threshold. A clip is stored as -1 when the owner has no animation, which keeps the clip count
// equal to the property count. It uses the record unchecked; Init has already tested it.
void CDestroyableComponent::InitAnimations()
{
    const CComponentDestroyable* record = GetRecord();
    m_hitClips.clear();
    m_stageThresholds.clear();
    m_destroyClip = -1;
    IPlayerServices* players = IPlayerServices::Get();
    const bool animated = HasAnimation();
    for (const CContainerHitProperty& property : record->m_hitProperties)
    {
        m_hitClips.push_back(
            animated ? players->GetAnimationIdFromName(m_owner, property.m_hitAnimation.c_str()) : -1);
        m_stageThresholds.push_back(property.m_threshold);
    }
    // The closing stage is the hit points as they stand now: after a ReInit that follows damage,
    // the damaged value, not the full one.
    m_stageThresholds.push_back(m_hitPoints);
    m_stageCursor = 0;
    m_hitClipCursor = 0;
    if (animated)
        m_destroyClip = players->GetAnimationIdFromName(m_owner, record->m_destroyAnimation.c_str());
}

// Keeps raw pointers into the record's strings, not copies, so they are valid only while that
// record lives. Empty names are left out, so the hit sound list can be shorter than the list of
// stages and is stepped by its own cursor.
void CDestroyableComponent::InitSounds()
{
    const CComponentDestroyable* record = GetRecord();
    m_hitSounds.clear();
    m_destroySounds.clear();
    for (const CContainerHitProperty& property : record->m_hitProperties)
        if (!property.m_hitSound.empty())
            m_hitSounds.push_back(property.m_hitSound.c_str());
    for (const CContainerDestroySound& sound : record->m_destroySounds)
        if (!sound.m_sound.empty())
            m_destroySounds.push_back(sound.m_sound.c_str());
    m_hitSoundCursor = 0;
}

void CDestroyableComponent::Init()
{
    const CComponentDestroyable* record = GetRecord();
    if (record == nullptr)
        return;
    // This has to run before m_hitPoints is refilled further down, because the closing threshold
    // is taken from the value the prop has at this moment.
    InitAnimations();
    InitSounds();
    m_hitEffectNode = FindAttachNode(m_owner, record->m_hitEffectNode);
    m_dieEffectNode = FindAttachNode(m_owner, record->m_dieEffectNode);

    // Cleared before the script is loaded, so that a failed load leaves no references from an
    // earlier Init behind.
    m_onHitHandler = -1;
    m_onDieHandler = -1;
    IScriptServices* scripts = IScriptServices::Get();
    if (scripts != nullptr && m_owner != nullptr)
    {
        const int status = scripts->LoadFromBuffer(
            record->m_script.c_str(), static_cast<int>(record->m_script.size()), "destroyableScript", true);
        // Status 0 is taken as success; with another status both handlers stay at -1 and
        // StartHandler skips them.
        if (status == 0)
        {
            m_onHitHandler = HandlerRef(scripts, m_owner->GetId(), "OnEnter");
            m_onDieHandler = HandlerRef(scripts, m_owner->GetId(), "OnExit");
        }
    }

    m_hitPoints = m_initialHitPoints;
    m_hideCountdown = 0;
    m_diedSinceInit = false;
}

bool CDestroyableComponent::IsDestroyed() const
{
    return GetRecord() != nullptr && m_hitPoints <= 0;
}

void CDestroyableComponent::ReceiveDamage(CDamage& damage)
{
    const CComponentDestroyable* record = GetRecord();
    // An amount that is not a number (from a damaged data file) is no hit at all.
    if (record == nullptr || IsDestroyed() || std::isnan(damage.m_amount))
        return;
    // Truncated toward zero, saturating where the result leaves the int range.
    const float remaining = static_cast<float>(m_hitPoints) - damage.m_amount;
    // Converting a float outside the int range is undefined, so both ends are tested first. The
    // lowest int is exact as a float, but the highest is not, hence the upper test against
    // 2147483648, the first value past it.
    if (remaining <= static_cast<float>(std::numeric_limits<int>::min()))
        m_hitPoints = std::numeric_limits<int>::min();
    else if (remaining >= 2147483648.0f)
        m_hitPoints = std::numeric_limits<int>::max();
    else
        m_hitPoints = static_cast<int>(remaining);
    // Runs before the death check, so the fatal hit drops its decal too.
    DropDecal();
    if (IsDestroyed())
    {
        // A fatal hit ends here: it plays no hit stage and does not start the on-hit handler.
        Die();
        if (ILevelSystems* systems = ILevelSystems::Get())
            systems->OnObjectDestroyed();
        return;
    }
    // Thresholds are compared with total damage taken, and one hit advances at most one stage.
    // With 100 initial points and thresholds 20 and 50, a hit of 60 plays the first stage; a
    // following hit of 5 brings the total to 65 and plays the second.
    if (record->m_hitStages && m_stageCursor < m_stageThresholds.size() &&
        m_initialHitPoints - m_hitPoints > m_stageThresholds[m_stageCursor])
    {
        PlayHitAnimation();
        PlayHitSound();
        PlayHitEffect();
        ++m_stageCursor;
    }
    ExecuteOnHitScript();
}

// Does not test or change the hit points itself. Both callers here bring them to 0 or below first,
// and the chain relies on that: a blast or child link that leads back to this prop finds it
// destroyed and stops.
void CDestroyableComponent::Die()
{
    PlayDestroyAnimation();
    PlayDestroySound();
    PlayDieEffect();
    DropAnyItems();
    ExecuteOnDieScript();
    const CComponentDestroyable* record = GetRecord();
    if (record != nullptr && record->m_disableCollision)
        DisableCollision();
    DamageAllObjects();
    DestroyChildren();
    m_hideCountdown = kHideDelay;
    m_diedSinceInit = true;
}

// An id below 0 starts no clip, but looping is still switched off on whatever the animator is
// playing. HasAnimation also guarantees that the player services exist.
void CDestroyableComponent::PlayClip(int id)
{
    if (!HasAnimation())
        return;
    IPlayerServices* players = IPlayerServices::Get();
    if (id >= 0)
        players->PlayAnimation(m_owner, id);
    if (players->HasAnimator(m_owner))
        players->SetCurrentAnimationLoop(m_owner, false);
}

void CDestroyableComponent::PlayHitAnimation()
{
    if (m_hitClips.empty())
        return;
    if (m_hitClipCursor >= m_hitClips.size())
        m_hitClipCursor = 0;
    PlayClip(m_hitClips[m_hitClipCursor]);
    // Wraps at the end, so three clips play as 0, 1, 2, 0. The closing stage has no clip of its
    // own and takes the next one in this cycle.
    m_hitClipCursor = (m_hitClipCursor + 1) % m_hitClips.size();
}

void CDestroyableComponent::PlayDestroyAnimation()
{
    PlayClip(m_destroyClip);
}

vector3df CDestroyableComponent::SoundPosition() const
{
    if (m_owner == nullptr)
        return vector3df(0.0f, 0.0f, 0.0f);
    if (const vitrel::scene::ISceneNode* node = m_owner->GetSceneNode())
        return node->getAbsolutePosition();
    return m_owner->GetPosition();
}

void CDestroyableComponent::PlayHitSound()
{
    if (m_hitSounds.empty())
        return;
    if (m_hitSoundCursor >= m_hitSounds.size())
        m_hitSoundCursor = 0;
    if (ISoundServices* sounds = ISoundServices::Get())
        sounds->Play(m_hitSounds[m_hitSoundCursor], SoundPosition(), 0, false);
    m_hitSoundCursor = (m_hitSoundCursor + 1) % m_hitSounds.size();
}

void CDestroyableComponent::PlayDestroySound()
{
    if (m_destroySounds.empty())
        return;
    // The result is used directly as an index, so it has to lie between 0 and size - 1; the empty
    // list is turned away beforehand.
    const int index = random(static_cast<int>(m_destroySounds.size()));
    if (ISoundServices* sounds = ISoundServices::Get())
        sounds->Play(m_destroySounds[static_cast<std::size_t>(index)], SoundPosition(), 0, false);
}

void CDestroyableComponent::PlayEffect(int templateId, vitrel::scene::ISceneNode* node)
{
    CLevel* level = CLevel::GetLevel();
    if (templateId < 1 || level == nullptr)
        return;
    CGameObject* effect = level->GetElementById(templateId, true, false);
    if (effect == nullptr)
        return;
    // Without a resolved attach node the effect hangs on the owner's own scene node. With no
    // parent at all, it is still shown and restarted where it is.
    vitrel::scene::ISceneNode* parent = node ? node : (m_owner ? m_owner->GetSceneNode() : nullptr);
    if (parent != nullptr && effect->GetSceneNode() != nullptr)
        parent->addChild(effect->GetSceneNode());
    if (IComponent* component = effect->GetComponent(kEffectComponentId))
    {
        component->SetVisible(true);
        if (ILevelSystems* systems = ILevelSystems::Get())
            systems->RestartEffect(component);
    }
}

// Reads the record unchecked, since ReceiveDamage has already returned when there is none.
// DropDecal depends on the same check.
void CDestroyableComponent::PlayHitEffect()
{
    PlayEffect(GetRecord()->m_hitEffect, m_hitEffectNode);
}

void CDestroyableComponent::PlayDieEffect()
{
    if (const CComponentDestroyable* record = GetRecord())
        PlayEffect(record->m_dieEffect, m_dieEffectNode);
}

void CDestroyableComponent::DropDecal()
{
    const CComponentDestroyable* record = GetRecord();
    if (record->m_decalObject <= 0 || m_owner == nullptr || m_owner->GetZone() == nullptr)
        return;
    CGameObject* decal = m_owner->GetZone()->FindObject(record->m_decalObject);
    IComponent* component = decal ? decal->GetComponent(kDecalComponentId) : nullptr;
    if (component == nullptr)
        return;
    if (ILevelSystems* systems = ILevelSystems::Get())
        systems->ActivateDecal(component);
}

void CDestroyableComponent::DropAnyItems()
{
    if (m_owner == nullptr || m_owner->GetComponent(kDroppableItemsComponentId) == nullptr)
        return;
    if (ILevelSystems* systems = ILevelSystems::Get())
        systems->DropItems(m_owner);
}

void CDestroyableComponent::ExecuteOnHitScript()
{
    StartHandler(m_onHitHandler);
}

void CDestroyableComponent::ExecuteOnDieScript()
{
    StartHandler(m_onDieHandler);
}

void CDestroyableComponent::DisableCollision()
{
    if (m_owner == nullptr)
        return;
    if (auto* collision = dynamic_cast<CCollisionComponent*>(m_owner->GetComponent(CCollisionComponent::Id)))
        collision->SetCollisionEnabledFlag(false);
}

// With centre 100, edge 20 and radius 10, a distance of 5 gives 100 + 0.5 * (20 - 100) = 60.
// Distances past the radius are not clamped and would continue the line, so the caller filters
// them out.
float CDestroyableComponent::BlastAmount(float distance, float radius, float centre, float edge)
{
    if (radius == 0.0f)
        return (centre + edge) / 2.0f;
    return centre + (distance / radius) * (edge - centre);
}

void CDestroyableComponent::DamageAllObjects()
{
    const CComponentDestroyable* record = GetRecord();
    if (record == nullptr || m_owner == nullptr)
        return;
    // A centre damage below 0.01 cancels the blast even when the edge damage is larger.
    if (static_cast<float>(record->m_blastRadius) < 0.01f || record->m_blastCentreDamage < 0.01f)
        return;
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level ? level->GetPlayer() : nullptr;
    // The player is handled here and skipped in the loop below, so m_blastHitsPlayer alone
    // decides, and a player listed in the zone is not hit twice.
    if (record->m_blastHitsPlayer && player != nullptr)
        DamageSingleObject(player);
    auto* zone = dynamic_cast<CZone*>(m_owner->GetZone());
    if (zone == nullptr)
        return;
    // A blast can kill other props whose own blasts reach back; work on a copy of the list.
    const std::vector<CGameObject*> objects = zone->GetObjects();
    for (CGameObject* object : objects)
        if (object != player)
            DamageSingleObject(object);
}

void CDestroyableComponent::DamageSingleObject(CGameObject* target)
{
    const CComponentDestroyable* record = GetRecord();
    if (target == nullptr || target == m_owner || record == nullptr)
        return;
    const float radius = static_cast<float>(record->m_blastRadius);
    // Measured between object positions, not bounds; a target exactly at the radius is still hit
    // and gets the edge damage. The owner is used unchecked because DamageAllObjects tested it.
    const float distance = target->GetPosition().getDistanceFrom(m_owner->GetPosition());
    if (distance > radius)
        return;
    CDamage damage;
    damage.m_amount = BlastAmount(distance, radius, record->m_blastCentreDamage, record->m_blastEdgeDamage);
    damage.m_flags[2] = !record->m_blastFlag;
    target->ReceiveDamage(damage);
}

void CDestroyableComponent::DestroyChildren()
{
    const CComponentDestroyable* record = GetRecord();
    CLevel* level = CLevel::GetLevel();
    if (record == nullptr || level == nullptr)
        return;
    for (int id : record->m_children)
    {
        CGameObject* child = level->FindObjectInRooms(id);
        auto* destroyable = child ? dynamic_cast<CDestroyableComponent*>(child->GetComponent(Id)) : nullptr;
        if (destroyable == nullptr || destroyable == this || destroyable->IsDestroyed() ||
            destroyable->GetRecord() == nullptr)
            continue;
        // Set before Die so that the child already counts as destroyed while its own blast and
        // children run. Two props that list each other therefore end after one death each.
        destroyable->m_hitPoints = -1;
        destroyable->Die();
    }
}

void CDestroyableComponent::Update(int elapsedMs)
{
    const CComponentDestroyable* record = GetRecord();
    if (record == nullptr || !record->m_hideWhenUnseen || !m_diedSinceInit || m_owner == nullptr)
        return;
    // The frame that uses up the countdown goes straight on to the visibility test. With 33 ms
    // frames, 2000 reaches 20 after 60 frames and -13 on the 61st, which may already hide the
    // prop.
    if (m_hideCountdown > 0)
    {
        m_hideCountdown -= elapsedMs;
        if (m_hideCountdown > 0)
            return;
    }
    if (!m_owner->IsVisible())
        return;
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level ? level->GetPlayer() : nullptr;
    if (player == nullptr)
        return;
    // A negative product means the prop lies behind the player: facing (0, 0, 1) from the origin,
    // a prop at (0, 0, -5) gives -5 and is hidden. One exactly to the side gives 0 and stays.
    if ((m_owner->GetPosition() - player->GetPosition()).dotProduct(player->GetFront()) < 0.0f)
        m_owner->SetVisible(false);
}
