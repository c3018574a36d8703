#pragma once

#include "engine/core/vector3d.h"
#include "game/objects/CComponentListenerArray.h"
#include "game/objects/IComponent.h"
#include "game/objects/IEventRecv.h"

class CComponentMotion;
class CDamage;
class CNavPath;
class IAwareness;
class IZone;
class ISoldierAI;
class NPCAnimationComponent;

/// Moves and turns a non-player character (component 19). Its animations carry root motion: the NPC
/// animation component reports each frame's root translation (component event 2) and this component
/// decides what to do with it: follow a path toward its next point, strafe, jump, move freely, or run
/// the death motions. It picks the state layers and the six movement weights the NPC animation reads
/// live, turns the body toward points, objects or by angles, and tells its own listeners when a move
/// ends (component event 4, no data). Paths and mesh heights come through `INavigationServices`;
/// without them (or without a mesh in the zone) moves are straight and heights are not snapped.
/// Game thread only.
class CMotionComponent : public IComponent, public IEventRecv
{
public:
    using vector3df = vitrel::core::vector3d<float>;

    static constexpr int kType = 19;
    /// Component event sent to `GetListeners()` when a path or a jump ends; no data.
    static constexpr int kEventMotionFinished = 4;

    /// Motion states (`state`).
    enum EState
    {
        STATE_IDLE = 0,
        STATE_WALK_PATH = 1,
        STATE_RUN_PATH = 2,
        STATE_STRAFE_LEFT = 3,
        STATE_STRAFE_RIGHT = 4,
        STATE_JUMP_LEFT = 5,
        STATE_JUMP_RIGHT = 6,
        STATE_JUMP_FORWARD = 7,
        STATE_ANIMATION_DRIVEN = 10,
        STATE_DYING = 11,
        STATE_COUNT = 12
    };

    /// Bits of `rotationFlags`.
    enum ERotationFlag
    {
        ROTATE_YAW_TO_TARGET = 1,
        ROTATE_PITCH_TO_TARGET = 2,
        ROTATE_ROLL_TO_TARGET = 4,
        ROTATE_YAW_BY_ANGLE = 8,
        ROTATE_PITCH_BY_ANGLE = 16,
        ROTATE_ROLL_BY_ANGLE = 32
    };

    /// Dying phases (`dyingPhase`).
    enum EDyingPhase
    {
        DYING_CHECK_FALL = 0,
        DYING_FALL_STARTED = 1,
        DYING_FALLING = 2,
        DYING_LANDED = 3,
        DYING_SLIDING = 4,
        DYING_PHASE_COUNT = 5
    };

    /// Fall clips per row (0 front, 1 railing, 2 back): start, falling loop, landed.
    static const char* const FALL_ANIMS[3][3];
    /// Body-fall sounds; one is chosen at random whenever a body lands.
    static const char* const FALL_SOUNDS[4];

    // Life cycle, events, script event 14 and the checkpoint block (CMotionComponent.cpp).

    /// Clears every field, sets `chase` and `moveWithoutAim`, `aimCentre` 1, `rememberedClip` −1,
    /// creates the path and resets.
    explicit CMotionComponent(CGameObject* owner);
    ~CMotionComponent() override;

    int GetType() const override { return kType; }
    /// With a stream, reads a private `CComponentMotion` (owned); without one the shared template.
    void Load(CMemoryStream* stream) override;
    /// Registers with the owner's listeners and both listener arrays of its health component, then
    /// `ReInit`.
    void Init() override;
    /// Resolves the forward-jump clip, hands the movement weights to the NPC animation, registers
    /// with its motion listeners, and clears both pauses and `rememberedClip`.
    void ReInit() override;
    /// Idle, no look target, no turn, no pause, not dying; root-motion mask 3.
    void ResetComponent() override;
    /// Events 2 (root translation), 7 (hurt), 10 (death) and 14 (script event "move").
    void OnEvent(int eventId, const void* data) override;
    /// The block in field order (bool one byte, int and float four bytes big-endian).
    void SaveSave(CMemoryStream* stream) override;
    /// Reads what `SaveSave` wrote. A block cut short keeps the fields read before the cut (logged);
    /// a state outside 0..11 becomes idle and a dying phase outside 0..4 becomes 0 (logged).
    void SaveLoad(CMemoryStream* stream) override;
    /// Prepares the debug colours; draws nothing.
    void RenderDebug() override;

