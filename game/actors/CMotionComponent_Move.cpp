// Moves of a non-player character: paths, steering by the six movement weights, strafes, side and
// forward jumps, the idle update and the frame update.

#include "game/actors/CMotionComponent.h"

#include "engine/core/triangle3d.h"
#include "engine/os/Printer.h"
#include "game/actors/CMeleeCombatComponent.h"
#include "game/actors/NPCAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/CLevel.h"
#include "game/objects/CComponentMotion.h"
#include "game/objects/CCoverPoint.h"
#include "game/objects/CGameObject.h"
#include "game/objects/ECollisionTypes.h"
#include "game/objects/IAwareness.h"
#include "game/objects/INavigationServices.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/IStateAutomatAI.h"

#include <algorithm>
#include <cmath>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

// Component type id that `Update` looks up; the result still goes through a `dynamic_cast`, so an
// object without that component skips the collision refresh.
constexpr int kCollisionComponent = 14;
/// The object whose side jumps land on the mesh point itself.
constexpr int kMeshLandingJumper = 7324;
/// Soldier mood that never retreats from a close target.
constexpr int kMoodNoRetreat = 5;
constexpr float kPathAnimationSpeed = 0.84f;
/// A root translation longer than this many units per millisecond of the frame is discarded.
constexpr float kMaxStepPerMs = 40.0f / 30.0f;
/// Path points closer than this to the object are skipped (squared: 11 units).
constexpr float kPointSkipSQ = 121.0f;
/// A pursued target that moved this far from where it stood ends the move (squared: 300 units).
constexpr float kChaseLeashSQ = 90000.0f;
/// forward · direction below this is a sharp turn (about 66 degrees).
constexpr float kSharpTurnCos = 0.4f;
// Only used for sharp turns: finishing a segment longer than this forgets the sharp turn seen
// before it.
constexpr float kShortSegment = 50.0f;
// How far straight behind the object `StepBackFromMC` places its retreat point.
constexpr float kRetreatDistance = 260.0f;
constexpr float kPi = 3.14159265358979f;

// The values are passed as layer indices to `StateAnimStart`, so their order has to agree with the
// layers of the NPC animation.
enum ELayer
{
    LAYER_IDLE = 0,
    LAYER_IDLE_AIM_UP = 1,
    LAYER_IDLE_AIM_LEVEL = 2,
    LAYER_IDLE_AIM_DOWN = 3,
    LAYER_RUN = 4,
    LAYER_SPRINT = 5,
    LAYER_RUN_AIM_LEFT = 6,
    LAYER_RUN_AIM_CENTRE = 7,
    LAYER_RUN_AIM_RIGHT = 8,
    LAYER_STRAFE = 9,
    LAYER_WALK_AIM_UP = 10,
    LAYER_WALK_AIM_LEVEL = 11,
    LAYER_WALK_AIM_DOWN = 12,
    LAYER_UNARMED_WALK = 13
};

/// `v` turned about Z by `degrees`, counter-clockwise seen from above.
vector3df RotatedAboutZ(vector3df v, float degrees)
{
    v.rotateXYBy(degrees);
    return v;
}

float HorizontalDistanceSQ(const vector3df& a, const vector3df& b)
{
    const float dx = a.X - b.X;
    const float dy = a.Y - b.Y;
    return dx * dx + dy * dy;
}

/// (dz, h) from `from` to `to`: the height difference and the horizontal distance, normalised as
/// a pair (both 0 when the points coincide).
void PitchPair(const vector3df& from, const vector3df& to, float& dz, float& h)
{
    // The pair acts as sine and cosine of the pitch: a target 30 higher and 40 away gives dz 0.6
    // and h 0.8. The callers turn these into the weights of the aim up, level and down layers.
    dz = to.Z - from.Z;
    h = std::sqrt(HorizontalDistanceSQ(from, to));
    const float length = std::sqrt(dz * dz + h * h);
    if (length > 0.0f)
    {
        dz /= length;
        h /= length;
    }
}

/// The segment against the level's world; false without a level.
bool WorldRay(const vector3df& from, const vector3df& to, bool frontFacesOnly, vector3df& hit)
{
    CLevel* level = CLevel::GetLevel();
    // Without a level nothing blocks the segment, so the jump checks treat the way as free.
    if (level == nullptr)
        return false;
    vitrel::core::triangle3d<float> triangle;
    ECollisionTypes type = ECT_NotSet;
    return level->RayCollision(from, to, hit, triangle, type, false, frontFacesOnly);
}

} // namespace

// ---- Helpers ----

NPCAnimationComponent* CMotionComponent::npcAnimation() const
{
    // Null without an owner, without the component, or when it has another type, so callers test
    // the result before use.
    return m_owner ? dynamic_cast<NPCAnimationComponent*>(m_owner->m_npcAnimationComponent) : nullptr;
}

ISoldierAI* CMotionComponent::soldierAI() const
{
    return m_owner ? dynamic_cast<ISoldierAI*>(m_owner->m_soldierAIComponent) : nullptr;
}

IAwareness* CMotionComponent::awareness() const
{
    return IAwareness::Of(m_owner);
}

