#pragma once

#include "engine/core/vector2d.h"
#include "engine/core/vector3d.h"
#include "game/actors/CPlayerControl.h"
#include "game/objects/IComponent.h"

#include <set>

class CComponentPlayerComponent;
class CDamage;
class CGameCamera;
class CMemoryStream;
class CPlayerBaseComponent;
class CSpawnPointObject;
class CWayPointObject;
class PlayerAnimationComponent;

namespace vitrel::scene
{
class ISceneNode;
}

/// The local first-person player: component 33 of the player's object, one per level, reached
/// through `CLevel::GetPlayerComponent`. It turns the touch control of its `CPlayerControl` base
/// into movement, aiming and firing, drives the player's blended body animation, runs the eleven
/// player states and keeps the HUD, the camera, bullet time and the weapons in step with it.
/// Upward calls (weapons, bullet time, HUD, minigames, sound states) go through the service
/// interfaces of game/objects. Angles in degrees; yaw 0 faces +y and grows counter-clockwise;
/// velocities in units per ms; times in ms. Game thread only.
///
/// The methods are defined by concern: life cycle, states and events in PlayerComponent.cpp, the
/// frame update in PlayerComponent_Update.cpp, movement in PlayerComponent_Movement.cpp, aiming
/// and firing in PlayerComponent_Aiming.cpp, damage, spawning and saves in
/// PlayerComponent_Damage.cpp, the head-butt and interaction in PlayerComponent_Melee.cpp.
class PlayerComponent : public IComponent, public CPlayerControl
{
public:
    static constexpr int kType = 33;

    /// The player states (stored as a plain int).
    enum EPlayerState
    {
        PLAYER_STATE_NORMAL = 0,
        PLAYER_STATE_HEAD_BUTT = 1,
        PLAYER_STATE_FENCE_JUMP = 2,
        PLAYER_STATE_MINIGAME = 3,
        PLAYER_STATE_DIVE = 4,
        PLAYER_STATE_AIRBORNE = 5,
        PLAYER_STATE_CINEMATIC = 6,
        PLAYER_STATE_COMMON_ANIM = 7,
        PLAYER_STATE_FORCED_WALK = 8,
        PLAYER_STATE_SPECIAL_JUMP = 9,
        PLAYER_STATE_DEATH = 10
    };

    /// HUD widget ids the player switches.
    enum EHudWidget
    {
        HUD_MOVE_JOYSTICK = 0,
        HUD_FIRE = 1,
        HUD_MINIGAME_AREA = 6,
        HUD_SKIP_CINEMATIC = 10,
        HUD_MELEE = 11,
        HUD_SLOW_MOTION = 12,
        HUD_CROUCH = 13,
        HUD_SPRINT = 15
    };

    /// The jump-zone objects' template id.
    static constexpr int kJumpZoneTemplateId = 20004;

    // ---- Life cycle, states, events (PlayerComponent.cpp) ----

    explicit PlayerComponent(CGameObject* owner);
    ~PlayerComponent() override;

    int GetType() const override { return kType; }
    void OnEvent(int kind, const void* data) override;
    /// A null stream takes the factory's shared template; otherwise a private record is read
    /// (one string, seventeen floats, three ints) and owned.
    void Load(CMemoryStream* stream) override;
    void Init() override;
    void ReInit() override;
    void ResetComponent() override;
    void Enable(bool on) override;

    /// `previousState` = `state`, `state` = `s`, then the old state's leave action and the new
    /// state's enter action (both run again when `s` is the current state).
    void SetState(int s);
    void EnableMinigame(bool on);
    void ForceAnimWalk(bool on);
    /// Walking without a visible weapon on or off (doors are then opened by hand).
    void ForceWalk(bool on);
    bool IsForcedWalk() const { return forcedWalk; }
    /// Stores the scripted animation of state 7 (at most 127 characters) and whether its own
    /// motion moves the player without collision; the caller then sets state 7.
    void SetCommonAnim(const char* name, bool moves);

    void SetSprinting(bool on, bool force);
    bool IsSprinting() const { return sprinting; }
    void SetAutoRun(bool on) { autoRun = on; }
    void SetAutoSprint(bool on);
    void ForceReleaseButtons();
    /// Asks the HUD; false without a HUD.
    bool IsCrouching() const;
    /// True while a cinematic started by `StartCinematic` runs or the state is 6.
    bool IsWatchingCinematic() const { return watchingCinematic || state == PLAYER_STATE_CINEMATIC; }
    /// True while the ground velocity is not zero.
    bool IsMoving() const;
    /// Counts `spawnProtectionTimer` and `aimTimer` down while above 0.
    void UpdateTimers(int dt);

