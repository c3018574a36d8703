/*
 * Picks what the player can head-butt or interact with, and carries out both actions.
 * CheckInteract drives the selection: outside multiplayer it runs CheckHitMelee first, and a
 * soldier held there suppresses the search for interactive objects. The choices live in
 * meleeTarget and interactiveTarget, which MeleeAttack and Interact act on later. StartHeadButt
 * copies the melee target into headButtVictim, so the hit keeps its victim while the selection
 * moves on. All three are plain pointers, which ForgetMeleeAndInteractTargets clears for an object
 * that is going away.
 */
#include "engine/core/matrix4.h"
#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/fx/CGameCamera.h"
#include "game/level/CInteractiveComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/mp/MpManager.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IHudServices.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/ITargetable.h"

#include <algorithm>
#include <cmath>

using vitrel::core::vector3d;

namespace
{

/// Head-butt reach: closer than 120 units, within 30° of the player's heading.
constexpr float kMeleeRangeSquared = 120.0f * 120.0f;
// A gap of exactly 30 still counts, while a distance of exactly 120 does not.
constexpr float kMeleeHalfAngle = 30.0f;
/// Soldiers who are never head-butted.
constexpr int kIdleTypeFamily = 14;
constexpr int kMoodCop = 5;
/// The head-butt's hit: damage, damage type, and the victim health below which it kills bloodless.
constexpr float kHeadButtDamage = 2.0f;
constexpr int kHeadButtDamageType = 6;
/// The turn toward the victim, in degrees per second.
constexpr int kHeadButtTurnRate = 135;
const char* const kFlashClips[] = {"hurtanim1", "hurtanim2", "hurtanim3"};

/// The heading of a direction on the ground plane, in degrees; yaw 0 faces +y.
float headingOf(const vector3d<float>& v)
{
    // Facing +x gives atan2(-1, 0), so -90: yaw grows from +y toward -x. Height plays no part.
    return std::atan2(-v.X, v.Y) * 180.0f / static_cast<float>(M_PI);
}

/// The angle between two headings, in [0, 180].
float headingGap(float a, float b)
{
    // Headings 350 and 10 differ by 340, which folds to 20 across the wrap.
    float gap = std::fmod(std::fabs(a - b), 360.0f);
    return gap > 180.0f ? 360.0f - gap : gap;
}

// A null object gives null, so callers may pass an unset target directly.
CInteractiveComponent* interactiveOf(const CGameObject* object)
{
    return object ? dynamic_cast<CInteractiveComponent*>(object->m_interactiveComponent) : nullptr;
}

/// The soldier AI of `object` when its component is enabled, else null.
ISoldierAI* enabledSoldierOf(const CGameObject* object)
{
    // `object` is read without a test, so the caller has to rule out null first.
    IComponent* component = object->m_soldierAIComponent;
    if (!component || !component->IsEnabled())
        return nullptr;
    return dynamic_cast<ISoldierAI*>(component);
}

/// The inverse of the object's placement into `inverse`: its scene node's absolute
/// transformation, or without a node its position, rotation and scale. False for a placement
/// that cannot be inverted (a zero scale).
bool worldToObject(const CGameObject* object, vitrel::core::CMatrix4<float>& inverse)
{
    vitrel::core::CMatrix4<float> placement;
    if (vitrel::scene::ISceneNode* node = object->GetSceneNode())
        placement = node->getAbsoluteTransformation();
    else
    {
        vitrel::core::CMatrix4<float> scale;
        scale.setScale(object->GetScale());
        placement.setRotationDegrees(object->GetRotation());
        placement.setTranslation(object->GetPosition());
        placement *= scale;
    }
    // The inverse takes world points into the object's own space: for an unrotated, unscaled
    // object at (100, 0, 0), world (130, 0, 0) becomes (30, 0, 0).
    return placement.getInverse(inverse);
}

} // namespace

