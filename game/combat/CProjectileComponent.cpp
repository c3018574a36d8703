/*
 * Flies a projectile and ends it. `ReInit` looks up the effect, clips, trail node and sound names
 * that `Launch` and `Die` use later, so it has to run before a launch. `Launch` places and turns
 * the object, then each `Update` moves it through the `CBullet` base, bends and grows it, and
 * announces the stretch covered as a travel event. The flight ends when the base reports no
 * further step, when a hit event names this object, or when its shooter is deleted. These ways
 * meet in `Die`, where `launched` lets one flight end only once.
 */
#include "game/combat/CProjectileComponent.h"

#include "engine/core/quaternion.h"
#include "engine/scene/ISceneNode.h"
#include "game/actors/CAnimationComponent.h"
#include "game/combat/CCollisionBody.h"
#include "game/fx/CEffectComponent.h"
#include "game/fx/CGlobalRootSceneNode.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/level/CLevel.h"
#include "game/objects/CComponentProjectile.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvBulletHit.h"
#include "game/objects/EvBulletTravel.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GameRandom.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/OwnedComponentRecord.h"
#include "game/objects/SceneSearch.h"

#include <cmath>

using vitrel::core::vector3d;
using vector3df = vitrel::core::vector3d<float>;

namespace
{

/// The rotation turning (0, 1, 0) onto `to` along the shortest arc: identity when already
/// aligned, a half turn about Z when opposite. A zero `to` gives the identity.
vitrel::core::quaternion RotationFromForward(vector3df to)
{
    const vector3df from(0.0f, 1.0f, 0.0f);
    // A zero vector is left as it is: the dot and cross products are then 0, only the w part
    // remains, and normalizing gives the identity.
    if (to.getLengthSQ() > 0.0f)
        to.normalize();
    const float d = from.dotProduct(to);
    vitrel::core::quaternion q;
    if (d >= 1.0f)
        return q;
    // Opposite vectors need their own case, because `s` below would be 0 and the division by it
    // would fail. Z is at right angles to the forward axis, so a half turn about it reverses that
    // axis.
    if (d <= -1.0f)
        return q.fromAngleAxis(3.14159265f, vector3df(0.0f, 0.0f, 1.0f));
    // `s` is twice the cosine of half the angle, which gives the quaternion without trigonometric
    // calls. For `to` = (1, 0, 0), d is 0, s is about 1.414, and the result is (0, 0, -0.707,
    // 0.707), a quarter turn about negative Z.
    const float s = std::sqrt((1.0f + d) * 2.0f);
    const vector3df c = from.crossProduct(to) * (1.0f / s);
    q = vitrel::core::quaternion(c.X, c.Y, c.Z, s * 0.5f);
    return q.normalize();
}

void Subscribe(IEventRecv* receiver, bool on)
{
    GlobalEventManager* events = GlobalEventManager::Singleton;
    if (events == nullptr)
        return;
    for (unsigned int id : {CProjectileComponent::kEventBulletHit, CProjectileComponent::kEventObjectDeleted})
    {
        if (on)
            events->attach(id, receiver);
        else
            events->detach(id, receiver);
    }
}

} // namespace

CProjectileComponent::CProjectileComponent(CGameObject* owner) : IComponent(owner)
{
    Subscribe(this, true);
}

CProjectileComponent::~CProjectileComponent()
{
    // The event manager was given a raw pointer to this object, so it has to be withdrawn before
    // the object is gone.
    Subscribe(this, false);
    if (ownsSettings)
        delete settings;
}

void CProjectileComponent::Load(CMemoryStream* stream)
{
    LoadOwnedComponentRecord(stream, GetTemplate(), settings, ownsSettings);
}

IComponent* CProjectileComponent::Animation() const
{
    return m_owner ? m_owner->m_animationComponent : nullptr;
}

