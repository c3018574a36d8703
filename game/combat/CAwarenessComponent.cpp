#include "game/combat/CAwarenessComponent.h"

#include "engine/os/Printer.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CAIController.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/objects/CComponentAwareness.h"
#include "game/objects/CDebugDrawComponent.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/OwnedComponentRecord.h"
#include "engine/core/vitrelMath.h"

#include <algorithm>
#include <cmath>

using vector3df = vitrel::core::vector3d<float>;

namespace
{

/// The countdown values (inclusive) at which an update skips the detection pass.
constexpr int kSkipLow = 2;
constexpr int kSkipHigh = 101;
/// Frames per candidate (plus one) between two detection passes.
constexpr int kFramesPerCandidate = 5;
/// A candidate's aim point, in parts of its height.
constexpr float kAimHeight = 0.75f;
/// The close range, in parts of the attack range.
constexpr float kCloseRange = 0.8f;
/// The dot product above which an object counts as faced.
constexpr float kFacingDot = 0.99f;

PlayerComponent* PlayerComponentOf(CGameObject* object)
{
    // Only an object that was given a player component is a player, so the others skip the search.
    return object != nullptr && object->IsPlayer() ? dynamic_cast<PlayerComponent*>(object->GetComponent(
                                                         CAwarenessComponent::kPlayerComponentType))
                                                   : nullptr;
}

} // namespace

bool CTarget::operator<(const CTarget& other) const
{
    const bool visible = (flags & VISIBLE) != 0;
    const bool otherVisible = (other.flags & VISIBLE) != 0;
    if (visible != otherVisible)
        return visible;
    return distanceSq < other.distanceSq;
}

CAwarenessComponent::CAwarenessComponent(CGameObject* owner) : IComponent(owner)
{
    ResetComponent();
    if (GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->attach(CAIController::kObjectUnloadedEvent, this);
}

CAwarenessComponent::~CAwarenessComponent()
{
    if (GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->detach(CAIController::kObjectUnloadedEvent, this);
    if (ownsSettings)
        delete settings;
}

void CAwarenessComponent::Load(CMemoryStream* stream)
{
    if (!LoadOwnedComponentRecord(stream, GetTemplate(), settings, ownsSettings))
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "CAwarenessComponent: the awareness record does not read");
    if (settings == nullptr)
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "CAwarenessComponent: no awareness record; the actor perceives nothing");
}

void CAwarenessComponent::Init()
{
    ReInit();
}

void CAwarenessComponent::ReInit()
{
    Alert(false, false);
}

void CAwarenessComponent::ResetComponent()
{
    shootTarget = nullptr;
    SetCurrentTarget(nullptr);
    cosHalfFieldOfView = 0.0f;
    detectCountdown = 1;
    isAlerted = 0;
}

void CAwarenessComponent::Update(int /*elapsedMs*/)
{
    const int countdown = detectCountdown;
    detectCountdown = countdown - 1;
    if (countdown >= kSkipLow && countdown <= kSkipHigh)
        return;
    DetectTarget();
}

void CAwarenessComponent::Alert(bool alerted, bool propagate)
{
    isAlerted = alerted ? 1 : 0;
    const float fieldOfView =
        settings != nullptr ? (alerted ? settings->m_alertFieldOfView : settings->m_calmFieldOfView) : 0.0f;
    cosHalfFieldOfView = std::cos(fieldOfView * 0.5f * vitrel::core::DEGTORAD);
    viewDistance =
        settings != nullptr ? (alerted ? settings->m_alertViewDistance : settings->m_calmViewDistance) : 0.0f;
    if (alerted && propagate && CAIController::Singleton)
        CAIController::Singleton->AlertEnemies(m_owner);
    if (auto* debugDraw =
            m_owner != nullptr ? dynamic_cast<CDebugDrawComponent*>(m_owner->m_debugDrawComponent) : nullptr)
    {
        debugDraw->SetVisiblityCircle(viewDistance, fieldOfView);
        debugDraw->SetMeleeCircle(GetMeleeRange(), 360.0f);
    }
}

void CAwarenessComponent::ClearPerception()
{
    targetVisible = 0;
    targetInView = 0;
    targetSensed = 0;
    targetInAttackRange = 0;
    targetInCloseRange = 0;
    targetInMeleeRange = 0;
}