    /// The receivers of the motion-finished event.
    CComponentListenerArray& GetListeners() { return listeners; }

    // Paths, steering, strafes, side and forward jumps, idle and the frame update
    // (CMotionComponent_Move.cpp).

    /// The idle update (state 0, automaton running), the turning step unless paused, the dynamic
    /// collision after a move, and `lastFrameMs`.
    void Update(int frameMs) override;

    /// Straight moves: stop when already on the point, else a two-point path and the walk or run.
    void StartWalkToPosition(const vector3df& point);
    void StartRunToPosition(const vector3df& point);
    /// Moves planned over the zone's navigation mesh (straight without a zone or a mesh); ignored
    /// while already walking (running) with `chase` set.
    void StartWalkToPositionUsingNavMesh(const vector3df& point, IZone* zone);
    void StartRunToPositionUsingNavMesh(const vector3df& point, IZone* zone);
    /// Follow the path from its first point; nothing for a dead object or a path under two points.
    void StartWalkPath();
    void StartRunPath();
    /// Strafes of 600 units (170 with `closeStrafe`) to the side; the argument is ignored.
    void StartStrafeLeft(int unused);
    void StartStrafeRight(int unused);
    /// Side jumps by the NPC animation's side-jump clips; forward jump by the template's clip.
    void JumpLeft();
    void JumpRight();
    void JumpForward();
    /// Ends the move: state 10 when `animationDriven`, else 0; nothing while dying or dead.
    void StopMotion(bool animationDriven);

    /// |Y| of the forward-jump clip's whole root motion (also stored in `jumpLength`); 0 without it.
    float GetForwardJumpLen();
    /// The horizontal aim layers were started this frame, or the soldier holds a cover point.
    bool IsOneHandAiming() const;
    /// The automatic retreat from a target inside melee reach; true when it starts one.
    bool StepBackFromMC(CGameObject* target);
    /// Sets the three horizontal aim weights toward `target`; false without a target or behind.
    bool HorizontalAim(CGameObject* target);
    /// The walk-aim layers 10–12 toward `target` (layer 13 without one).
    void RunAimedWalkAnimation(CGameObject* target);
    /// The six movement weights from a direction in the object's axes (x right, y ahead).
    void UpdateMoveIntensity(float x, float y);
    void UpdateMoveIntensity(const vector3df& localDirection)
    {
        UpdateMoveIntensity(localDirection.X, localDirection.Y);
    }

    // Turning, target lock and script pauses (CMotionComponent_Turning.cpp).

    /// Rotation at once to pitch 0, roll 0 and the yaw facing `direction`.
    void LookInDirection(const vector3df& direction);
    void LookAt(const vector3df& point);
    /// Turn toward a point (or the look target while one is set) at `speed` degrees per second.
    void LookAtYaw(const vector3df& point, float speed);
    void LookAtYaw(CGameObject* object, float speed);
    void LookAtPitch(CGameObject* object, float speed);
    void LookAtRoll(CGameObject* object, float speed);
    /// Turn by a signed angle at `speed`; ignored when either is 0.
    void RotateYawByAngle(float angle, float speed);
    void RotatePitchByAngle(float angle, float speed);
    void RotateRollByAngle(float angle, float speed);
    void LockTarget(CGameObject* object);
    void ReleaseTarget();
    bool IsAllRotationsFinished() const;
    bool IsAllMotionsFinished() const;
    /// The script waits' predicates; a null component counts as finished.
    static bool IsMotionFinished(const CMotionComponent* component);
    static bool IsRotationFinished(const CMotionComponent* component);
    void PauseMotion();
    void PauseRotation();
    void UnpauseMotion();
    void UnpauseRotation();
    /// The turning step for a frame of `dt` milliseconds.
    void UpdateRotation(int dt);
    /// Global event 36 (an object about to be deleted): a look target naming it is released.
    void onEvent(const IEvent* event, const EventManager* manager) override;

    // Death motions (CMotionComponent_Death.cpp).

    /// On death (event 10): state 11 and the choice between an ordinary death, a fall and the
    /// explosion throw.
    void StartDying(CDamage* damage);
    /// Turns the body away from `source` at 2000 °/s and sets the soldier's explosion-death flag.
    void StartExplosionDeath(const vector3df& source);
    /// The dying motion for one root translation (`moveDelta` already in world axes).
    void UpdateDying();

    // Fields, in declaration order (angles in degrees, distances in world units, times in ms).

