#pragma once

#include "engine/core/vector3d.h"
#include "game/combat/CBullet.h"
#include "game/objects/ECollisionTypes.h"
#include "game/objects/IComponent.h"
#include "game/objects/IEventRecv.h"

class CBulletSceneNode;
class CComponentBullet;

/// Drives one pooled bullet object (component 26): a launch starts a flight along a segment at
/// the template's speed, a little ahead at once; every step moves the object and its tracer and
/// queues a travel event (id 27) for the targetable actors; an enemy bullet passing the player
/// whizzes once; at the end point the bullet plays the surface's impact, passes through a
/// penetrable surface, explodes with splash damage when its template has an explosion, and goes
/// back to its pool. A bullet whose shooter is about to be deleted (global event 36) is removed
/// at once. Game thread only.
class CBulletComponent : public IComponent, public CBullet, public IEventRecv
{
public:
    static constexpr int kType = 26;
    /// Global event of an object about to be deleted.
    static constexpr unsigned int kObjectDeletedEvent = 36;

    /// One row of the impact sound table.
    struct SImpactEvent
    {
        ECollisionTypes type;
        const char* label;
    };
    /// The impact sound label of every surface type, in value order.
    static const SImpactEvent MATERIAL_IMPACT_EVENTS[20];

    /// Weapons with their own behaviour.
    static constexpr int kWeaponFireball = 9121;
    static constexpr int kWeaponFast = 9120;
    static constexpr int kWeaponModelA = 9088;
    static constexpr int kWeaponModelB = 9075;
    /// The effect object that flies with a fireball.
    static constexpr int kFireballEffect = 9189;
    /// The effect component's id.
    static constexpr int kEffectComponent = 71;

    /// Makes the tracer under the game scene's global root and subscribes to event 36.
    explicit CBulletComponent(CGameObject* owner);
    /// Deletes an own record, takes the tracer out of the scene and ends the subscription.
    ~CBulletComponent() override;

    int GetType() const override { return kType; }
    /// With a stream, an own record read from it (kept as it was when the read fails); without,
    /// the template's. Then the surfaces left are reset and `ReInit` runs.
    void Load(CMemoryStream* stream) override;
    void Init() override { ReInit(); }
    /// Gives the tracer its texture and size; clears the flags, the shooter and the attached
    /// effect.
    void ReInit() override;
    /// Hides the tracer and clears the whiz and dodge flags.
    void ResetComponent() override;
    void Update(int ms) override;
    void onEvent(const IEvent* event, const EventManager* manager) override;

    /// Starts a flight from `start` to `end`.
    void Launch(const vitrel::core::vector3d<float>& start, const vitrel::core::vector3d<float>& end,
                bool noHitTest, int damageType, CGameObject* shooter,
                vitrel::core::vector3d<float> extraVelocity, int timestamp, float damage, bool showBullet,
                int weaponId, bool playImpactSound);
    /// Hides the tracer, clears the whiz and dodge flags, returns the object to its pool and
    /// resets the surfaces left.
    void Remove();
    void HideSceneNode();
    void ResetCollideSurfaceCount();
    int GetWeaponType() const { return weaponId; }
    /// −1 without a shooter, 0 when the shooter has no soldier AI, else that AI's team.
    int GetSenderTeam() const;
    bool HasDodgedThisBullet() const { return dodged; }
    void SetBulletDodged(bool value) { dodged = value; }
    /// False for "NotSet" and "NoMaterial"; otherwise whether `t` is one of the passable types.
    bool CanMoveTroughType(ECollisionTypes t) const;
    /// The label of the first row of type `t`; row 0's when none matches.
    static const char* GetImpactSoundLabel(ECollisionTypes t);
    /// The impact effect's object template of a surface type; 0 for none.
    static int GetImpactEffectObject(ECollisionTypes t);
    /// Shows `effectObject`'s effect at the bullet, under the global root; the server of a match
    /// tells the clients of an exploding bullet's effect.
    void TriggerExplosion(CGameObject* effectObject);
    /// Splash damage to the player and every object of the active zones within the radius.
    void ApplySplashDamage();
    void DamageSingleObject(CGameObject* target);
    /// Called by the actor the bullet hit: the splash, then the explosion.
    void OnEnemyHit();

    void SetSurfaceType(ECollisionTypes type) { surfaceType = type; }
    ECollisionTypes GetSurfaceType() const { return surfaceType; }
    const CComponentBullet* GetSettings() const { return settings; }
    CBulletSceneNode* GetTracer() const { return tracer; }
    CGameObject* GetShooter() const { return shooter; }
    CGameObject* GetAttachedEffect() const { return attachedEffect; }
    int GetSurfacesLeft() const { return surfacesLeft; }
    bool WhizPlayed() const { return whizPlayed; }
    int GetDamageType() const { return damageType; }
    const vitrel::core::vector3d<float>& GetStart() const { return start; }
    const vitrel::core::vector3d<float>& GetEnd() const { return end; }
    const vitrel::core::vector3d<float>& GetUnitDirection() const { return unitDirection; }

private:
    /// Queues the travel event of the step from `from` to `to`.
    void RaiseTravel(const vitrel::core::vector3d<float>& from, const vitrel::core::vector3d<float>& to);
    /// Chooses the clip and what shows: the tracer or the object.
    void ShowBullet(bool launching);
    /// The whiz of an enemy bullet passing the player.
    void CheckWhiz();
    /// The arrival at the end point.
    void Arrive();
    /// Single player, or the multiplayer server.
    static bool IsAuthority();

    CComponentBullet* settings = nullptr;
    bool ownsSettings = false;
    CBulletSceneNode* tracer = nullptr;
    CGameObject* shooter = nullptr;
    ECollisionTypes surfaceType = ECT_NoMaterial;
    vitrel::core::vector3d<float> start{0.0f, 0.0f, 0.0f};
    vitrel::core::vector3d<float> end{0.0f, 0.0f, 0.0f};
    vitrel::core::vector3d<float> unitDirection{0.0f, 0.0f, 0.0f};
    /// The launch's extra velocity and time stamp (the flight record advances its own stamp);
    /// `noHitTest` and `damage` are the flight record's.
    vitrel::core::vector3d<float> launchExtraVelocity{0.0f, 0.0f, 0.0f};
    int launchTimestamp = 0;
    bool showBullet = false;
    int damageType = 0;
    int weaponId = 0;
    int surfacesLeft = 0;
    bool whizPlayed = false;
    bool dodged = false;
    bool playImpactSound = true;
    CGameObject* attachedEffect = nullptr;
};