    // ---- Frame update (PlayerComponent_Update.cpp) ----

    /// The player's frame, in its fixed order of sub-systems.
    void Update(int dt) override;
    /// Serves a debug display that is off: does nothing.
    virtual void Draw() {}
    /// The weights (up, straight, down) of the aim layers for the aim pitch `pitch`: below −45
    /// all down, from 45 all up, in between two neighbours share 1 linearly.
    static void AimLayerWeights(float pitch, float& up, float& straight, float& down);

    // ---- Movement, falling, collision (PlayerComponent_Movement.cpp) ----

    /// Reads the control, sets the move weights, turns body and view, moves the pitch, computes
    /// `controlVelocity`.
    void UpdateFromInput(int dt) override;
    void UpdateMoveIntensity(vitrel::core::vector2d<float> v);
    void ComputeControlVelocity(int dt);
    /// Ground movement of the normal state.
    void UpdateVelocity(int dt);
    /// The body of the airborne state.
    void UpdateAirborne(int dt);
    /// Moves with collision against the level and other characters; true when nothing is under
    /// the player afterwards.
    virtual bool MoveTo(const vitrel::core::vector3d<float>& target);
    /// Does nothing.
    virtual void CheckObjectsCollision(const vitrel::core::vector3d<float>& /*position*/) {}
    void UpdateAutoLeveling(int dt);
    void CheckJumpZones();
    void ObstacleJump(vitrel::core::vector3d<float> offset, bool fromSprint);
    void UpdateRunAnim(float f);
    void UpdateSprintAnim(float f);
    vitrel::core::vector3d<float> GetPlayerPosition() const;
    float GetPlayerHeight() const;

    // ---- Aiming, firing, reloading, weapon changes (PlayerComponent_Aiming.cpp) ----

    float GetAimPitch() const { return aimPitch; }
    void SetAimPitch(float pitch) { aimPitch = pitch; }
    void RotAimPitch(float d) { aimPitch += d; }
    float GetAimYawOffset() const { return aimYawOffset; }
    /// Sets the offset wrapped into [−180, 180).
    void SetAimYawOffset(float offset);
    /// Adds `d` and wraps into [−180, 180).
    void RotateAimYawOffset(float d);
    /// The body's yaw plus the aim yaw offset (not wrapped).
    float GetAimYaw() const;
    /// (−cos p sin y, cos p cos y, sin p) for the aim pitch p and aim yaw y.
    vitrel::core::vector3d<float> GetAimVector() const;
    /// (−sin y, cos y, 0) and (cos y, sin y, 0): ahead of and to the right of the aim, level.
    vitrel::core::vector3d<float> GetAimVectorFront() const;
    vitrel::core::vector3d<float> GetAimVectorRight() const;
    /// Forces aiming for at least `ms`.
    void RequestAiming(int ms) { aimTimer = aimTimer > ms ? aimTimer : ms; }
    bool IsAiming() const { return aimTimer > 0; }
    bool IsAimingRequested() const { return aimTimer > 0; }
    void SetTargetedBy(CGameObject* enemy, bool on);
    int GetTargetedByCount() const;
    void UpdateFire();
    void UpdateAutoFireAfterAim();
    void UpdateAutoStandUp(int dt);
    void UpdateDelayedSMTurnOff(int dt);
    /// The slow-motion button: toggles bullet time (at once in the dive, delayed otherwise).
    void ToggleSlowMotion();
    void RequestReloadAnimation(bool on);
    void StartReloadAnim();
    void UpdateReloadAnim();
    void StartChangingWeapons();
    bool IsChangingWeapons() const;
    void SwitchToWeapon(int type, bool remember);
    void RestoreOldWeapon();
    void SetWeaponVisible(bool visible);
    bool ShootAnimRunning() const;
    static bool CurrentWeaponShotgun();
    /// The animation events "WEAPON_SWAP", "SHOTGUN_FIRE_END" and "RELOAD_END".
    void OnWeaponSwapEvent();
    void OnShotgunFireEndEvent();
    void OnReloadEndEvent();

    // ---- Damage, death, spawning, cinematics, saves (PlayerComponent_Damage.cpp) ----