CGameObject* CMotionComponent::awarenessTarget() const
{
    IAwareness* aware = awareness();
    return aware ? aware->GetCurrentTarget() : nullptr;
}

bool CMotionComponent::hasAutomatAI() const
{
    // Tests only that the component is there; `automatEnabled` also needs it to implement
    // `IStateAutomatAI` and to be running.
    return m_owner != nullptr && m_owner->m_automatAIComponent != nullptr;
}

bool CMotionComponent::automatEnabled() const
{
    auto* ai = m_owner ? dynamic_cast<IStateAutomatAI*>(m_owner->m_automatAIComponent) : nullptr;
    return ai != nullptr && ai->IsAutomatEnabled();
}

bool CMotionComponent::meleeFightUnderWay() const
{
    const auto* melee =
        m_owner
            ? dynamic_cast<const CMeleeCombatComponent*>(m_owner->GetComponent(CMeleeCombatComponent::kType))
            : nullptr;
    return melee != nullptr && melee->state != 0;
}

bool CMotionComponent::hasNavMesh() const
{
    INavigationServices* navigation = INavigationServices::Get();
    return navigation != nullptr && m_owner != nullptr && m_owner->GetZone() != nullptr &&
           navigation->HasNavMesh(m_owner->GetZone());
}

CMotionComponent::vector3df CMotionComponent::snapToMesh(const vector3df& point) const
{
    INavigationServices* navigation = INavigationServices::Get();
    vector3df onMesh;
    // The tests run in order, so the mesh is queried only with services, an owner and a zone.
    if (navigation == nullptr || m_owner == nullptr || m_owner->GetZone() == nullptr ||
        !navigation->GetClosestPointOnMesh(m_owner->GetZone(), point, onMesh))
        return point;
    // Only the height comes from the mesh. Keeping X and Y preserves the horizontal step of the
    // root motion, even when the closest mesh point lies to the side.
    return vector3df(point.X, point.Y, onMesh.Z);
}

void CMotionComponent::playStateLayer(int layer, int blendMs)
{
    if (NPCAnimationComponent* animation = npcAnimation())
    {
        // The stop has to come first: it fades out all state layers, and after the start it would
        // take the new layer with it.
        animation->StateAnimStop(blendMs);
        animation->StateAnimStart(layer, 1.0f, blendMs);
    }
}

void CMotionComponent::playRunAimLayers()
{
    // Read by `IsOneHandAiming`. It holds until the next steered root translation or idle update
    // clears it.
    aiming = true;
    if (NPCAnimationComponent* animation = npcAnimation())
    {
        animation->StateAnimStop(400);
        // The weights are those `HorizontalAim` has just stored, so that method must succeed
        // before this one is called.
        animation->StateAnimStart(LAYER_RUN_AIM_LEFT, aimLeft, 400);
        animation->StateAnimStart(LAYER_RUN_AIM_CENTRE, aimCentre, 400);
        animation->StateAnimStart(LAYER_RUN_AIM_RIGHT, aimRight, 400);
    }
}

// ---- Frame update ----

void CMotionComponent::Update(int frameMs)
{
    if (m_owner == nullptr)
        return;
    // Runs before the turning step, so a target locked by the idle update already steers this
    // frame's turn.
    if (state == STATE_IDLE && hasAutomatAI() && automatEnabled())
        updateIdle();
    if (!rotationPaused)
        UpdateRotation(frameMs);
    if (m_owner->GetPosition() != m_owner->GetPreviousPosition())
    {
        if (auto* collision = dynamic_cast<CCollisionComponent*>(m_owner->GetComponent(kCollisionComponent)))
            collision->UpdateDinamicCollision();
    }
    // Stored last; the root translation handlers use it to limit the length of a step. While it is
    // 0, a path or strafe step of any length above zero is discarded.
    lastFrameMs = frameMs;
}

