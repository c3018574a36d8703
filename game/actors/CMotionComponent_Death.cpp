// Death motions: the ordinary death, the fall from a ledge or over a railing, and the explosion throw.

#include "game/actors/CMotionComponent.h"

#include "engine/core/triangle3d.h"
#include "engine/os/Randomizer.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/HealthComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/level/CLevel.h"
#include "game/objects/CComponentHealth.h"
#include "game/objects/CDamage.h"
#include "game/objects/CGameObject.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/ISoundServices.h"

#include <cmath>

const char* const CMotionComponent::FALL_ANIMS[3][3] = {
    {"gang_fallof_front", "gang_fallof_falling_front", "gang_fallof_landed_front"},
    {"gang_fallof_front_railing", "gang_fallof_falling_front", "gang_fallof_landed_front"},
    {"gang_fallof_front", "gang_fallof_falling_front", "gang_fallof_landed_back"},
};

const char* const CMotionComponent::FALL_SOUNDS[4] = {"sfx_npc_body_fall_1", "sfx_npc_body_fall_2",
                                                      "sfx_npc_body_fall_3", "sfx_npc_body_fall_4"};

namespace
{

using vector3df = vitrel::core::vector3d<float>;

/// The damage kind of an explosion.
constexpr int kDamageExplosion = 13;
/// Root-motion masks of the NPC animation: horizontal, all axes, vertical only.
constexpr int kMaskHorizontal = 3;
constexpr int kMaskAll = 7;
constexpr int kMaskVertical = 4;
/// The look ahead for a ledge when a soldier dies: a ray this high over the feet, this long.
constexpr float kLedgeProbeHeight = 120.0f;
constexpr float kLedgeProbeLength = 300.0f;
/// Body fall probes: the short drop that still counts as ground, the longest fall looked for.
constexpr float kGroundProbe = 200.0f;
constexpr float kFallProbe = 9000.0f;
/// An edge landing: the feet probe starts this high and looks this far down.
constexpr float kFeetProbeHeight = 20.0f;
constexpr float kEdgeProbe = 450.0f;
/// The head counts as level with the body (a fall is possible) below this height difference.
constexpr float kHeadLevel = 150.0f;
/// A slide stops pushing once the body is 55 units (horizontally) from the edge.
constexpr float kSlideRadiusSq = 3025.0f;
constexpr float kThrownSlide = 1.8f;
constexpr float kEdgeSlide = 0.4f;
constexpr float kExplosionTurnRate = 2000.0f;
/// The blend into an ordinary death's clip.
constexpr int kDeathClipBlendMs = 200;
constexpr const char* kFinalBattleLevel = "final_battle.lvc";
constexpr const char* kRailingLevel = "ld_mission.lvc";
constexpr const char* kShadowNode = "shadow-node";

/// Casts the segment against the level's collision; false without a level.
bool Ray(const vector3df& from, const vector3df& to, bool cullBackFaces, vector3df& hit,
         ECollisionTypes& type)
{
    CLevel* level = CLevel::GetLevel();
    type = ECT_NotSet;
    if (level == nullptr)
        return false;
    vitrel::core::triangle3d<float> triangle;
    return level->RayCollision(from, to, hit, triangle, type, false, cullBackFaces);
}

/// The horizontal part of `v` as a unit vector (zero for a vertical or zero `v`).
vector3df HorizontalUnit(const vector3df& v)
{
    vector3df h(v.X, v.Y, 0.0f);
    const float length = h.getLength();
    return length > 0.0f ? h / length : vector3df(0.0f, 0.0f, 0.0f);
}

bool LevelNamed(const char* name)
{
    CLevel* level = CLevel::GetLevel();
    return level != nullptr && level->GetFileName() == name;
}

/// An ordinary death's clip: the first death clip the owner's health record names, played once
/// on the NPC animation, which holds its last pose afterwards. The automaton plays no state clip
/// over it once the motion is dying.
void PlayOrdinaryDeathClip(const CGameObject& owner, NPCAnimationComponent* animation)
{
    const auto* health = dynamic_cast<const CHealthComponent*>(owner.m_healthComponent);
    const CComponentHealth* record = health != nullptr ? health->GetHealthTemplate() : nullptr;
    if (animation == nullptr || record == nullptr || record->m_animations3.empty())
        return; // nothing names a clip: the body keeps the pose it had
    animation->PlayAnimation(record->m_animations3.front().m_name.c_str(), kDeathClipBlendMs, false);
}

} // namespace