void CAwarenessComponent::SetCurrentTarget(CGameObject* target)
{
    if (target == nullptr)
        ClearPerception();
    CGameObject* previous = currentTarget;
    if (previous != nullptr && !(target == previous && targetInView))
    {
        CLevel* level = CLevel::GetLevel();
        if (level != nullptr && previous == level->GetPlayer())
            if (PlayerComponent* player = PlayerComponentOf(previous))
                player->SetTargetedBy(m_owner, false);
    }
    currentTarget = target;
    if (target != nullptr && targetInView)
        if (PlayerComponent* player = PlayerComponentOf(target))
            player->SetTargetedBy(m_owner, true);
}

bool CAwarenessComponent::OwnerZoneCollides() const
{
    const auto* zone = dynamic_cast<const CZone*>(m_owner->GetZone());
    return zone == nullptr || zone->IsCollisionActive();
}

bool CAwarenessComponent::IsFacingTarget(CGameObject* object) const
{
    if (object == nullptr || object->IsDead() || m_owner == nullptr)
        return false;
    vector3df d = object->GetPosition() - m_owner->GetPosition();
    d.Z = 0.0f;
    d.normalize();
    return d.dotProduct(m_owner->GetFront()) > kFacingDot;
}

vector3df CAwarenessComponent::EyePoint() const
{
    return m_owner->GetPosition() +
           vector3df(0.0f, 0.0f, m_owner->GetHeight() * settings->m_eyeHeightPercent / 100.0f);
}

float CAwarenessComponent::GetMeleeRange() const
{
    return settings != nullptr ? settings->m_meleeRange : 0.0f;
}

void CAwarenessComponent::GatherCandidates(std::vector<CTarget>& out) const
{
    out.clear();
    // Built in place: a candidate is a default target naming its object.
    auto add = [&out](CGameObject* object) { out.emplace_back().object = object; };
    if (shootTarget != nullptr)
    {
        add(shootTarget);
        return;
    }
    CLevel* level = CLevel::GetLevel();
    if (level == nullptr)
        return;
    CGameObject* player = level->GetPlayer();
    if (player != nullptr && m_owner->IsEnemy(player))
        add(player);
    CZonesManager* zones = level->GetZonesManager();
    if (zones == nullptr)
        return;
    // The tests that reject most objects (the owner, the team and its relation: most objects
    // around an actor are its allies or have no team) come first, then visibility, then those that
    // look up the other's components. Every test is a plain query, so the order does not change
    // which objects pass.
    int enmityTeam = -1;
    bool enmity = false;
    for (CZone* zone : zones->GetZones())
    {
        if (zone == nullptr || zone->GetActiveCount() <= 0)
            continue;
        for (CGameObject* object : zone->GetObjects())
        {
            if (object == m_owner)
                continue;
            const int team = object->GetTeam();
            if (team == -1)
                continue;
            // The owner's enmity depends on the team alone and does not change during the
            // gathering, so the answer for the last team asked serves the runs of one team.
            if (team != enmityTeam)
            {
                enmityTeam = team;
                enmity = m_owner->IsEnemyTeam(team);
            }
            if (!enmity || !object->IsVisible())
                continue;
            if (!object->IsTargetable() || object->IsDead())
                continue;
            add(object);
        }
    }
}

void CAwarenessComponent::SortCandidates(std::vector<CTarget>& targets)
{
    // A pass has a handful of candidates: a stable insertion sort orders them in place (the same
    // order as any stable sort), where the library's stable sort would take a buffer every pass.
    constexpr std::size_t kInsertionLimit = 32;
    if (targets.size() > kInsertionLimit)
    {
        std::stable_sort(targets.begin(), targets.end());
        return;
    }
    for (std::size_t i = 1; i < targets.size(); ++i)
    {
        if (!(targets[i] < targets[i - 1]))
            continue;
        CTarget moving = targets[i];
        std::size_t j = i;
        for (; j > 0 && moving < targets[j - 1]; --j)
            targets[j] = targets[j - 1];
        targets[j] = moving;
    }
}