void CMotionComponent::onRootTranslation(const vector3df& local)
{
    if (m_owner == nullptr)
        return;
    // Only the yaw is applied; pitch and roll of the body do not tilt the translation.
    const vector3df world = RotatedAboutZ(local, m_owner->GetRotation().Z);
    // Tested before the automaton, so a dying body keeps moving even when its automaton is
    // stopped.
    if (state == STATE_DYING)
    {
        moveDelta = world;
        UpdateDying();
        return;
    }
    // Steering needs a running automaton or a melee fight. In state 10, or with neither of them,
    // control falls through to the free movement below.
    if (state != STATE_ANIMATION_DRIVEN && hasAutomatAI() && (automatEnabled() || meleeFightUnderWay()))
    {
        if (state < STATE_WALK_PATH || state > STATE_JUMP_FORWARD)
            return; // idle (and the reserved states) drop the translation
        moveDelta = world;
        // These three are results of a single step: they are reset here and set again by the range
        // test, `HorizontalAim` and `playRunAimLayers` as the step runs.
        targetOutOfRange = false;
        moveWithoutAim = true;
        aiming = false;
        // The dispatch relies on the numeric order of `EState`: 1 and 2 are paths, 3 and 4
        // strafes, 5 to 7 jumps. A new state has to keep these ranges intact.
        if (state <= STATE_RUN_PATH)
            updatePathMotion();
        else if (state <= STATE_STRAFE_RIGHT)
            updateStrafeMotion();
        else
            updateJumpMotion();
        return;
    }
    // Animation driven, or nobody steers: the animation moves the body freely.
    moveDelta = world;
    // Free movement takes the translation as it is: no snapping to the mesh, no step limit and no
    // count of the distance travelled.
    const vector3df target = m_owner->GetPosition() + moveDelta;
    CLevel* level = CLevel::GetLevel();
    CGameObject* playerObject = level ? level->GetPlayer() : nullptr;
    auto* player = playerObject
                       ? dynamic_cast<PlayerComponent*>(playerObject->GetComponent(PlayerComponent::kType))
                       : nullptr;
    if (player != nullptr && player->IsHeadButtTarget(m_owner))
    {
        // A head-butted body may not be pushed off its walkable ground.
        INavigationServices* navigation = INavigationServices::Get();
        vector3df onMesh;
        // 36 is 6 units squared, height included. A target 5 units off the mesh (25) is accepted;
        // one 7 units off (49) is refused and the body stays where it was. If the mesh gives no
        // answer, the step is taken.
        if (navigation != nullptr && m_owner->GetZone() != nullptr &&
            navigation->GetClosestPointOnMesh(m_owner->GetZone(), target, onMesh) &&
            target.getDistanceFromSQ(onMesh) > 36.0f)
            return;
    }
    m_owner->SetPosition(target);
}

// ---- Paths ----

bool CMotionComponent::SetNextPointOnPath()
{
    INavigationServices* navigation = INavigationServices::Get();
    if (navigation == nullptr || path == nullptr)
        return false;
    // The owner is not tested here, so callers must have done it.
    const vector3df position = m_owner->GetPosition();
    vector3df point;
    do
    {
        // Each call uses up a point, so points skipped for being too near are gone for good. This
        // also drops the path's first point, which is normally the object's own position.
        if (!navigation->GetNextPoint(path, point))
            return false;
    } while (point.getDistanceFromSQ(position) < kPointSkipSQ);
    pathPoint = point;
    // Measured from where the body stands now, not from the previous path point, so drift off the
    // path is corrected at each new point.
    direction = pathPoint - position;
    segmentLength = direction.getLength();
    if (segmentLength > 0.0f)
        direction /= segmentLength;
    if (chase)
    {
        CLevel* level = CLevel::GetLevel();
        // While `chase` is set the body faces the player, not the path, and the lock is renewed at
        // each new point.
        LockTarget(level ? level->GetPlayer() : nullptr);
        turnRate = 140.0f;
    }
    return true;
}