// ---- Starting to die ----

void CMotionComponent::StartDying(CDamage* damage)
{
    state = STATE_DYING;
    dyingPhase = DYING_CHECK_FALL;
    if (m_owner == nullptr)
        return;
    NPCAnimationComponent* animation = npcAnimation();
    if (animation != nullptr && animation->headNode != nullptr)
        bodyPosition = animation->headNode->getAbsolutePosition();

    if (damage != nullptr && damage->m_damageType == kDamageExplosion)
    {
        StartExplosionDeath(damage->m_sourcePosition);
        return;
    }
    const ISoldierAI* soldier = soldierAI();
    if (soldier != nullptr && soldier->CanFall() && startFallFromLedge())
        return;
    setMotionMask(kMaskHorizontal);
    PlayOrdinaryDeathClip(*m_owner, npcAnimation());
}

bool CMotionComponent::startFallFromLedge()
{
    if (CLevel::GetLevel() == nullptr)
        return false; // no ground to look at: die in place
    const bool finalBattle = LevelNamed(kFinalBattleLevel);
    const vector3df start = m_owner->GetPosition() + vector3df(0.0f, 0.0f, kLedgeProbeHeight);
    const vector3df end = start + m_owner->GetFront() * kLedgeProbeLength;
    vector3df hit;
    ECollisionTypes type = ECT_NotSet;
    if (!Ray(start, end, true, hit, type))
        fallRow = finalBattle ? 1 : 0;
    else if (type == ECT_NotSet || finalBattle)
        fallRow = 1;
    else
        return false; // a wall ahead: the body drops where it stands
    if (LevelNamed(kRailingLevel))
        fallRow = 1;

    // Whatever the first ray met, the ground is looked for below its far end.
    if (Ray(end, end - vector3df(0.0f, 0.0f, kLedgeProbeLength), true, hit, type))
        return false;
    dyingPhase = DYING_FALL_STARTED;
    setMotionMask(kMaskAll);
    if (NPCAnimationComponent* animation = npcAnimation())
        animation->PlayAnimation(FALL_ANIMS[fallRow][0], 300, false);
    ReleaseTarget();
    turnRate = 0.0f;
    return true;
}

void CMotionComponent::StartExplosionDeath(const vector3df& source)
{
    ReleaseTarget();
    if (m_owner != nullptr)
        LookAtYaw(m_owner->GetPosition() * 2.0f - source, kExplosionTurnRate);
    if (ISoldierAI* soldier = soldierAI())
        soldier->SetHitByExplosive(true);
}

// ---- The dying motion ----

void CMotionComponent::UpdateDying()
{
    if (m_owner == nullptr)
        return;
    const vector3df position = m_owner->GetPosition();
    vector3df p = position + moveDelta;
    NPCAnimationComponent* animation = npcAnimation();
    switch (dyingPhase)
    {
    case DYING_CHECK_FALL:
        if (hasNavMesh())
            p.Z = snapToMesh(p).Z;
        if (animation != nullptr && animation->headNode != nullptr)
        {
            const vector3df head = animation->headNode->getAbsolutePosition();
            checkEdgeLanding(head);
            bodyPosition = head;
            if (std::fabs(head.Z - position.Z) < kHeadLevel)
                checkFallBelow(position + (head - position) / 2.0f, p);
        }
        break;
    case DYING_FALL_STARTED:
        if (animation == nullptr || animation->IsCurrentAnimFinished())
        {
            vector3df hit;
            ECollisionTypes type = ECT_NotSet;
            fallGroundZ = Ray(position, position - vector3df(0.0f, 0.0f, kFallProbe), true, hit, type)
                              ? hit.Z
                              : position.Z;
            if (animation != nullptr)
                animation->PlayAnimation(FALL_ANIMS[fallRow][1], 330, true);
            dyingPhase = DYING_FALLING;
        }
        break;
    case DYING_FALLING:
        if (p.Z < fallGroundZ)
        {
            p.Z = fallGroundZ;
            if (animation != nullptr)
                animation->PlayAnimation(FALL_ANIMS[fallRow][2], fallRow == 2 ? 80 : 30, false);
            playFallSound(p);
            dyingPhase = DYING_LANDED;
        }
        break;
    case DYING_LANDED:
        break;
    case DYING_SLIDING:
    {
        const float dx = p.X - slideAnchor.X;
        const float dy = p.Y - slideAnchor.Y;
        if (dx * dx + dy * dy < kSlideRadiusSq)
        {
            slideOffset += slideVelocity * static_cast<float>(lastFrameMs);
            p += slideOffset;
        }
        if (animation != nullptr && !animation->IsCurrentAnimFinished())
        {
            const vector3df root =
                animation->motionNode != nullptr ? animation->motionNode->getAbsolutePosition() : position;
            checkFallBelow(root, p);
        }
        break;
    }
    default:
        break;
    }
    m_owner->SetPosition(p);
}