    /// The template record; owned when `ownsTemplate`.
    CComponentMotion* motionTemplate = nullptr;
    int forwardJumpClip = -1;
    bool lastMoveFailed = false;
    int state = STATE_IDLE;
    vector3df direction;
    float segmentLength = 0.0f;
    vector3df pathPoint;
    float travelled = 0.0f;
    vector3df moveDelta;
    vector3df strafeDirection;
    vector3df strafeOrigin;
    float strafeLength = 0.0f;
    vector3df jumpDirection;
    vector3df jumpOrigin;
    float jumpLength = 0.0f;
    /// Not owned; null: turn toward `lookPoint`.
    CGameObject* lookTarget = nullptr;
    vector3df lookPoint;
    float turnRate = 0.0f;
    float yawAngle = 0.0f;
    float pitchAngle = 0.0f;
    float rollAngle = 0.0f;
    float yawLeft = 0.0f;
    float pitchLeft = 0.0f;
    float rollLeft = 0.0f;
    vector3df reservedVector;
    vector3df bodyPosition;
    CComponentListenerArray listeners;
    /// Owned (through the navigation services); null when they are not installed.
    CNavPath* path = nullptr;
    int rotationFlags = 0;
    int rotationStatus = 0;
    bool motionPaused = false;
    bool rotationPaused = false;
    int rememberedClip = -1;
    bool lockTarget = false;
    float moveLeft = 0.0f;
    float moveRight = 0.0f;
    float moveLeftBack = 0.0f;
    float moveRightBack = 0.0f;
    float moveForward = 0.0f;
    float moveBack = 0.0f;
    bool chase = true;
    vector3df chaseTargetPosition;
    float aimLeft = 0.0f;
    float aimCentre = 1.0f;
    float aimRight = 0.0f;
    bool targetOutOfRange = false;
    int coverApproachMode = 0;
    bool moveWithoutAim = true;
    bool sprint = false;
    bool relaxed = false;
    bool steppingBack = false;
    bool closeStrafe = false;
    int lastFrameMs = 0;
    bool applyRootRotation = false;
    bool sharpTurnSeen = false;
    int dyingPhase = DYING_CHECK_FALL;
    int fallRow = 0;
    float fallGroundZ = 0.0f;
    vector3df slideVelocity;
    vector3df slideOffset;
    vector3df slideAnchor;
    bool aiming = false;

private:
    // Helpers of the life cycle (CMotionComponent.cpp).

    void onScriptEvent(const void* data);
    void onHurt();

    // Helpers of the moves (CMotionComponent_Move.cpp).

    /// Event 2: the root translation `local` in the object's axes.
    void onRootTranslation(const vector3df& local);
    void updatePathMotion();
    void updateStrafeMotion();
    void updateJumpMotion();
    void updateIdle();
    /// Takes the next path point at least 11 units away; false when the path is exhausted.
    bool SetNextPointOnPath();
    void startStrafe(bool right);
    void startSideJump(bool right);
    /// `point` with its z from the closest point of the zone's mesh; unchanged without a mesh.
    vector3df snapToMesh(const vector3df& point) const;
    bool hasNavMesh() const;
    /// All state layers fade out over `blendMs`, then `layer` fades in to weight 1.
    void playStateLayer(int layer, int blendMs);
    void playRunAimLayers();
    bool automatEnabled() const;
    /// The owner's melee-combat component is in a fight (its phase is not 0).
    bool meleeFightUnderWay() const;
    /// Clears the path and gives it the object's position and `point`; false without a path.
    bool setStraightPath(const vector3df& point);
    /// Plans the path to `point` in `zone` over the meshes; false when there is no way.
    bool planPath(const vector3df& point, IZone* zone);
    /// The common start of a walk or run along the path; false when it did not start.
    bool startPath(int pathState);
    /// A strafe or jump that cannot start: `lastMoveFailed` and a stop.
    void failMove();
    bool hasAutomatAI() const;
    CGameObject* awarenessTarget() const;
    NPCAnimationComponent* npcAnimation() const;
    ISoldierAI* soldierAI() const;
    IAwareness* awareness() const;

    // Helpers of the turning step (CMotionComponent_Turning.cpp).

    // Helpers of the death motions (CMotionComponent_Death.cpp).

    bool ownsTemplate = false;
    /// Whether this component is subscribed to global event 36.
    bool listeningForDeletes = false;
};
