#pragma once

#include "engine/core/vector3d.h"
#include "engine/core/vitrelString.h"
#include "game/combat/CBullet.h"
#include "game/objects/IComponent.h"
#include "game/objects/IEventRecv.h"

#include <vector>

class CCollisionBody;
class CComponentProjectile;
class CEffectComponent;
class CGameObject;

namespace vitrel
{
namespace scene
{
class ISceneNode;
} // namespace scene
} // namespace vitrel

/// A launched projectile object (component 28): a slow, visible missile. It flies on its flight
/// record (with gravity, optional homing on a hit body and a growing scale), raises a travel event
/// for every step so that actors can be hit, plays a launch clip and then a looping flight clip,
/// carries a trail effect, and when its flight ends, when an actor reports that it hit it, or when
/// its shooter is deleted, it dies: hides, returns to its pool and spawns its death effect with a
/// random death sound. Game thread only.
class CProjectileComponent : public IComponent, public CBullet, public IEventRecv
{
public:
    static constexpr int kType = 28;
    /// The object template of the trail effect.
    static constexpr int kTrailTemplateId = 9044;
    /// Global events heard: an actor hit the projectile, an object is about to be deleted.
    static constexpr unsigned int kEventBulletHit = 28;
    static constexpr unsigned int kEventObjectDeleted = 36;

    /// Zero flight record and scale; subscribes to the hit and deletion events.
    explicit CProjectileComponent(CGameObject* owner);
    /// Ends the subscriptions; frees an own record.
    ~CProjectileComponent() override;

    CProjectileComponent(const CProjectileComponent&) = delete;
    CProjectileComponent& operator=(const CProjectileComponent&) = delete;

    /// Component event 0 (the animation component's clip finished): the flight clip follows the
    /// launch clip, looping. Other events are ignored.
    void OnEvent(int eventId, const void* data) override;
    int GetType() const override { return kType; }
    /// With a stream: an own record read from it (a record that does not read keeps the one in
    /// use, logged); without: the template's record.
    void Load(CMemoryStream* stream) override;
    void Init() override { ReInit(); }
    /// Looks up the effect and animation components, the trail node and the death sounds.
    void ReInit() override;
    /// One step of the flight by `elapsedMs` (0 for the first update after a launch).
    void Update(int elapsedMs) override;
    /// Global event 28 naming this projectile's object, or 36 naming its shooter: it dies.
    void onEvent(const IEvent* event, const EventManager* manager) override;

    /// Starts a flight from `start` toward `end` (or, stationary, puts the projectile at `end`).
    /// `damageScale` multiplies the record's damage in the travel events.
    void Launch(const vitrel::core::vector3d<float>& start, const vitrel::core::vector3d<float>& end,
                bool noHitTest, int damageType, CGameObject* shooter,
                vitrel::core::vector3d<float> extraVelocity, int timestamp, float damageScale);
    /// Hides the projectile, returns it and its trail to their pools, spawns the death effect and
    /// plays a death sound.
    void Die();
    /// World units per ms.
    float GetSpeed() const;

    /// The body the projectile steers toward (null: none); cleared by every launch and `ReInit`.
    void SetHomingTarget(CCollisionBody* body) { homingTarget = body; }
    CCollisionBody* GetHomingTarget() const { return homingTarget; }
    const vitrel::core::vector3d<float>& GetScale() const { return scale; }
    CGameObject* GetShooter() const { return shooter; }
    CGameObject* GetTrailEffect() const { return trailEffect; }
    const CComponentProjectile* GetSettings() const { return settings; }
    const std::vector<vitrel::core::stringc>& GetDeathSoundNames() const { return deathSoundNames; }

private:
    /// Queues the travel event of the step from `from` to `to`.
    void RaiseTravel(const vitrel::core::vector3d<float>& from,
                     const vitrel::core::vector3d<float>& to) const;
    void AttachTrail();
    IComponent* Animation() const;

    CComponentProjectile* settings = nullptr;
    bool ownsSettings = false;
    CEffectComponent* effect = nullptr;
    CGameObject* shooter = nullptr;
    int damageType = 0;
    int launchClipId = -1;
    int flightClipId = -1;
    vitrel::core::vector3d<float> scale{0.0f, 0.0f, 0.0f};
    bool skipFirstStep = false;
    CCollisionBody* homingTarget = nullptr;
    CGameObject* trailEffect = nullptr;
    vitrel::scene::ISceneNode* trailSceneNode = nullptr;
    std::vector<vitrel::core::stringc> deathSoundNames;
    /// Between a launch and the death that ends it: a projectile dies once per launch.
    bool launched = false;
};