void CMotionComponent::checkEdgeLanding(const vector3df& head)
{
    const vector3df position = m_owner->GetPosition();
    const vector3df feet = position + vector3df(0.0f, 0.0f, kFeetProbeHeight);
    vector3df edge;
    vector3df below;
    ECollisionTypes type = ECT_NotSet;
    if (!Ray(feet, head, false, edge, type) ||
        !Ray(feet, position - vector3df(0.0f, 0.0f, kEdgeProbe), false, below, type))
        return;
    // The body lies across an edge with ground under its feet: it slides off the edge, away from
    // where it struck.
    const ISoldierAI* soldier = soldierAI();
    const bool thrown = soldier != nullptr && soldier->IsHitByExplosive();
    slideVelocity =
        HorizontalUnit(thrown ? -moveDelta : position - head) * (thrown ? kThrownSlide : kEdgeSlide);
    slideAnchor = vector3df(edge.X, edge.Y, 0.0f);
    slideOffset = vector3df(0.0f, 0.0f, 0.0f);
    vector3df q = position;
    if (thrown)
        q.Z = edge.Z;
    fallRow = (slideAnchor - q).dotProduct(m_owner->GetFront()) > 0.0f ? 0 : 2;
    setMotionMask(thrown ? kMaskVertical : kMaskHorizontal);
    ReleaseTarget();
    turnRate = 0.0f;
    if (NPCAnimationComponent* animation = npcAnimation())
        animation->PlayAnimation(FALL_ANIMS[fallRow][2], thrown ? 50 : 440, false);
    hideShadow();
    playFallSound(position);
    dyingPhase = DYING_SLIDING;
}

void CMotionComponent::checkFallBelow(const vector3df& from, vector3df& p)
{
    vector3df hit;
    ECollisionTypes type = ECT_NotSet;
    if (Ray(from, from - vector3df(0.0f, 0.0f, kGroundProbe), true, hit, type) && type != ECT_NotSet)
        return; // typed ground close under the body
    if (!Ray(from, from - vector3df(0.0f, 0.0f, kFallProbe), true, hit, type))
        return; // nothing to land on: stay put
    fallGroundZ = hit.Z;
    p.Z = m_owner->GetPosition().Z + moveDelta.Z;
    setMotionMask(kMaskAll);
    ReleaseTarget();
    turnRate = 0.0f;
    fallRow = 0;
    if (NPCAnimationComponent* animation = npcAnimation())
        animation->PlayAnimation(FALL_ANIMS[0][1], 500, true);
    hideShadow();
    dyingPhase = DYING_FALLING;
}

void CMotionComponent::setMotionMask(int mask)
{
    if (NPCAnimationComponent* animation = npcAnimation())
        animation->EnableCurrentAnimationMotionUpdate(true, mask);
}

void CMotionComponent::hideShadow()
{
    vitrel::scene::ISceneNode* node = m_owner->GetSceneNode();
    if (vitrel::scene::ISceneNode* shadow =
            node != nullptr ? node->getSceneNodeFromUID(kShadowNode) : nullptr)
        shadow->setVisible(false);
}

void CMotionComponent::playFallSound(const vector3df& at)
{
    if (ISoundServices* sound = ISoundServices::Get())
        sound->Play(FALL_SOUNDS[vitrel::os::Randomizer::rand() % 4], at, 0, false);
}
