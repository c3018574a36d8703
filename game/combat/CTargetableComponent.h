#pragma once

#include "engine/core/vector3d.h"
#include "game/objects/IComponent.h"
#include "game/objects/IEventRecv.h"
#include "game/objects/ITargetable.h"

#include <vector>

class CCollisionBody;
class CComponentTargetable;
class CEffectComponent;
class CFpsParticleSizeAffector;
class EvBulletTravel;
struct Capsule;
struct TTarget;

namespace vitrel
{
namespace scene
{
class ISceneNode;
struct SViewFrustum;
} // namespace scene
} // namespace vitrel

/// The hit volumes of a damageable actor and its part in gunfire: the ray test that target
/// searches run object by object, the reaction to every bullet's travel event (hit test, damage,
/// notices, blood, removal of the bullet) and the actor's targeting flags. Game thread only.
class CTargetableComponent : public IComponent, public IEventRecv, public ITargetable
{
public:
    static constexpr int kType = 18;
    /// Global event raised when a bullet hits an actor; carries the bullet object.
    static constexpr unsigned kEventBulletHit = 28;
    /// Global event raised when a targetable actor dies.
    static constexpr unsigned kEventTargetDied = 31;
    /// Name of the skeleton node whose bodies count as the head.
    static constexpr const char* kHeadBoneName = "Bip01_Head";
    /// Extra radius of the player's shots in single player, and of the near-miss test of shots at
    /// the player.
    static constexpr float kPlayerShotRadius = 15.0f;
    static constexpr float kDodgeRadius = 55.0f;
    /// A dead actor bleeds at most once in this many ms.
    static constexpr int kDeathBloodIntervalMs = 500;

    explicit CTargetableComponent(CGameObject* owner);
    ~CTargetableComponent() override;
    CTargetableComponent(const CTargetableComponent&) = delete;
    CTargetableComponent& operator=(const CTargetableComponent&) = delete;

    /// Event 10 (death) queues global event 31; script event "targetable" with "enable" or
    /// "disable" switches the targetable flag.
    void OnEvent(int eventId, const void* data) override;
    int GetType() const override { return kType; }
    /// With a stream: an own record read from it; without: the template's record. Then makes the
    /// two blood size affectors.
    void Load(CMemoryStream* stream) override;
    /// Once: builds the bodies of the body set, joins the owner's and its health component's
    /// listeners and subscribes to the bullets' travel events.
    void Init() override;
    void ReInit() override;
    void ResetComponent() override {}
    /// Places every body again; counts the death-blood timer down.
    void Update(int elapsedMs) override;

    /// Bullet travel handling.
    void onEvent(const IEvent* event, const EventManager* manager) override;

    bool IsTargetable() const override { return targetable; }
    bool IsTargetVisible() const override { return targetVisible; }
    void SetTargetable(bool on) { targetable = on; }
    /// The body test, or the mesh test when the record asks for the collision mesh. False at once
    /// when not targetable, or when the owner is dead and `evenIfDead` is false.
    bool CheckCollisionWithRay(const Capsule& ray, TTarget& target, bool force, bool evenIfDead) override;
    /// The first body inside the frustum fills the record; false when not targetable or none is.
    bool CheckCollisionWithFrustum(const vitrel::scene::SViewFrustum& frustum, TTarget& target) override;
    /// False for the owner itself and for an object the owner carries (directly or further down);
    /// in a team match without friendly fire, on the server, false between team mates.
    bool IsTargetableBy(CGameObject* shooter) const;

    /// The record's flags; false without a record.
    bool IsFriendly() const override;
    bool IsNonHumanEnemy() const override;
    /// True without a record.
    bool IsTargetableForPlayer() const override;

    /// Adds or removes the large and gore size affectors for a blood effect of `damageType`.
    void ModifyEffectForLargerBlood(CEffectComponent* effect, int damageType);
    /// Does nothing: the bodies follow their nodes by themselves.
    void ReinitCollisionBodies(int, float) override {}
    /// Resolves the blood effects and restores the visible flag, the blood timer and the large-blood
    /// flag.
    void CommonInit();

    /// The match time a multiplayer target is tested at for a shot stamped `timestamp` by a peer
    /// whose clock runs `timeOffset` ms ahead: the stamp less the offset, held inside the int range
    /// so that a hostile stamp cannot wrap round.
    static int GetRewindTime(int timestamp, int timeOffset);

    const std::vector<CCollisionBody*>& GetBodies() const { return bodies; }
    const CComponentTargetable* GetSettings() const { return settings; }
    int GetDeathBloodTimer() const { return deathBloodTimer; }
    int GetHitBloodPool() const { return hitBloodPool; }
    int GetDeathBloodPool() const { return deathBloodPool; }
    bool IsLargeBloodAttached() const { return largeBloodAttached; }
    bool IsGoreBloodAttached() const { return goreBloodAttached; }
    /// Hit-blood effects played since the counter was last cleared (shared by every actor).
    static int GetBloodParticlesPlayedAfterLastMissed() { return m_bloodParticlesPlayedAfterLastMissed; }
    static void SetBloodParticlesPlayedAfterLastMissed(int count)
    {
        m_bloodParticlesPlayedAfterLastMissed = count;
    }

private:
    bool CheckBodies(const Capsule& ray, TTarget& target, bool force);
    bool CheckMesh(const Capsule& ray, TTarget& target);
    void BuildBodies();
    void DeleteBodies();
    void OnBulletTravel(const EvBulletTravel& travel);
    /// The hit test of step 5: lag-compensated on a multiplayer server, none on a client.
    bool TestShot(const EvBulletTravel& travel, const Capsule& shot, TTarget& target);
    void SpawnBlood(const TTarget& target, int damageType, bool ownerDead, CGameObject* shooter);
    /// Takes an effect object from `pool`, sizes, places, shows and restarts it; false when none is shown.
    bool PlayBloodEffect(int pool, const TTarget& target, int damageType, vitrel::scene::ISceneNode* bone);

    CComponentTargetable* settings = nullptr;
    bool ownsSettings = false;
    std::vector<CCollisionBody*> bodies;
    bool targetable = false;
    bool targetVisible = false;
    bool hasDeathBlood = false;
    bool hasHitBlood = false;
    int deathBloodPool = -1;
    int hitBloodPool = -1;
    vitrel::scene::ISceneNode* deathBloodBone = nullptr;
    int deathBloodTimer = -1;
    std::vector<int> selectedTriangles;
    CFpsParticleSizeAffector* largeBloodAffector = nullptr;
    CFpsParticleSizeAffector* goreBloodAffector = nullptr;
    bool largeBloodAttached = false;
    bool goreBloodAttached = false;
    int bodySet = 0;
    bool initialised = false;

    static inline int m_bloodParticlesPlayedAfterLastMissed = 0;
};
