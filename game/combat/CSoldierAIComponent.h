#pragma once

#include "engine/core/vector3d.h"
#include "game/objects/IEventRecv.h"
#include "game/objects/ISoldierAI.h"
#include "game/script/CStateAutomatComponent.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

class CComponentSoldierAI;
class CCoverPoint;
class CDamage;
class CFpsParticleSizeAffector;
class CGameObject;
class CMotionComponent;
class CWayPointObject;
class CWeaponComponent;
class IComponent;
class NPCAnimationComponent;

namespace vitrel
{
namespace scene
{
class ISceneNode;
} // namespace scene
} // namespace vitrel

/// The brain of an enemy soldier (component 45): a state-automaton component whose automaton
/// files decide, state by state, what the soldier does through numbered conditions and
/// instructions answered here. It owns the soldier's team and enemy teams, its two weapon objects
/// and the one in hand, its gloves, the cover point it holds, the waypoint it runs to, the recent
/// hits it took, its blood decal and bleeding effect, its random talk and the check for jump
/// zones on its way. Perception is the awareness component's, movement the motion component's,
/// animation the NPC animation component's and shots the weapon component's.
/// Times are game milliseconds. Main thread only.
class CSoldierAIComponent : public CStateAutomatComponent, public IEventRecv, public ISoldierAI
{
public:
    static constexpr int kType = 45;
    /// The weapon object made when a record names no weapon (an id below 1).
    static constexpr int kDefaultWeaponId = 9074;
    /// Pool elements of the blood decal and of the bleeding effect.
    static constexpr int kBloodDecalPoolId = 9091;
    static constexpr int kBleedingEffectPoolId = 13510;
    /// Objects of this template id are jump zones.
    static constexpr int kJumpZoneTemplateId = 20004;
    /// Hits older than this (play-clock ms) leave the hit bookkeeping.
    static constexpr int kHitMemoryMs = 50;

    // ---- CSoldierAIComponent.cpp: life cycle, frame, events, teams, talk, waypoints, jump zones,
    //      checkpoint block ----

    /// Every field zero; subscribes at the global event manager to events 36 and 37.
    explicit CSoldierAIComponent(CGameObject* owner);
    /// Unless pooled, removes the bleeding effect and the blood decal; deletes both weapon objects
    /// and the gloves; leaves the global events.
    ~CSoldierAIComponent() override;

    int GetType() const override { return kType; }
    /// With a stream reads an own record (owned), else uses the template record; loads the
    /// automaton, copies the reserved value and kind, enables as the record says and creates the
    /// bleeding size affector.
    void Load(CMemoryStream* stream) override;
    /// Registers with the health, NPC animation and motion components and the owner, subscribes to
    /// the owner's event 35, sets team and talk countdown, makes the weapons, then `ReInit`.
    void Init() override;
    /// Refills the weapons, puts on the gloves, hangs an akimbo left weapon and clears the wounds.
    void ReInit() override;
    /// Restarts the automaton and clears the soldier's posture, cover, waypoint and notices.
    void ResetComponent() override;
    /// Steps 1–11 of the frame (stranded test, wounds, shoot sound, threats, automaton, idles,
    /// hits, death time, timers and talk, weapon node and jump zones).
    void Update(int elapsedMs) override;
    /// Component events 4, 5, 7, 10, 14, 17 and 18 (the base records each first).
    void OnEvent(int eventId, const void* data) override;
    /// The automaton block, then the soldier's own block.
    void SaveSave(CMemoryStream* stream) override;
    void SaveLoad(CMemoryStream* stream) override;

    /// Disabling stops the motion; enabling with a waypoint set starts the run to it.
    void EnableAutomat(bool enable) override;
    /// Global events 36 and 37, and the owner's noise event 35.
    void onEvent(const IEvent* event, const EventManager* manager) override;