void CMotionComponent::updatePathMotion()
{
    if (m_owner->IsDead())
        return;
    NPCAnimationComponent* animation = npcAnimation();
    if (animation != nullptr)
        animation->SetMoveSpeed(kPathAnimationSpeed);

    CGameObject* target = awarenessTarget();
    // The plain inequality spares the distance calculation for a target that has not moved. This
    // stop sends no finished event, unlike the end of the path below.
    if (target != nullptr && chase && target->GetPosition() != chaseTargetPosition &&
        target->GetPosition().getDistanceFromSQ(chaseTargetPosition) > kChaseLeashSQ)
    {
        StopMotion(false);
        return;
    }
    // A retreat has replaced the path and the state, so the rest of this step, computed for the
    // old path, must not run.
    if (StepBackFromMC(target))
        return;

    ISoldierAI* soldier = soldierAI();
    const vector3df position = m_owner->GetPosition();
    if (target != nullptr && soldier != nullptr)
    {
        // Squared distances are compared, height included: with a range of 1000, a target 1200
        // away gives 1440000 > 1000000 and counts as out of range. Without a target or a soldier
        // the flag stays false.
        const float range = static_cast<float>(soldier->GetWeaponRange());
        targetOutOfRange = target->GetPosition().getDistanceFromSQ(position) > range * range;
    }
    // `sprint` forces the sprint; otherwise it takes a chase, a target beyond weapon range and a
    // soldier able to sprint.
    const bool sprintNow =
        sprint || (targetOutOfRange && chase && soldier != nullptr && soldier->CanSprint());

    // Layers.
    if (state == STATE_RUN_PATH)
    {
        // Needed for the sprint case, which starts its layer directly; the other two cases stop
        // the layers again with their own blend times.
        if (animation != nullptr)
            animation->StateAnimStop(300);
        if (sprintNow)
        {
            if (animation != nullptr)
                animation->StateAnimStart(LAYER_SPRINT, 1.0f, 300);
        }
        else if (!relaxed && HorizontalAim(target))
            playRunAimLayers();
        else
        {
            moveWithoutAim = true;
            playStateLayer(LAYER_RUN, 200);
        }
    }
    else
    {
        if (sprintNow)
            playStateLayer(LAYER_SPRINT, 300);
        else if (!relaxed)
            RunAimedWalkAnimation(target);
        else
            playStateLayer(LAYER_UNARMED_WALK, 400);
    }

    // Facing.
    if (!chase)
    {
        CCoverPoint* cover = soldier ? soldier->GetCover() : nullptr;
        // A point straight ahead along the current segment, so looking at it turns the body into
        // the direction of travel.
        const vector3df alongPath = position + direction * segmentLength;
        if (cover == nullptr)
            LookAtYaw(alongPath, 160.0f);
        else
        {
            if (coverApproachMode == 0)
            {
                LockTarget(target);
                turnRate = 140.0f;
            }
            else
            {
                INavigationServices* navigation = INavigationServices::Get();
                // Counts the path points not handed out yet; the point being approached is already
                // past the index.
                const int remaining =
                    navigation && path ? navigation->GetPointCount(path) - navigation->GetNextIndex(path) : 0;
                const float jump = GetForwardJumpLen();
                // Close to the cover the body turns to it quickly. The limit combines the jump
                // length with 300 units: a jump of 400 gives 160000 + 90000 = 250000, so it starts
                // 500 units away, and only with at most three points left.
                if (cover->position.getDistanceFromSQ(position) <= jump * jump + 90000.0f && remaining <= 3)
                    LookAtYaw(cover->position, 400.0f);
                else if (coverApproachMode == 1 || coverApproachMode == 2)
                    LookAtYaw(alongPath, 160.0f);
                else
                {
                    LockTarget(target);
                    turnRate = 140.0f;
                }
            }
            // Runs after the general layer choice and overrides it: mode 0 aims while walking even
            // during a run, mode 2 sprints. Other modes keep the layers chosen above.
            if (coverApproachMode == 0)
                RunAimedWalkAnimation(target);
            else if (coverApproachMode == 2)
                playStateLayer(LAYER_SPRINT, 200);
        }
    }

    // The limit grows with the frame time: 40 units for 30 ms, about 21 for 16 ms. A longer step
    // is dropped whole, without moving the body or counting distance, but the layers and facing
    // above have already been applied.
    if (moveDelta.getLength() > static_cast<float>(lastFrameMs) * kMaxStepPerMs)
    {
        moveDelta = vector3df();
        return;
    }

    vector3df toPoint = pathPoint - position;
    toPoint.Z = 0.0f;
    // Turning by minus the yaw brings the direction into the body's own axes. With yaw 90, a point
    // at world offset (-10, 0) becomes (0, 10), which is straight ahead and gives `moveForward` 1.
    UpdateMoveIntensity(RotatedAboutZ(toPoint, -m_owner->GetRotation().Z));

    const vector3df next = snapToMesh(position + moveDelta);
    // Counts the length of the root motion, not the distance after snapping, so the height
    // correction does not use up the segment.
    travelled += moveDelta.getLength();
    m_owner->SetPosition(next);

    // One step can finish several short segments. With a segment of 100 and 103 travelled, 3 units
    // carry over to the next one. The test for a positive length keeps a zero segment from looping
    // forever.
    while (travelled >= segmentLength && segmentLength > 0.0f)
    {
        travelled -= segmentLength;
        // Looks at the segment just finished, so it must run before `SetNextPointOnPath`
        // overwrites `segmentLength`.
        if (segmentLength > kShortSegment ||
            (soldier != nullptr && (soldier->GetWaypoint() != nullptr || soldier->GetCover() != nullptr)))
            sharpTurnSeen = false;
        if (!SetNextPointOnPath())
        {
            // Stop first, then tell the listeners: a listener may start a new move from the event,
            // and a later stop would cancel it. The return keeps this loop off the new path.
            StopMotion(false);
            listeners.SendEvent(kEventMotionFinished, nullptr);
            return;
        }
        if (m_owner->GetFront().dotProduct(direction) < kSharpTurnCos)
        {
            // Outside a chase, one sharp turn is only remembered; a second one stops the move
            // unless the mark was cleared in between. With points 30 units apart two sharp turns
            // in a row stop it, while a 60 unit segment between them resets the count.
            if (!sharpTurnSeen || chase)
                sharpTurnSeen = true;
            else
                StopMotion(false); // travelled is 0 now, which ends the loop
        }
    }
}

void CMotionComponent::updateStrafeMotion()
{
    if (m_owner->IsDead())
        return;
    if (moveDelta.getLength() > static_cast<float>(lastFrameMs) * kMaxStepPerMs)
    {
        moveDelta = vector3df();
        return;
    }
    const vector3df position = m_owner->GetPosition();
    vector3df toPoint = pathPoint - position;
    toPoint.Z = 0.0f;
    UpdateMoveIntensity(RotatedAboutZ(toPoint, -m_owner->GetRotation().Z));

    CGameObject* target = awarenessTarget();
    // A retreat changes the state to a run along a new path, so the strafe step ends here.
    if (StepBackFromMC(target))
        return;

    if (closeStrafe)
        playStateLayer(LAYER_WALK_AIM_LEVEL, 300);
    else if (HorizontalAim(target))
        playRunAimLayers();
    else
        playStateLayer(LAYER_STRAFE, 200);

    const vector3df next = snapToMesh(position + moveDelta);
    travelled += moveDelta.getLength();
    if (travelled <= 0.0f)
        return;
    m_owner->SetPosition(next);
    // The same carry-over as on a path, but without the sharp turn test.
    while (travelled >= segmentLength && segmentLength > 0.0f)
    {
        travelled -= segmentLength;
        if (!SetNextPointOnPath())
        {
            StopMotion(false);
            listeners.SendEvent(kEventMotionFinished, nullptr);
            return;
        }
    }
}