// Takes the first soldier in the zone's list that passes every test, not the nearest one. The
// button and meleeTarget change only together and only when the choice differs. Where the level
// allows melee, passing `enabled` as false skips the scan, so a held target is released.
void PlayerComponent::CheckHitMelee(bool enabled)
{
    CLevel* current = CLevel::GetLevel();
    if (current && current->IsMeleeDisabled())
        return;
    IHudServices* hud = IHudServices::Get();

    CGameObject* candidate = nullptr;
    auto* zone = m_owner ? dynamic_cast<CZone*>(m_owner->GetZone()) : nullptr;
    if (enabled && !forcedWalk && zone && hud && hud->HudIsButtonVisible(HUD_FIRE))
    {
        const vector3d<float>& position = m_owner->GetPosition();
        const float heading = headingOf(m_owner->GetFront());
        for (CGameObject* object : zone->GetObjects())
        {
            if (!object || object == m_owner)
                continue;
            const ISoldierAI* soldier = enabledSoldierOf(object);
            if (!soldier || soldier->GetIdleType() == kIdleTypeFamily || soldier->GetMood() == kMoodCop)
                continue;
            if (!object->IsVisible() || object->IsDead())
                continue;
            const auto* targetable = dynamic_cast<const ITargetable*>(object->m_targetableComponent);
            if (!targetable || !targetable->IsTargetableForPlayer())
                continue;
            // The length includes height and is compared squared, against 14400, while the heading
            // test below looks at the ground plane alone.
            const vector3d<float> toward = object->GetPosition() - position;
            if (toward.getLengthSQ() >= kMeleeRangeSquared)
                continue;
            if (headingGap(headingOf(toward), heading) > kMeleeHalfAngle)
                continue;
            candidate = object;
            break;
        }
    }

    // An unchanged choice ends here, which spares the animation test and the HUD call.
    if (candidate == meleeTarget)
        return;
    if (candidate)
    {
        // A soldier still busy with an animation is taken once it ends.
        const auto* npc = dynamic_cast<const NPCAnimationComponent*>(candidate->m_npcAnimationComponent);
        // Returning leaves the button and the previous target as they were, and the next call
        // tries again. A candidate without this component is not taken at all.
        if (!npc || !npc->IsCurrentAnimFinished())
            return;
    }
    if (hud)
        hud->SetButtonVisible(HUD_MELEE, candidate != nullptr);
    meleeTarget = candidate;
}

// Only requests the state. Testing for it first keeps a repeated press from restarting a head-butt
// under way.
void PlayerComponent::MeleeAttack()
{
    if (meleeTarget && state != PLAYER_STATE_HEAD_BUTT)
        SetState(PLAYER_STATE_HEAD_BUTT);
}

// Needs the state as well as the victim, so a pointer left from an earlier head-butt does not
// count.
bool PlayerComponent::IsHeadButtTarget(CGameObject* o) const
{
    return state == PLAYER_STATE_HEAD_BUTT && o != nullptr && o == headButtVictim;
}

// Without a victim the damage and the turn drop out, but the sound and the animation still start.
void PlayerComponent::StartHeadButt()
{
    headButtVictim = meleeTarget;
    if (CGameObject* victim = headButtVictim)
    {
        CDamage damage;
        damage.m_amount = kHeadButtDamage;
        damage.m_damageType = kHeadButtDamageType;
        damage.m_weaponId = -1;
        damage.m_hitPart = 0;
        damage.m_sourcePosition = vector3d<float>(0.0f, 0.0f, 0.0f);
        damage.m_attackerIndex = 0;
        damage.m_value1 = -1;
        damage.m_value2 = 1;
        damage.m_attacker = m_owner;
        // The second flag keeps the victim's health from playing its flesh-impact sound.
        damage.m_flags[0] = false;
        damage.m_flags[1] = true;
        damage.m_flags[2] = false;
        // Has to come before ReceiveDamage, so that the flag is already set when the hit is
        // handled. A victim with health 1.5 gets it, one with health 5 does not.
        if (victim->GetHealth() < kHeadButtDamage)
            if (auto* soldier = dynamic_cast<ISoldierAI*>(victim->m_soldierAIComponent))
                soldier->SetNoBleeding(true);
        victim->ReceiveDamage(damage);
        RotateTo(victim->GetPosition(), kHeadButtTurnRate);
    }
    EnablePlayerRotate(false);
    if (animation)
        animation->SetCommonAnimMotionParam(3);
    if (ISoundServices* sound = ISoundServices::Get())
        sound->Play("sfx_mc_headbutt_hit", vector3d<float>(0.0f, 0.0f, 0.0f), 0, false);
    if (animation)
        animation->CommonAnimStart("mc_head_butt", false, 1.0f, 300);
}