void CProjectileComponent::ReInit()
{
    effect = m_owner ? static_cast<CEffectComponent*>(m_owner->GetComponent(CEffectComponent::Id)) : nullptr;
    if (auto* animation = static_cast<CAnimationComponent*>(Animation()))
    {
        launchClipId = settings ? animation->GetAnimnationIdFromName(settings->m_launchClip.c_str()) : -1;
        flightClipId = settings ? animation->GetAnimnationIdFromName(settings->m_flightClip.c_str()) : -1;
    }
    // Pointers from an earlier use of the object are dropped, so the next flight does not steer at
    // an old target or hang its trail on an old node.
    homingTarget = nullptr;
    trailEffect = nullptr;
    trailSceneNode = nullptr;
    if (settings && settings->m_hasTrail && m_owner && m_owner->GetSceneNode())
        trailSceneNode =
            GetColladaNodeFromVisualScene(settings->m_trailNode.c_str(), m_owner->GetSceneNode());
    // Emptied first, since a repeated `ReInit` would otherwise append the same names again.
    deathSoundNames.clear();
    if (settings)
        for (const CContainerSounds& sound : settings->m_deathSounds)
            deathSoundNames.push_back(sound.m_name);
}

float CProjectileComponent::GetSpeed() const
{
    return settings ? static_cast<float>(settings->m_speed) * 0.001f : 0.0f;
}

void CProjectileComponent::RaiseTravel(const vector3df& from, const vector3df& to) const
{
    GlobalEventManager* events = GlobalEventManager::Singleton;
    if (events == nullptr || settings == nullptr)
        return;
    EvBulletTravel travel;
    travel.m_from = from;
    travel.m_to = to;
    travel.m_damage = settings->m_damage * damage;
    travel.m_damageType = damageType;
    // The radius grows with the projectile: a record radius of 20 at scale 1.5 is sent as 30.
    // Growth is equal on the three axes, so Z can stand for all of them.
    travel.m_radius = static_cast<float>(settings->m_radius) * scale.Z;
    travel.m_shooter = shooter;
    travel.m_bullet = m_owner;
    travel.m_timestamp = timestamp;
    events->raiseSync(travel);
}

void CProjectileComponent::Launch(const vector3df& start, const vector3df& end, bool noHitTestArg,
                                  int damageTypeArg, CGameObject* shooterArg, vector3df extraVelocityArg,
                                  int timestampArg, float damageScale)
{
    if (settings == nullptr || m_owner == nullptr)
        return;
    // A stationary projectile skips the flight setup and appears at `end`, in the shooter's zone
    // when there is one. `Update` returns early for it, so no arrival ends it.
    const bool stationary = settings->m_stationary;
    if (!stationary)
        CBullet::Launch(start, end, noHitTestArg, static_cast<float>(settings->m_speed), extraVelocityArg,
                        settings->m_gravity, timestampArg, damageScale);
    damageType = damageTypeArg;
    shooter = shooterArg;
    launched = true;
    // Reset before the travel event below, whose radius depends on it; a reused object may still
    // carry the growth of its last flight.
    scale.set(1.0f, 1.0f, 1.0f);

    if (effect)
    {
        effect->SetVisible(true);
        effect->Restart(false);
    }
    m_owner->SetVisible(true);

    vector3df at;
    if (stationary)
    {
        at = end;
        if (shooter && shooter->GetZone())
            m_owner->SetZone(shooter->GetZone());
    }
    else
    {
        // The flight itself starts ahead of the muzzle, so the record's position moves with it;
        // its previous position stays the start.
        at = start + direction * static_cast<float>(settings->m_launchOffset);
        position = at;
        skipFirstStep = true;
    }
    m_owner->SetPosition(at);
    homingTarget = nullptr;
    m_owner->SetRotationQauternion(RotationFromForward(direction));

    // Announces the stretch from the muzzle to the offset position, which the object skips. With
    // an offset of 50 along (0, 1, 0), that is the first 50 units.
    if (!stationary)
        RaiseTravel(start, at);

    if (auto* animation = static_cast<CAnimationComponent*>(Animation()))
    {
        // The launch clip plays once, and its end reaches `OnEvent`, which starts the flight clip.
        // A looping launch clip would not reach that end.
        animation->GetFinishedListeners().AddComponent(this);
        animation->PlayAnimation(launchClipId, 0);
        if (animation->HasCurrentAnimation())
        {
            animation->SetCurrentSpeed(1.0f);
            animation->SetCurrentLoop(false);
        }
        animation->Update(1);
    }

    if (settings->m_hasTrail && trailSceneNode)
        AttachTrail();

    // Brings the node's absolute transform up to date with the position and rotation set above,
    // without waiting for the next scene update.
    if (vitrel::scene::ISceneNode* node = m_owner->GetSceneNode())
        node->updateAbsolutePosition();
}