void CMotionComponent::updateJumpMotion()
{
    const vector3df next = snapToMesh(m_owner->GetPosition() + moveDelta);
    travelled += moveDelta.getLength();
    m_owner->SetPosition(next);
    NPCAnimationComponent* animation = npcAnimation();
    // The end of the clip finishes the jump, not the distance: `travelled` is not compared with
    // `jumpLength`.
    if (animation != nullptr && animation->IsCurrentAnimFinished())
    {
        StopMotion(false);
        listeners.SendEvent(kEventMotionFinished, nullptr);
    }
}

// ---- Idle ----

void CMotionComponent::updateIdle()
{
    if (m_owner->IsDead())
    {
        // Leaving the idle state ends these updates for a dead body and sends later root
        // translations to `UpdateDying`. `StartDying` is not called, so no death clip is chosen
        // here.
        state = STATE_DYING;
        return;
    }
    aiming = false;
    CGameObject* target = awarenessTarget();
    if (StepBackFromMC(target))
        return;
    if (target != nullptr)
        LockTarget(target);
    // Idle drops the root translation, so the height is corrected here; X and Y stay as they are.
    if (hasNavMesh())
        m_owner->SetPosition(snapToMesh(m_owner->GetPosition()));

    NPCAnimationComponent* animation = npcAnimation();
    if (animation == nullptr)
        return;
    animation->StateAnimStop(300);
    if (relaxed || awareness() == nullptr || target == nullptr)
    {
        animation->StateAnimStart(LAYER_IDLE, 1.0f, 300);
        return;
    }
    float dz = 0.0f;
    float h = 0.0f;
    PitchPair(m_owner->GetPosition(), target->GetPosition(), dz, h);
    // Pitch is weighted double and level by half: a target 30 higher and 40 away gives up 1.2,
    // level 0.4 and down 0. For a target below, up and down swap.
    animation->StateAnimStart(LAYER_IDLE_AIM_UP, std::max(2.0f * dz, 0.0f), 300);
    animation->StateAnimStart(LAYER_IDLE_AIM_LEVEL, 0.5f * h, 300);
    animation->StateAnimStart(LAYER_IDLE_AIM_DOWN, std::max(-2.0f * dz, 0.0f), 300);
}

bool CMotionComponent::StepBackFromMC(CGameObject* target)
{
    ISoldierAI* soldier = soldierAI();
    // `steppingBack` keeps a retreat under way from being restarted at each step; `StopMotion`
    // clears it.
    if (target == nullptr || steppingBack || soldier == nullptr || soldier->GetMood() == kMoodNoRetreat)
        return false;
    IAwareness* aware = awareness();
    // The reach is 60 less than the melee range but at least 90: a range of 200 gives 140, and a
    // range of 100 or no awareness gives 90.
    const float reach = std::max((aware ? aware->GetMeleeRange() : 0.0f) - 60.0f, 90.0f);
    const vector3df position = m_owner->GetPosition();
    if (target->GetPosition().getDistanceFromSQ(position) >= reach * reach)
        return false;
    travelled = 0.0f;
    steppingBack = true;
    // Must be cleared before the run starts: a run with `chase` set ignores new run requests, and
    // `SetNextPointOnPath` would lock onto the player. It is not set again here.
    chase = false;
    chaseTargetPosition = vector3df();
    // This may stop at once when there is no way back, which also clears `steppingBack`. The
    // method returns true all the same, so the caller skips the rest of its step.
    StartRunToPositionUsingNavMesh(position - m_owner->GetFront() * kRetreatDistance, m_owner->GetZone());
    sprint = false;
    return true;
}

// ---- Layers and weights ----

bool CMotionComponent::HorizontalAim(CGameObject* target)
{
    if (target == nullptr)
        return false;
    vector3df toTarget = target->GetPosition() - m_owner->GetPosition();
    toTarget.Z = 0.0f;
    // Refuses targets behind, exactly beside or on the same spot, which also keeps a zero vector
    // away from `normalize`. The old weights stay untouched.
    if (m_owner->GetFront().dotProduct(toTarget) <= 0.0f)
        return false;
    toTarget.normalize();
    // Turns the direction by minus the yaw to get its parts to the side and ahead. At yaw 0, a
    // target at offset (3, 4) gives side 0.6 and ahead 0.8, so right 0.6, centre 0.8 and left 0.
    const float radians = -m_owner->GetRotation().Z * kPi / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float side = c * toTarget.X - s * toTarget.Y;
    const float ahead = c * toTarget.Y + s * toTarget.X;
    aimCentre = ahead;
    if (side > 0.0f)
    {
        aimRight = side;
        aimLeft = 0.0f;
    }
    else
    {
        aimLeft = -side;
        aimRight = 0.0f;
    }
    moveWithoutAim = false;
    return true;
}