    // ISoldierAI
    int GetTeam() const override { return team; }
    bool IsEnemy(int otherTeam) const override;
    /// The script marker (instructions 39 and 41) keeps the soldier updated in inactive zones.
    int GetKeepUpdating() const override { return scriptMarker; }
    /// The flag of instruction 14 and condition 74, also set by a hit nearby.
    void SetAffected(bool affected) override { scriptFlag = affected; }
    bool IsAffected() const override { return scriptFlag; }
    int GetCurrentWeaponType() const override;
    bool GetWeaponPickupIds(int& weaponPickup, int& ammunitionPickup) const override;
    int GetMood() const override;
    /// The soldier's kind (14 "Family" is never a melee target).
    int GetIdleType() const override { return soldierKind; }
    /// The neck bone: the player's auto-turn aims there, near the 0.8 × height used without it.
    vitrel::scene::ISceneNode* GetAimNode() const override { return neckNode; }
    bool CanFall() const override;
    bool CanSprint() const override;
    void SetWeaponVisisble(bool visible) override;
    void NotifyAllForMeleeFight(bool notice) override;
    CCoverPoint* GetCover() const override { return cover; }
    /// The alert level level scripts store and clear (0 is calm); nothing else reads it.
    int GetAlertLevel() const { return m_alertLevel; }
    void SetAlertLevel(int level) { m_alertLevel = level; }
    CWayPointObject* GetWaypoint() const override { return waypoint; }
    /// Also the motion's explosion-death flag: a dead body keeps turning away from the blast.
    bool IsHitByExplosive() const override { return hitByExplosive; }
    int GetWeaponRange() const override;
    int GetWeaponHurtKind() const override;
    void SetHitByExplosive(bool explosive) override { hitByExplosive = explosive; }
    void SetNoBleeding(bool noBlood) override { noBleeding = noBlood; }
    bool ShouldCheckHitFrom(CGameObject* bullet) override;
    void PushHitTaken(CGameObject* bullet) override;
    void DropBloodDecal();
    void DropBloodStain();
    void StopShootSound();
    void StarRunningToWaypoint(int id) override;
    void SetForceCover(bool force) override;
    void Fire(CGameObject* target, int withAnimation);

    /// Makes `otherTeam` an enemy when the relations allow it; with `propagate` the soldier's team
    /// mates in the active zones are told too.
    void AttackedByTeam(int otherTeam, bool propagate);
    void ResetTimerInCover() { timeInCover = 0; }
    /// The value condition 70 reads (the spawn point sets 1 for a soldier it sends running).
    void SetScriptMarker(int value) override { scriptMarker = value; }
    /// Number of hits taken in the last 50 ms.
    int GetHitsTaken() const { return static_cast<int>(hitsTaken.size()); }

    /// The record in use (own or template).
    CComponentSoldierAI* GetSettings() const { return settings; }
    CWeaponComponent* GetWeapon() const { return weapon; }

    // ---- CSoldierAIComponent_Weapons.cpp: weapons, firing, gloves, hits, blood and bleeding ----

    void InitWeapons();
    void ReplaceWeaponsWithRandomWeapons();
    void ReinitWeapons();
    void AttachWeaponNode();
    void SwitchToSecondaryWeapon();
    void RequestSwitchToSecondaryWeapon();
    void InitGloves();
    void DoDropBloodDecal();
    void RemoveBloodDecal();
    void StartBleedingEffect();
    void UpdateBleedingEffect();
    void RemoveBleedingEffect();
    /// The line of fire to the awareness target is blocked by an object that is no enemy
    /// (condition 34).
    bool CheckFriendlyFire();
    /// The muzzle the next shot leaves from (the left one for an akimbo weapon's left hand).
    vitrel::core::vector3d<float> GetMuzzlePosition() const;

    // ---- CSoldierAIComponent_Conditions.cpp: states and conditions ----

    Structs::SA_State* SA_CreateStateData(int type, CMemoryStream* stream) override;
    StateAutomat::State* SA_CreateState(StateAutomat& automat, const Structs::SA_State& tpl) override;
    int SA_CheckCondition(const StateAutomat::State& state, int condition) override;
    void SA_OnFocusGain(StateAutomat::State& state) override;
    void SA_OnUpdate(StateAutomat::State& state, int elapsedMs) override;
    void SA_OnFocusLost(StateAutomat::State& state) override;
    /// Called for every hurt event (7) after the base recorded it: keeps what condition 57 needs
    /// of the step's first hurt, since the damage record does not outlive the event.
    void RememberHurt(const void* damage);

    // ---- CSoldierAIComponent_Instructions.cpp: instructions and moves ----

    void SA_ProcessScriptInstruction(int instruction, int parameter) override;
    /// Walks (`run` false) or runs toward the awareness target, stopping short of it.
    void ApproachTarget(bool run);
    /// A point 300 units behind the soldier, turned by a random angle (short: smaller), snapped
    /// onto the zone's navigation mesh.
    void GetNewPosition(vitrel::core::vector3d<float>& point, bool shortStep);

    // ---- CSoldierAIComponent_Cover.cpp: cover choice and cover tests ----

    /// The nearest safe cover point of the zone not behind the soldier; false keeps the old one.
    bool ChooseCover();
    void ReserveCover(CCoverPoint* point);
    void LeaveCurrentCover();
    bool CheckCoverIsSafe(CCoverPoint* point);
    bool CheckCoverIsBehind(CCoverPoint* point);
    bool IsNearCover(CCoverPoint* point);
    bool CheckCanJumpToCover(CCoverPoint* point);