    /// Called through `OnEvent` kinds 7 and 10 after the health component applied the damage.
    virtual void ReceiveDamage(const CDamage& damage);
    /// Kind 7 only: the multiplayer call for help below half health.
    void SendHelpCall();
    void PlayHurtSound();
    void PlayDeathSound();
    /// Enter action of state 10.
    void StartDeath();
    /// True in state 10 once the death animation has finished and the camera is not in state 3.
    bool DeathFinished() const;
    /// Frame step 7 in a match while the local match player is dead or awaits a respawn.
    void UpdateMultiplayerDeath();
    virtual void SpawnPlayer();
    virtual void Respawn();
    /// The checkpoint at `point` (null: the first enabled spawn point of the player's zone).
    /// Always false.
    bool SaveGame(CSpawnPointObject* point);
    /// The checkpoint block: int32 spawn point, bool auto run, bool auto sprint, int32 objective
    /// object id (big-endian, no enabled byte).
    void SaveSave(CMemoryStream* stream) override;
    /// Reads the block back; a cut block changes nothing (logged).
    void SaveLoad(CMemoryStream* stream) override;
    void StartCinematic(const vitrel::core::vector3d<float>& lookAt, float time);
    void EndCinematic();
    /// Before the in-game loading state reloads the level.
    void BeforeReload();

    // ---- Jump-shoot dive and special jumps (PlayerComponent_Dive.cpp) ----

    /// The special-jump rows: free-look layer names (left, straight, right, up, down) then the
    /// start and end animations; pitch min, pitch max, yaw min, yaw max (degrees); the free-look
    /// layer's speed in slow motion; the body's first-phase turn (degrees, degrees per second).
    static constexpr int kSpecialJumpRows = 6;
    static const char* const SPECIAL_JUMPS_ANIMS[kSpecialJumpRows][7];
    static const float SPECIAL_JUMPS_ANGLES[kSpecialJumpRows][4];
    static const float SPECIAL_JUMPS_SLOW_FACTOR[kSpecialJumpRows];
    static const int SPECIAL_JUMPS_FIRST_PHASE_ROTATIONS[kSpecialJumpRows][2];
    static bool IsSpecialJumpIndexValid(int index) { return index >= 0 && index < kSpecialJumpRows; }

    /// Roll weights (left, right, forward, backward) from a direction; (0, 0) gives all 0.
    void UpdateRollIntensity(vitrel::core::vector2d<float> v);
    /// Free-look weights (left, straight, right, up, down) for a view inside the limits.
    void UpdateFreeLookIntensity(float pitchMin, float pitchMax, float yawMin, float yawMax, float pitch,
                                 float yaw);
    /// Frame steps 13 and 14: a slow-motion drag starts the dive; the dive layer's normal speed.
    void UpdateDiveRequest();
    void UpdateDiveLayerSpeed();
    /// Enter actions and bodies of states 4 and 9.
    void EnterDive();
    void UpdateDive(int dt);
    void EnterSpecialJump();
    void UpdateSpecialJump(int dt);
    /// The dive and special-jump animation events.
    void OnJumpSlowStartEvent();
    void OnJumpRollStartEvent();
    void OnJumpRollStandUpEvent();
    void OnSpecialJumpHitGroundEvent();
    void OnSpecialJumpStartCameraRotateEvent();

    // ---- Head-butt and interaction (PlayerComponent_Melee.cpp) ----

    /// Sets `meleeTarget` to the first soldier of the player's zone in head-butt reach (closer
    /// than 120 units, within 30° of the player's heading) and lights the melee button for it.
    void CheckHitMelee(bool enabled);
    /// The HUD's melee button: starts the head-butt when a target is set and none runs.
    void MeleeAttack();
    /// True while the head-butt runs against `o`.
    bool IsHeadButtTarget(CGameObject* o) const;
    /// Sets `interactiveTarget` to the last interactive object whose area the player stands in,
    /// showing and hiding the objects' interfaces; `enabled` false drops the target.
    void CheckInteract(bool enabled);
    /// The HUD's interact button: the target's interactive component takes the interaction.
    void Interact();
    /// Enter action of the head-butt state: the hit, the turn, the sound and the clip.
    void StartHeadButt();
    /// The animation event "HEAD_BUTT_HIT": camera shake and the screen-flash clips.
    void OnHeadButtHitEvent();
    /// Forgets `gone` as interaction, melee or head-butt target (it is about to be deleted),
    /// hiding the interface and melee button it lit.
    void ForgetMeleeAndInteractTargets(CGameObject* gone);

    // ---- Fields, in the player's declaration order ----