void CMotionComponent::RunAimedWalkAnimation(CGameObject* target)
{
    NPCAnimationComponent* animation = npcAnimation();
    if (animation == nullptr)
        return;
    animation->StateAnimStop(400);
    if (target == nullptr)
    {
        animation->StateAnimStart(LAYER_UNARMED_WALK, 1.0f, 400);
        return;
    }
    float dz = 0.0f;
    float h = 0.0f;
    PitchPair(m_owner->GetPosition(), target->GetPosition(), dz, h);
    // Uses the pair without the idle factors: a target 30 higher and 40 away gives up 0.6 and
    // level 0.8.
    animation->StateAnimStart(LAYER_WALK_AIM_UP, std::max(dz, 0.0f), 400);
    animation->StateAnimStart(LAYER_WALK_AIM_LEVEL, h, 400);
    animation->StateAnimStart(LAYER_WALK_AIM_DOWN, std::max(-dz, 0.0f), 400);
}

void CMotionComponent::UpdateMoveIntensity(float x, float y)
{
    const float length = std::sqrt(x * x + y * y);
    // Guards the division below: standing on the point gives no direction, so all weights go to 0.
    if (length == 0.0f)
    {
        moveLeft = moveRight = moveLeftBack = moveRightBack = moveForward = moveBack = 0.0f;
        return;
    }
    x /= length;
    y /= length;
    // Each branch writes all six weights, since the animation reads them live and a stale one
    // would keep blending. (3, 4) gives forward 0.8 and right 0.6; (-3, -4) gives back 0.8 and
    // left back 0.6. A pure side direction counts as the front half.
    if (y >= 0.0f)
    {
        moveForward = y;
        moveBack = 0.0f;
        moveLeft = std::max(-x, 0.0f);
        moveRight = std::max(x, 0.0f);
        moveLeftBack = 0.0f;
        moveRightBack = 0.0f;
    }
    else
    {
        moveBack = -y;
        moveForward = 0.0f;
        moveLeftBack = std::max(-x, 0.0f);
        moveRightBack = std::max(x, 0.0f);
        moveLeft = 0.0f;
        moveRight = 0.0f;
    }
}

// ---- Starting and stopping moves ----

void CMotionComponent::StopMotion(bool animationDriven)
{
    // A dying or dead body must keep its state, or the death motion would be cut off by a late
    // stop.
    if (state == STATE_DYING || m_owner == nullptr || m_owner->IsDead())
        return;
    // Only the state of the move is cleared. The path, `chase` and the look target remain, and
    // listeners are not told; callers that finish a move send the event themselves.
    travelled = 0.0f;
    state = animationDriven ? STATE_ANIMATION_DRIVEN : STATE_IDLE;
    sprint = false;
    closeStrafe = false;
    steppingBack = false;
}

bool CMotionComponent::setStraightPath(const vector3df& point)
{
    INavigationServices* navigation = INavigationServices::Get();
    if (navigation == nullptr || path == nullptr)
    {
        vitrel::os::Printer::logf(
            vitrel::ELL_ERROR, "CMotionComponent: object %d: no navigation services, so no path to move on",
            m_owner ? m_owner->GetId() : -1);
        return false;
    }
    navigation->ClearPath(path);
    // The object's own position makes up the two points `startPath` asks for; `SetNextPointOnPath`
    // then skips it as too near.
    navigation->AddPoint(path, m_owner->GetPosition());
    navigation->AddPoint(path, point);
    return true;
}

void CMotionComponent::StartWalkToPosition(const vector3df& point)
{
    if (m_owner == nullptr)
        return;
    if (m_owner->GetPosition() == point || !setStraightPath(point))
    {
        StopMotion(false);
        return;
    }
    StartWalkPath();
}

void CMotionComponent::StartRunToPosition(const vector3df& point)
{
    if (m_owner == nullptr)
        return;
    if (m_owner->GetPosition() == point || !setStraightPath(point))
    {
        StopMotion(false);
        return;
    }
    StartRunPath();
}

bool CMotionComponent::planPath(const vector3df& point, IZone* zone)
{
    INavigationServices* navigation = INavigationServices::Get();
    return navigation != nullptr && path != nullptr &&
           navigation->SetPath(path, m_owner->GetZone(), m_owner->GetPosition(), zone, point, true);
}

void CMotionComponent::StartWalkToPositionUsingNavMesh(const vector3df& point, IZone* zone)
{
    // Repeated requests during a chase keep the current path instead of planning it again. A
    // running object can still be switched to a walk.
    if (m_owner == nullptr || (state == STATE_WALK_PATH && chase))
        return;
    // The target zone must be given, but the mesh is looked for in the object's own zone; if
    // either is missing the move goes straight.
    if (zone == nullptr || !hasNavMesh())
    {
        StartWalkToPosition(point);
        return;
    }
    if (m_owner->GetPosition() == point || !planPath(point, zone))
    {
        StopMotion(false);
        return;
    }
    StartWalkPath();
}