// The caller has checked that `trailSceneNode` is set. The trail object is remembered in
// `trailEffect`, because `Die` has to detach it and give it back.
void CProjectileComponent::AttachTrail()
{
    CLevel* level = CLevel::GetLevel();
    CGameObject* trail = level ? level->GetElementById(kTrailTemplateId, true, false) : nullptr;
    if (trail == nullptr)
        return;
    auto* trailFx = static_cast<CEffectComponent*>(trail->GetComponent(CEffectComponent::Id));
    if (trailFx == nullptr)
    {
        // Without an effect there is nothing to show: the object goes straight back.
        trail->ReqInvalidate();
        return;
    }
    trailEffect = trail;
    if (vitrel::scene::ISceneNode* node = trail->GetSceneNode())
        trailSceneNode->addChild(node);
    // Relative to the trail node it now hangs under, so zero puts the effect right on that node.
    trailFx->SetPosition(vector3df(0.0f, 0.0f, 0.0f));
    trailFx->SetVisible(true);
    trailFx->Restart(false);
    trailSceneNode->updateAbsolutePosition();
}

void CProjectileComponent::Update(int elapsedMs)
{
    int ms = elapsedMs;
    // The first update after a launch counts as 0 ms, so the projectile starts its flight from the
    // launch position instead of jumping a whole frame ahead.
    if (skipFirstStep)
    {
        skipFirstStep = false;
        ms = 0;
    }
    if (settings == nullptr || settings->m_stationary || m_owner == nullptr)
        return;

    // The last stretch is announced before `Die`, because `Die` clears the shooter that the travel
    // event carries.
    if (!UpdateBullet(ms))
    {
        if (!noHitTest)
            RaiseTravel(previousPosition, position);
        Die();
        return;
    }

    // Blends the direction toward the target by a share that depends on time: a rate of 2 over 50
    // ms gives 0.1, turning (0, 1, 0) with the target along X into about (0.11, 0.99, 0).
    // Normalizing keeps the speed unchanged. `Launch` clears the target, so one has to be set
    // after it.
    if (homingTarget)
    {
        vector3df toTarget = homingTarget->GetCenter() - position;
        if (toTarget.getLengthSQ() > 0.0f)
        {
            toTarget.normalize();
            const float r = 0.001f * settings->m_homingRate * static_cast<float>(ms);
            direction += (toTarget - direction) * r;
            if (direction.getLengthSQ() > 0.0f)
                direction.normalize();
            stepVelocity = direction * speedPerMs;
        }
    }

    // The rate is in thousandths per second: 1000 grows the scale by 1.0 each second.
    const float growth =
        static_cast<float>(settings->m_growthRate) * 0.001f * static_cast<float>(ms) * 0.001f;
    // Done before the travel event, so the radius sent already includes this step: a rate of 500
    // over 20 ms adds 0.01.
    scale += vector3df(growth, growth, growth);

    if (!noHitTest)
        RaiseTravel(previousPosition, position);

    m_owner->SetPosition(position);
    m_owner->SetScale(scale);
    // Under gravity the path curves, so the object is turned along its last step; otherwise it
    // keeps the rotation from `Launch`.
    if (settings->m_gravity > 0.0f)
        m_owner->SetOrientation(position - previousPosition, vector3df(0.0f, 0.0f, 1.0f));
}