    int state = PLAYER_STATE_NORMAL;
    int previousState = PLAYER_STATE_NORMAL;
    /// The level's game camera (not owned).
    CGameCamera* camera = nullptr;
    CGameObject* interactiveTarget = nullptr;
    CGameObject* meleeTarget = nullptr;
    CGameObject* headButtVictim = nullptr;
    vitrel::core::vector3d<float> obstacleJumpOffset;
    bool obstacleJumpFromSprint = false;
    int mpSpawnPointId = 0;
    bool diveRolling = false;
    bool reloadAnimRunning = false;
    bool specialJumpYawReturning = false;
    float specialJumpYawReturnRate = 0.0f;
    bool reloadAnimRequested = false;
    float diveRollAngle = 0.0f;
    vitrel::core::vector3d<float> groundNormal{0.0f, 0.0f, 1.0f};
    float maxSlopeAngle = 45.0f;
    float maxSlopeCos = 0.70710678f;
    int spawnProtectionTimer = 0;
    int aimTimer = 0;
    float autoLevelPitch = 0.0f;
    float aimPitch = 0.0f;
    float aimYawOffset = 0.0f;
    float diveYaw = 0.0f;
    vitrel::core::vector3d<float> animMotionDelta;
    vitrel::core::vector3d<float> controlVelocity;
    vitrel::core::vector3d<float> airVelocity;
    float gravityAmplitude = 0.0f;
    vitrel::core::vector3d<float> gravityDirection{0.0f, 0.0f, -1.0f};
    vitrel::core::vector3d<float> gravityAcceleration;
    float fallStartHeight = 0.0f;
    char commonAnimName[128] = {};
    vitrel::scene::ISceneNode* shadowNode = nullptr;
    /// Owned; kept on the player's position and zone each frame.
    CWayPointObject* followWaypoint = nullptr;
    bool forcedWalk = false;
    bool commonAnimMoves = false;
    bool autoRun = false;
    bool autoSprint = false;
    int fireHoldTime = 0;
    int moveDirectionIndex = 0;
    bool watchingCinematic = false;
    std::set<CGameObject*> targetedBy;
    int lastTargetedByCount = 0;
    bool aimedWhileTargeted = false;
    bool deathCameraArmed = true;
    int actionMusicTimer = 0;
    bool fireBlocked = false;
    bool sniperSwayActive = false;
    CComponentPlayerComponent* playerTemplate = nullptr;
    CPlayerBaseComponent* baseComponent = nullptr;
    PlayerAnimationComponent* animation = nullptr;
    /// Left-forward, right-forward, left-backward, right-backward, forward, backward.
    float moveIntensities[6] = {};
    /// Left, right, forward, backward.
    float rollIntensities[4] = {};
    /// Left, straight, right, up, down.
    float freeLookIntensities[5] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    int specialJumpPhase = 0;
    int specialJumpIndex = 0;
    bool specialJumpSlowMotion = true;
    bool sprinting = false;
    bool wasSprinting = false;
    bool wasMoving = false;
    bool fireButtonWasVisible = true;
    bool weaponSwapPending = false;
    int autoStandUpTimer = 0;
    int autoCrouchTimer = 0;
    int slowMotionOffTimer = 0;
    bool autoFirePending = false;
    int voiceIndex = 0;
    int objectiveObjectId = -1;
    bool sprintButtonWasVisible = false;
    int previousWeaponType = 0;
    bool shotgunPumpPending = false;
    bool minigameBlocked = false;
    bool crouchButtonWasVisible = true;

private:
    /// The leave and enter actions of `SetState`.
    void LeaveState(int oldState);
    void EnterState(int newState);
    /// The animation events by name (kind 5).
    void OnAnimationEvent(const char* name);
    /// The normal and minigame state bodies; `UpdateNormal` returns false when the whole frame
    /// ends (camera in its state 3).
    bool UpdateNormal(int dt);
    void UpdateMinigame(int dt);
    /// A private record read by `Load` (owned), else null.
    CComponentPlayerComponent* m_ownedTemplate = nullptr;
    /// Looks up the health, base and animation components and joins their listener lists (and
    /// the owner's); repeated safely, since a list takes one listener per kind.
    void JoinOwnerComponents();
    /// Drops an object about to be deleted by a zone unload (global event 36) from `targetedBy`.
    class DeletedObjectReceiver : public IEventRecv
    {
    public:
        explicit DeletedObjectReceiver(PlayerComponent* player) : m_player(player) {}
        void onEvent(const IEvent* event, const EventManager* manager) override;

    private:
        PlayerComponent* m_player;
    };
    DeletedObjectReceiver m_deletedObjectReceiver{this};
};