void CMotionComponent::StartRunToPositionUsingNavMesh(const vector3df& point, IZone* zone)
{
    if (m_owner == nullptr || (state == STATE_RUN_PATH && chase))
        return;
    if (zone == nullptr || !hasNavMesh())
    {
        StartRunToPosition(point);
        return;
    }
    const vector3df offset = m_owner->GetPosition() - point;
    // Within 1 unit on each axis counts as arrived, unlike the exact comparison of the walk.
    const bool there =
        std::fabs(offset.X) <= 1.0f && std::fabs(offset.Y) <= 1.0f && std::fabs(offset.Z) <= 1.0f;
    if (there || !planPath(point, zone))
    {
        StopMotion(false);
        return;
    }
    StartRunPath();
}

bool CMotionComponent::startPath(int pathState)
{
    INavigationServices* navigation = INavigationServices::Get();
    // These cases return before anything is changed, so a move already under way keeps its state.
    if (m_owner == nullptr || m_owner->IsDead() || navigation == nullptr || path == nullptr ||
        navigation->GetPointCount(path) < 2)
        return false;
    travelled = 0.0f;
    state = pathState;
    sharpTurnSeen = false;
    if (!SetNextPointOnPath())
    {
        // Every point lies within reach already: the move is over before it began.
        StopMotion(false);
        // Listeners hear of the end from within the start call, so they must be ready for it
        // before the move is requested.
        listeners.SendEvent(kEventMotionFinished, nullptr);
        return false;
    }
    return true;
}

void CMotionComponent::StartWalkPath()
{
    startPath(STATE_WALK_PATH);
}

void CMotionComponent::StartRunPath()
{
    // Presets the weights to straight ahead until the first steered step computes them from the
    // path.
    if (startPath(STATE_RUN_PATH) && npcAnimation() != nullptr)
        UpdateMoveIntensity(0.0f, 1.0f);
}

void CMotionComponent::StartStrafeLeft(int /*unused*/)
{
    startStrafe(false);
}

void CMotionComponent::StartStrafeRight(int /*unused*/)
{
    startStrafe(true);
}

void CMotionComponent::failMove()
{
    lastMoveFailed = true;
    StopMotion(false);
}

void CMotionComponent::startStrafe(bool right)
{
    // Cleared at the start, so callers can read the flag right after the call to learn whether the
    // strafe was refused.
    lastMoveFailed = false;
    INavigationServices* navigation = INavigationServices::Get();
    if (m_owner == nullptr || !hasNavMesh())
    {
        failMove();
        return;
    }
    strafeDirection = right ? m_owner->GetSide() : -m_owner->GetSide();
    travelled = 0.0f;
    strafeOrigin = m_owner->GetPosition();
    // `closeStrafe` has to be set before the call, and again for each strafe, because `StopMotion`
    // clears it.
    strafeLength = closeStrafe ? 170.0f : 600.0f;
    vector3df landing;
    if (!navigation->GetClosestPointOnMesh(m_owner->GetZone(), strafeOrigin + strafeDirection * strafeLength,
                                           landing))
    {
        failMove();
        return;
    }
    landing.Z = 0.0f;
    const float d2 = HorizontalDistanceSQ(strafeOrigin, landing);
    const float shortest = closeStrafe ? 400.0f : 90000.0f;
    // The mesh point may lie only slightly beyond the wanted length, and no nearer than 300 units,
    // or 20 for a close strafe. A normal strafe cut to 250 (62500) fails, while one of 350
    // (122500) goes ahead.
    if (d2 - 100.0f > strafeLength * strafeLength || d2 < shortest)
    {
        failMove();
        return;
    }
    StartRunToPositionUsingNavMesh(landing, m_owner->GetZone());
    if (state != STATE_RUN_PATH)
    {
        // No way there: the strafe never started.
        lastMoveFailed = true;
        return;
    }
    // A strafe is started as a run along the path; changing the state afterwards sends its steps
    // to `updateStrafeMotion`.
    state = right ? STATE_STRAFE_RIGHT : STATE_STRAFE_LEFT;
    // A path of four or more points is no longer a simple sidestep, so it is dropped;
    // `lastMoveFailed` stays false in this case.
    if (navigation->GetPointCount(path) >= 4)
        StopMotion(false);
}

void CMotionComponent::JumpLeft()
{
    startSideJump(false);
}

void CMotionComponent::JumpRight()
{
    startSideJump(true);
}