    // ---- Fields, in the order of the soldier's state ----

    CComponentSoldierAI* settings = nullptr;
    CWayPointObject* waypoint = nullptr;
    bool waypointSprint = false;
    /// Objects whose line of fire makes a cover unsafe: the player, rebuilt every frame.
    std::vector<CGameObject*> threats;
    vitrel::scene::ISceneNode* headNode = nullptr;
    vitrel::scene::ISceneNode* neckNode = nullptr;
    vitrel::scene::ISceneNode* spineNode = nullptr;
    /// Carries the left-hand copy of an akimbo weapon.
    vitrel::scene::ISceneNode* secondWeaponNode = nullptr;
    /// From the record's reserved value; saved and loaded, no other use.
    int reservedA = 0;
    int reservedB = 0;
    bool crouchRequested = false;
    bool standRequested = false;
    bool crouched = false;
    /// Random standing idles (instruction 40; kind 6).
    bool idleAnimations = false;
    CCoverPoint* cover = nullptr;
    int timeInCover = 0;
    bool inCover = false;
    bool coverChanged = false;
    int scriptMarker = 0;
    /// 14: never shoots, leaves no blood; 6: idle animation loop.
    int soldierKind = 0;
    /// Set before a killing head-butt: this death leaves neither a bleeding effect nor blood
    /// decals. Cleared by `ReInit`.
    bool noBleeding = false;
    bool scriptFlag = false;
    std::string actionSound;
    bool heardShot = false;
    bool meleeFightNotice = false;
    int timeAimedAt = 0;
    bool strafing = false;
    bool scriptFlag2 = false;
    int talkCountdown = 0;
    int timeSinceMark = 0;
    bool heardNoise = false;
    int team = 0;
    std::vector<int> enemyTeams;
    CGameObject* bloodDecal = nullptr;
    int bloodDropTimer = 0;
    int bloodDecalLifetime = 0;
    CGameObject* bleedingEffect = nullptr;
    int bleedingTimer = 0;
    /// A pooled soldier without a usable waypoint.
    bool stranded = false;
    bool hitByExplosive = false;
    /// Reference-counted; made by `Load`, dropped by the destructor.
    CFpsParticleSizeAffector* bleedingSizeAffector = nullptr;
    /// Recent hits: the bullet object and the play-clock time, oldest first.
    std::deque<std::pair<CGameObject*, int>> hitsTaken;
    int timeDead = 0;
    CGameObject* primaryWeapon = nullptr;
    CGameObject* secondaryWeapon = nullptr;
    CWeaponComponent* weapon = nullptr;
    vitrel::scene::ISceneNode* weaponAttachNode = nullptr;
    vitrel::scene::ISceneNode* leftGlove = nullptr;
    vitrel::scene::ISceneNode* rightGlove = nullptr;

private:
    int m_alertLevel = 0;

    /// Random talk of the frame (while the countdown has run out).
    void UpdateTalk(int elapsedMs);
    /// The first jump zone of the soldier's zone it triggers starts the scripted jump.
    void CheckJumpZones();
    /// Event 4 with a waypoint: the next waypoint of the chain once near enough.
    void AdvanceWaypoint();
    /// The melee hit of animation event "MELEE_HIT".
    void MeleeHit();

    // Conditions: the first hurt event since the last automaton step hit the head.
    bool firstHurtHead = false;
    // Instructions: the torso clip of `name` (nothing without an NPC animation or a name).
    void StartTorsoClip(const char* name);
    // Instructions: entry `3 × animationGroup + offset` of the NPC shoot clips; null (logged) when
    // the group lies outside the table.
    const char* ShootClipName(int offset) const;

    /// `settings` was read from a stream and belongs to this component.
    bool ownsSettings = false;
    /// Subscribed to the owner's event 35 (undone by the destructor).
    bool listensToOwner = false;

    /// The owner's motion and NPC animation slots seen as those components, each cast kept for the
    /// slot value it was made from (a component lives as long as its object, so the same pointer
    /// in the slot is the same component); the frame's update asks for both.
    CMotionComponent* OwnerMotion();
    NPCAnimationComponent* OwnerNpcAnimation();
    const IComponent* ownerMotionFrom = nullptr;
    CMotionComponent* ownerMotion = nullptr;
    const IComponent* ownerNpcAnimationFrom = nullptr;
    NPCAnimationComponent* ownerNpcAnimation = nullptr;
};