void PlayerComponent::OnHeadButtHitEvent()
{
    if (camera)
        camera->StartShakeEffect(250, 2.0f, 4.0f);
    if (IHudServices* hud = IHudServices::Get())
        for (const char* clip : kFlashClips)
        {
            // Going back to frame 0 as well as showing the clip lets a flash that is still visible
            // start over.
            hud->HudSetClipVisible(clip, true);
            hud->HudGotoClipFrame(clip, 0, true);
        }
}

// Runs the melee choice first because its result decides whether interactive objects are searched
// at all. Then it tests the player's capsule against each gathered object's interact capsule and
// keeps the match in interactiveTarget.
void PlayerComponent::CheckInteract(bool enabled)
{
    if (!MpManager::InMultiplayerGame())
        CheckHitMelee(enabled);

    CGameObject* candidate = nullptr;
    auto* zone = m_owner ? dynamic_cast<CZone*>(m_owner->GetZone()) : nullptr;
    if (enabled && !meleeTarget && zone)
    {
        // The player's zone first, then every zone that links to it.
        std::vector<CGameObject*> gathered;
        auto gather = [&gathered](const CZone* from)
        {
            for (CGameObject* object : from->GetObjects())
                if (CInteractiveComponent* interactive = interactiveOf(object);
                    interactive && interactive->IsEnabled())
                    gathered.push_back(object);
        };
        gather(zone);
        if (CZonesManager* zones = CZonesManager::Singleton)
        {
            const int zoneId = zone->GetZoneId();
            for (const CZone* other : zones->GetZones())
            {
                if (!other)
                    continue;
                // The link is read from the other side: a zone counts when its own list names the
                // player's zone, whatever the player's zone lists itself.
                const std::vector<int>& linked = other->GetMemberZoneIds();
                if (std::find(linked.begin(), linked.end(), zoneId) != linked.end())
                    gather(other);
            }
        }

        const vector3d<float> bottom = m_owner->GetPosition();
        const vector3d<float> top = bottom + vector3d<float>(0.0f, 0.0f, GetPlayerHeight());
        const float radius = m_owner->GetRadius();
        for (CGameObject* object : gathered)
        {
            CInteractiveComponent* interactive = interactiveOf(object);
            // The interact capsule is given in the object's space, so the ends of the player's
            // capsule are moved there before the two are compared.
            vitrel::core::CMatrix4<float> toObject;
            Capsule player(bottom, top, radius);
            // An object whose placement has no inverse is ruled out by `placed`, before its angle
            // or capsule is looked at.
            const bool placed = worldToObject(object, toObject);
            toObject.transformVect(player.m_a);
            toObject.transformVect(player.m_b);
            if (placed && interactive->CheckAngle(m_owner) &&
                player.TestCapsuleIntersection(interactive->GetInteractCapsule()))
            {
                // There is no break here, because each remaining object still needs its interface
                // shown or hidden. When several match, the last one gathered becomes the
                // candidate.
                candidate = object;
                interactive->ShowInteractInterface(true);
            }
            else
                interactive->ShowInteractInterface(false);
        }
    }

    // If the search was skipped or the old target was not gathered this time, the loop did not
    // touch its interface, so it is hidden here.
    if (candidate != interactiveTarget)
    {
        if (CInteractiveComponent* old = interactiveOf(interactiveTarget))
            old->ShowInteractInterface(false);
        interactiveTarget = candidate;
    }
}

void PlayerComponent::Interact()
{
    if (CInteractiveComponent* interactive = interactiveOf(interactiveTarget))
        interactive->Interact(m_owner);
}

// Call this while `gone` still exists, since its interactive component is read to hide the
// interface.
void PlayerComponent::ForgetMeleeAndInteractTargets(CGameObject* gone)
{
    // Unset targets are null too, so a null argument would match them below.
    if (!gone)
        return;
    if (gone == interactiveTarget)
    {
        if (CInteractiveComponent* interactive = interactiveOf(gone))
            interactive->ShowInteractInterface(false);
        interactiveTarget = nullptr;
    }
    if (gone == meleeTarget)
    {
        if (IHudServices* hud = IHudServices::Get())
            hud->SetButtonVisible(HUD_MELEE, false);
        meleeTarget = nullptr;
    }
    // From here on IsHeadButtTarget answers false for this object, even in the middle of the
    // head-butt.
    if (gone == headButtVictim)
        headButtVictim = nullptr;
}