void CMotionComponent::startSideJump(bool right)
{
    lastMoveFailed = false;
    NPCAnimationComponent* animation = npcAnimation();
    INavigationServices* navigation = INavigationServices::Get();
    if (m_owner == nullptr || animation == nullptr || !hasNavMesh())
    {
        failMove();
        return;
    }
    travelled = 0.0f;
    jumpDirection = right ? m_owner->GetSide() : -m_owner->GetSide();
    jumpOrigin = m_owner->GetPosition();
    const char* clipName = right ? animation->GetRightJumpAnim() : animation->GetLeftJumpAnim();
    const int clip = clipName ? animation->GetAnimnationIdFromName(clipName) : -1;
    if (clip < 0)
    {
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "CMotionComponent: object %d: no side-jump clip \"%s\"; the jump fails",
                                  m_owner->GetId(), clipName ? clipName : "");
        failMove();
        return;
    }
    vector3df travel;
    animation->GetMotionVector(clip, travel);
    // The length of the clip's whole root motion decides how far the checks below look, so they
    // match what the animation will cover.
    jumpLength = travel.getLength();

    vector3df onMesh;
    if (!navigation->GetClosestPointOnMesh(m_owner->GetZone(), jumpOrigin + jumpDirection * jumpLength,
                                           onMesh))
    {
        failMove();
        return;
    }
    const bool meshLanding = m_owner->GetId() == kMeshLandingJumper;
    const vector3df landing = meshLanding ? onMesh : vector3df(onMesh.X, onMesh.Y, jumpOrigin.Z);
    const float d2 = jumpOrigin.getDistanceFromSQ(landing);
    const float wanted = jumpLength * jumpLength;
    // The landing takes the starting height, so only the horizontal distance counts, and its
    // square may differ by 3. A jump of 200 wants 40000: a mesh point at 190 (36100) fails, so the
    // landing itself must be on the mesh. The exceptional object only needs a point at least as
    // far as the jump.
    if (meshLanding ? d2 < wanted : std::fabs(d2 - wanted) > 3.0f)
    {
        failMove();
        return;
    }
    const vector3df rayStart = jumpOrigin + vector3df(0.0f, 0.0f, 40.0f);
    const vector3df rayEnd = meshLanding ? onMesh : rayStart + jumpDirection * jumpLength;
    vector3df hit;
    // Any hit on the way, from either side of a face, refuses the jump.
    if (WorldRay(rayStart, rayEnd, false, hit))
    {
        failMove();
        return;
    }
    animation->PlayAnimation(clipName, 100, false);
    // Stops turning, so the body does not swing round to its look target in mid-jump.
    turnRate = 0.0f;
    // Set only after all checks have passed; until then root translations are not handled as a
    // jump.
    state = right ? STATE_JUMP_RIGHT : STATE_JUMP_LEFT;
}

void CMotionComponent::JumpForward()
{
    lastMoveFailed = false;
    INavigationServices* navigation = INavigationServices::Get();
    if (m_owner == nullptr || !hasNavMesh())
    {
        failMove();
        return;
    }
    jumpDirection = m_owner->GetFront();
    travelled = 0.0f;
    jumpOrigin = m_owner->GetPosition();
    jumpLength = GetForwardJumpLen();
    vector3df onMesh;
    // The closest mesh point must be nearly a full jump away: for 400 units, 160000 - 200 allows
    // about 399.7. The height difference counts too, since this is the full distance.
    if (!navigation->GetClosestPointOnMesh(m_owner->GetZone(), jumpOrigin + jumpDirection * jumpLength,
                                           onMesh) ||
        onMesh.getDistanceFromSQ(jumpOrigin) < jumpLength * jumpLength - 200.0f)
    {
        failMove();
        return;
    }
    const vector3df rayStart = jumpOrigin + vector3df(0.0f, 0.0f, 5.0f);
    vector3df hit;
    // Only front faces block, and only when clearly short of the landing: 0.95 of the squared
    // length is about 97 % of it, so for 400 units a hit at 380 refuses the jump and one at 395
    // does not.
    if (WorldRay(rayStart, rayStart + jumpDirection * std::fabs(jumpLength), true, hit) &&
        hit.getDistanceFromSQ(rayStart) < 0.95f * jumpLength * jumpLength)
    {
        failMove();
        return;
    }
    NPCAnimationComponent* animation = npcAnimation();
    if (animation != nullptr && forwardJumpClip >= 0)
    {
        animation->PlayAnimation(forwardJumpClip, 300, false, 1.0f);
        // Acts on the current clip, so it must follow `PlayAnimation`. Mask 3 takes horizontal
        // motion only; the height comes from the mesh in `updateJumpMotion`.
        animation->EnableCurrentAnimationMotionUpdate(true, 3);
        animation->SetCurrentAnimationSpeed(motionTemplate ? motionTemplate->m_pair7Value : 1.0f);
    }
    state = STATE_JUMP_FORWARD;
}

float CMotionComponent::GetForwardJumpLen()
{
    NPCAnimationComponent* animation = npcAnimation();
    if (forwardJumpClip < 0 || animation == nullptr)
        return 0.0f;
    vector3df travel;
    animation->GetMotionVector(forwardJumpClip, travel);
    // Overwrites the stored length on each successful call, including the one from the cover
    // approach in `updatePathMotion`. Without a clip or an animation the field keeps its old value
    // although 0 is returned.
    jumpLength = std::fabs(travel.Y);
    return jumpLength;
}

bool CMotionComponent::IsOneHandAiming() const
{
    if (aiming)
        return true;
    const ISoldierAI* soldier = soldierAI();
    // A soldier that holds a cover point counts as aiming, whatever layers are playing.
    return soldier != nullptr && soldier->GetCover() != nullptr;
}