void CProjectileComponent::OnEvent(int eventId, const void* /*data*/)
{
    if (eventId != CAnimationComponent::kEventClipFinished)
        return;
    auto* animation = static_cast<CAnimationComponent*>(Animation());
    if (animation == nullptr)
        return;
    // The listener serves for one clip end only; left in place, it would let later clip ends
    // restart the flight clip.
    animation->GetFinishedListeners().RemoveComponent(this);
    animation->PlayAnimation(flightClipId, 0);
    if (animation->HasCurrentAnimation())
    {
        animation->SetCurrentSpeed(1.0f);
        animation->SetCurrentLoop(true);
    }
}

void CProjectileComponent::onEvent(const IEvent* event, const EventManager* /*manager*/)
{
    if (event == nullptr || m_owner == nullptr)
        return;
    if (event->m_id == kEventBulletHit)
    {
        // The event can concern any bullet, so only one that names this object ends the flight.
        if (static_cast<const EvBulletHit*>(event)->m_bullet == m_owner)
            Die();
        return;
    }
    if (event->m_id == kEventObjectDeleted)
    {
        // A deleted shooter must not ride on later travel events: the projectile dies with it.
        const auto* deleted = static_cast<const EvGenericParam*>(event);
        if (shooter != nullptr && deleted->m_param == shooter)
            Die();
    }
}

void CProjectileComponent::Die()
{
    // A second death of one flight (a hit reported after the arrival, say) would spawn a second
    // effect and sound for nothing.
    if (m_owner == nullptr || !launched)
        return;
    launched = false;
    // A dead projectile holds no shooter: the next deletion of that object finds nothing here.
    shooter = nullptr;
    m_owner->SetVisible(false);
    m_owner->ReqInvalidate();

    if (trailEffect)
    {
        trailEffect->ReqInvalidate();
        // Unhooks the trail from the projectile's node; otherwise the returned trail object would
        // stay attached to a projectile that may fly again.
        if (vitrel::scene::ISceneNode* node = trailEffect->GetSceneNode())
            node->remove();
        trailEffect = nullptr;
    }

    // A record without a death effect ends silently too, since the sound is played only after an
    // effect object was obtained.
    if (settings == nullptr || settings->m_deathEffect.empty())
        return;
    CLevel* level = CLevel::GetLevel();
    if (level == nullptr)
        return;
    const int index = level->GetPoolIndexForEffect(settings->m_deathEffect);
    CGameObject* deathFx = index >= 0 ? level->GetElementByIndex(index, true, false) : nullptr;
    if (deathFx == nullptr)
        return;
    const vector3df at = m_owner->GetPosition();
    // The effect hangs under the global root and not under the projectile, which has just been
    // hidden and given up.
    if (g_sceneManager && g_sceneManager->getGlobalRoot() && deathFx->GetSceneNode())
        g_sceneManager->getGlobalRoot()->addChild(deathFx->GetSceneNode());
    deathFx->SetVisible(true);
    deathFx->SetPosition(at);
    if (auto* fx = static_cast<CEffectComponent*>(deathFx->GetComponent(CEffectComponent::Id)))
    {
        fx->SetVisible(true);
        fx->Restart(false);
    }
    if (!deathSoundNames.empty())
    {
        // The pick is used directly as an index, so the list must not be empty: with three names
        // it has to be 0, 1 or 2.
        const int pick = random(static_cast<int>(deathSoundNames.size()));
        if (ISoundServices* sounds = ISoundServices::Get())
            sounds->Play(deathSoundNames[static_cast<std::size_t>(pick)].c_str(), at, 0, false);
    }
}