void CAwarenessComponent::DetectTarget()
{
    if (m_owner == nullptr || settings == nullptr)
        return;
    // An owner without hit points (dead, or dying) keeps its last results.
    if (m_owner->m_healthComponent != nullptr && m_owner->GetHealth() <= 0.0f)
        return;
    GatherCandidates(candidates);
    detectCountdown = kFramesPerCandidate * (static_cast<int>(candidates.size()) + 1);
    if (candidates.empty())
    {
        SetCurrentTarget(nullptr);
        return;
    }
    // The owner's zone is the same for every candidate of the pass.
    zoneCollidesInPass = OwnerZoneCollides() ? 1 : 0;
    eyeInPass = EyePoint();
    for (CTarget& target : candidates)
        DetectTarget(target);
    zoneCollidesInPass = -1;
    SortCandidates(candidates);

    const CTarget& best = candidates.front();
    targetVisible = (best.flags & CTarget::VISIBLE) ? 1 : 0;
    targetInView = (best.flags & CTarget::IN_VIEW) ? 1 : 0;
    targetInAttackRange = (best.flags & CTarget::IN_ATTACK) ? 1 : 0;
    targetInCloseRange = (best.flags & CTarget::IN_CLOSE) ? 1 : 0;
    targetInMeleeRange = (best.flags & CTarget::IN_MELEE) ? 1 : 0;
    lastKnownPosition = best.lastSeenPosition;
    lastKnownZone = best.lastSeenZone;
    targetDistanceSq = best.distanceSq;
    SetCurrentTarget(best.object);
}

void CAwarenessComponent::DetectTarget(CTarget& target)
{
    if ((target.flags & CTarget::CANDIDATE) == 0 || target.object == nullptr || settings == nullptr)
        return;
    const bool noticed = (target.flags & (CTarget::VISIBLE | CTarget::SENSED)) != 0;
    target.flags &= CTarget::CANDIDATE | CTarget::SEEN;
    CGameObject* candidate = target.object;
    if (candidate->IsDead())
    {
        target.flags = 0;
        target.score = 0.0f;
        return;
    }
    IZone* ownerZone = m_owner->GetZone();
    if (zoneCollidesInPass >= 0 ? zoneCollidesInPass == 0 : !OwnerZoneCollides())
        return;

    const vector3df d = candidate->GetPosition() - m_owner->GetPosition();
    target.distanceSq = d.getLengthSQ();
    const float h = d.X * d.X + d.Y * d.Y;
    CAIController* controller = CAIController::Singleton;

    if (settings->m_senseDistance * settings->m_senseDistance >= h)
    {
        target.flags |= CTarget::SENSED;
        if (!noticed)
            target.flags |= CTarget::NEW;
        targetSensed = 1;
        lastKnownPosition = candidate->GetPosition();
        lastKnownZone = candidate->GetZone();
        if (controller != nullptr)
            controller->RegisterLastPositionOfTarget(lastKnownPosition, m_owner, lastKnownZone);
    }
    if (viewDistance * viewDistance < h)
        return;

    vector3df u(d.X, d.Y, 0.0f);
    if (h != 0.0f)
        u /= std::sqrt(h);
    if (cosHalfFieldOfView > u.dotProduct(m_owner->GetFront()))
        return;

    CLevel* level = CLevel::GetLevel();
    const vector3df eye = zoneCollidesInPass >= 0 ? eyeInPass : EyePoint();
    const vector3df aim =
        candidate->GetPosition() + vector3df(0.0f, 0.0f, kAimHeight * candidate->GetHeight());
    if (level != nullptr && level->VisibilityCheck(eye, ownerZone, aim, candidate->GetZone(), true, false))
        target.flags |= CTarget::VISIBLE;

    target.flags |= CTarget::IN_VIEW;
    const float attack = settings->m_attackRange;
    if (attack * attack > h)
        target.flags |= CTarget::IN_ATTACK;
    if ((kCloseRange * attack) * (kCloseRange * attack) > h)
        target.flags |= CTarget::IN_CLOSE;
    if (!noticed)
        target.flags |= CTarget::NEW;
    if (settings->m_meleeRange * settings->m_meleeRange > h)
        target.flags |= CTarget::IN_MELEE;
    target.flags |= CTarget::SEEN;

    target.lastSeenPosition = candidate->GetPosition();
    target.lastSeenZone = candidate->GetZone();
    if (controller != nullptr)
        controller->RegisterLastPositionOfTarget(lastKnownPosition, m_owner, lastKnownZone);
}

void CAwarenessComponent::onEvent(const IEvent* event, const EventManager* /*manager*/)
{
    if (event == nullptr || event->m_id != CAIController::kObjectUnloadedEvent)
        return;
    auto* object = static_cast<CGameObject*>(static_cast<const EvGenericParam*>(event)->m_param);
    if (object == nullptr)
        return;
    if (shootTarget == object)
        shootTarget = nullptr;
    // The owner leaving drops its target too, so the player stops counting it among its hunters.
    if (currentTarget == object || object == m_owner)
        SetCurrentTarget(nullptr);
}
