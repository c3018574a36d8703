/*
 * Works out what the player is aiming at and turns it into a lock, a small pull of the aim and the
 * HUD crosshair. UpdateTargeting refreshes the camera and the muzzle, then AcquireTarget casts a
 * camera ray and an aim ray, looks for a body on the camera ray and copies a hostile one into the
 * lock. A lock the crosshair has left must pass tests of life, closeness, sight and angle; with no
 * target and no lock, an armed wide search along the aim ray may find one. The rays have to be
 * cast first, because the wide search reuses them. AutoTurnPlayerToEnemy and DrawCrosshair read
 * the members the last acquisition left behind.
 */
#include "game/combat/CWeaponManager.h"

#include "engine/scene/ICameraSceneNode.h"
#include "engine/scene/ISceneCollisionManager.h"
#include "engine/scene/ISceneNode.h"
#include "engine/video/IRenderTarget.h"
#include "engine/video/IVideoDriver.h"
#include "game/actors/PlayerAnimationComponent.h"
#include "game/actors/PlayerComponent.h"
#include "game/combat/CWeaponComponent.h"
#include "game/fx/CGameCamera.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/level/CCollisionComponent.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/Capsule.h"
#include "game/level/LevelShellServices.h"
#include "game/mp/MpManager.h"
#include "game/mp/MpPlayer.h"
#include "game/objects/CComponentWeapon.h"
#include "game/objects/CGameObject.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IPlayerControlServices.h"
#include "game/objects/ISoldierAI.h"
#include "game/objects/IComponent.h"
#include "game/objects/ITargetable.h"

#include <cmath>

namespace
{
using vector3df = vitrel::core::vector3d<float>;

/// A radius at most this counts as none: the per-frame acquisition.
constexpr float kGivenRadius = 0.001f;
/// Yaw bias of the aim nudge: this over the distance, degrees.
constexpr float kNudgeYawBias = 1750.0f;
/// The nudge aims this far above a body that is not a head.
constexpr float kNudgeBodyLift = 20.0f;
/// The zone walk of the aim ray starts this far above the player's feet.
constexpr float kAimZoneLift = 10.0f;
/// The aim ray's start is pulled back to this far outside the player's radius.
constexpr float kAimPullMargin = 5.0f;
/// An aim direction whose horizontal part is at most this counts as straight up or down: pulling
/// its start back horizontally would move it without bound along the ray.
constexpr float kLeastHorizontal = 0.001f;
/// The auto-turn's screen point, margins and speeds.
constexpr float kTurnCentreX = 240.0f;
constexpr float kTurnCentreY = 160.0f;
constexpr int kTurnMarginX = 40;
constexpr int kTurnMarginY = 10;
constexpr float kTurnYawDivisor = 660.0f;
constexpr float kTurnPitchDivisor = 1.6f;
constexpr float kTurnAimHeight = 0.8f;
/// Screen distance the auto-turn's speeds use with a lock: √10.
const float kLockedTurnDistance = std::sqrt(10.0f);
/// Crosshair spread factors: the least while moving, and in bullet time.
constexpr float kMovingSpread = 1.4f;
constexpr float kBulletTimeSpread = 0.8f;
constexpr float kRadiansToDegrees = 57.29577951308232f;
/// The money bag's animation group hides the crosshair.
constexpr int kMoneyBagAnimGroup = 7;
/// Camera state in which the player has no control (the death camera).
constexpr int kDeathCameraState = 3;

/// Where the weapon record keeps its crosshair values (least and largest scale, kick per shot,
/// recovery per second).
constexpr int kCrosshairMinScale = 0;
constexpr int kCrosshairMaxScale = 1;
constexpr int kCrosshairRecovery = 3;

/// HUD crosshair types.
enum ECrosshairType
{
    CROSSHAIR_PLAIN = 0,
    CROSSHAIR_AIM = 1,
    CROSSHAIR_FRIENDLY = 2,
    CROSSHAIR_HEAD = 3,
    CROSSHAIR_HIDDEN = 4,
};

// A null object, or one whose component is not an ITargetable, gives null, so both predicates
// below answer false for it.
const ITargetable* targetableOf(const CGameObject* object)
{
    return object ? dynamic_cast<const ITargetable*>(object->m_targetableComponent) : nullptr;
}

bool isFriendly(const CGameObject* object)
{
    const ITargetable* targetable = targetableOf(object);
    return targetable && targetable->IsFriendly();
}

bool isNonHumanEnemy(const CGameObject* object)
{
    const ITargetable* targetable = targetableOf(object);
    return targetable && targetable->IsNonHumanEnemy();
}

/// The lock's body is a head.
bool isHead(const TTarget& target)
{
    return target.isHeadShot != 0;
}

/// Brings an angle into [−180, 180).
float wrap180(float degrees)
{
    // The upper bound is open: 180 becomes −180, and 350 becomes −10, which makes a turn go the
    // short way round.
    while (degrees >= 180.0f)
        degrees -= 360.0f;
    while (degrees < -180.0f)
        degrees += 360.0f;
    return degrees;
}

// The limit must not be negative. Callers pass a step per frame here, so a large error is worked
// off over several frames.
float clampTo(float value, float limit)
{
    return value > limit ? limit : (value < -limit ? -limit : value);
}

/// The yaw (degrees, 0 facing +y, counter-clockwise) that faces the horizontal offset (x, y).
float yawFacing(float x, float y)
{
    // A zero offset also ends here and yields −90, so a target straight above or below still gives
    // a defined yaw.
    if (y == 0.0f)
        return x >= 0.0f ? -90.0f : 90.0f;
    if (x == 0.0f)
        return y > 0.0f ? 0.0f : -180.0f;
    // Offset (1, 1) gives 45 − 90 = −45. Offset (−1, −1) gives −135 − 90 = −225, outside ±180,
    // which is why callers wrap the difference they form from this value.
    return std::atan2(y, x) * kRadiansToDegrees - 90.0f;
}

vector3df normalisedOrZero(const vector3df& v)
{
    // A zero vector comes back unchanged instead of being divided by its zero length, so no NaN
    // enters the ray and cone arithmetic.
    const float length = v.getLength();
    return length > 0.0f ? v / length : v;
}

/// Whether the direction from `from` to `point` lies inside the cone around `direction` (a unit
/// vector): only cosines below the cone's are outside, so exactly 60 degrees stays in.
bool insideCone(const vector3df& from, const vector3df& direction, const vector3df& point)
{
    // When the point coincides with `from`, the direction stays zero, the dot product is 0 and the
    // point counts as outside the 0.5 cone.
    const vector3df to = normalisedOrZero(point - from);
    return to.dotProduct(direction) >= CWeaponManager::kTargetCone;
}

CZone* zoneOf(const CGameObject* object)
{
    return object ? dynamic_cast<CZone*>(object->GetZone()) : nullptr;
}

/// Switches a target's own collision mesh off for a line test toward it, so that its body does not
/// count as the wall in front of it, and back on at the end of the scope.
class TargetMeshAside
{
public:
    explicit TargetMeshAside(CGameObject* target)
        : m_mesh(target ? dynamic_cast<CCollisionComponent*>(target->GetComponent(CCollisionComponent::Id))
                        : nullptr)
    {
        // The mesh is remembered only if it was enabled. One that was already off leaves m_mesh
        // null, so the destructor does not switch it on.
        if (m_mesh && m_mesh->GetCollisionEnabledFlag())
            m_mesh->SetCollisionEnabledFlag(false);
        else
            m_mesh = nullptr;
    }
    ~TargetMeshAside()
    {
        if (m_mesh)
            m_mesh->SetCollisionEnabledFlag(true);
    }
    // A copy would switch the mesh back on when it is destroyed, while the first object is still
    // meant to keep it off.
    TargetMeshAside(const TargetMeshAside&) = delete;
    TargetMeshAside& operator=(const TargetMeshAside&) = delete;

private:
    CCollisionComponent* m_mesh;
};

/// The viewport's size: the driver's current target, else the screen.
void viewportSize(int& width, int& height)
{
    // The screen size is set first as the fallback; it stands when there is no driver or the
    // driver has no current render target.
    width = LEVEL_GetScreenWidth();
    height = LEVEL_GetScreenHeight();
    vitrel::video::IVideoDriver* driver = g_sceneManager ? g_sceneManager->getVideoDriver() : nullptr;
    if (!driver)
        driver = LEVEL_GetVideoDriver();
    if (driver)
        if (vitrel::video::IRenderTarget* target = driver->getCurrentRenderTarget())
        {
            const vitrel::core::rect<int> viewport = target->getViewport();
            width = viewport.LowerRightCorner.X - viewport.UpperLeftCorner.X;
            height = viewport.LowerRightCorner.Y - viewport.UpperLeftCorner.Y;
        }
}
} // namespace

// Runs on demand: UpdateTargeting and DrawCrosshair both call it while m_targetingReset is false,
// so whichever comes first starts from defined values. The rays are left as they are, since the
// per-frame acquisition casts them again.
void CWeaponManager::ResetTargeting()
{
    crosshairTarget = TTarget();
    lockedTarget = TTarget();
    teammateTarget = TTarget();
    crosshairSpread = 1.0f;
    crosshairPosition.reset(
        vitrel::core::vector2d<float>(static_cast<float>(LEVEL_GetScreenWidth()) * 0.5f,
                                      static_cast<float>(LEVEL_GetScreenHeight()) * 0.5f));
    searchArmed = false;
    hadLock = false;
    m_targetingReset = true;
}

void CWeaponManager::UpdateTargeting()
{
    if (!m_targetingReset)
        ResetTargeting();
    // The camera and the weapon moved this frame: the camera's placement and view, and the active
    // muzzle's position, are brought up to date before the rays are cast from them.
    if (vitrel::scene::ICameraSceneNode* camera =
            g_sceneManager ? g_sceneManager->getActiveCamera() : nullptr)
    {
        camera->updateAbsolutePosition();
        camera->onRegisterSceneNode();
    }
    if (m_currentWeapon)
        if (vitrel::scene::ISceneNode* muzzle = m_currentWeapon->EffectsOnRightHand()
                                                    ? m_currentWeapon->muzzleNode
                                                    : m_currentWeapon->leftMuzzleNode)
            muzzle->updateAbsolutePosition();
    // Must be noted before the acquisition changes the lock. AcquireTarget reads it to tell a lock
    // carried over from the previous frame from one gained in this pass.
    hadLock = lockedTarget.object != nullptr;
    AcquireTarget(0.0f);
    // The wide search cannot run unarmed, so a new lock seen here came from a body under the
    // crosshair. From then on the wide search may find the next one.
    if (!searchArmed && !hadLock && lockedTarget.object)
        searchArmed = true;
}

void CWeaponManager::ClearLock()
{
    lockedTarget = TTarget();
    aimPoint = cameraRay.end;
}

bool CWeaponManager::AimAssist() const
{
    // Without a settings service the assist counts as on; the sniper rifle and the match setting
    // can still turn it off.
    IPlayerControlServices* settings = IPlayerControlServices::Get();
    if ((settings && !settings->IsAimAssistOn()) || CurrentWeaponIsSniper())
        return false;
    if (MpManager::InMultiplayerGame() && MpManager::Singleton->m_aimAssist == 0)
        return false;
    return true;
}

void CWeaponManager::GetAimRay(vitrel::core::line3d<float>& ray, CZone*& zone)
{
    PlayerComponent* player = Player();
    CGameObject* owner = m_playerObject;
    // The player's position is the last fallback, used when neither a muzzle nor a weapon node
    // supplies a start.
    vector3df start = owner ? owner->GetPosition() : vector3df();
    // The muzzle of the hand that fires next: an akimbo pair's left copy when its left hand
    // shoots. A weapon whose muzzles were not found aims from its scene's muzzle or its node.
    vitrel::scene::ISceneNode* activeMuzzle =
        m_currentWeapon ? (m_currentWeapon->EffectsOnRightHand() ? m_currentWeapon->muzzleNode
                                                                 : m_currentWeapon->leftMuzzleNode)
                        : nullptr;
    if (activeMuzzle)
        start = activeMuzzle->getAbsolutePosition();
    else if (CGameObject* weapon = m_currentWeapon ? m_currentWeapon->GetOwner() : nullptr)
    {
        if (vitrel::scene::ISceneNode* node = weapon->GetSceneNode())
        {
            vitrel::scene::ISceneNode* muzzle = node->getSceneNodeFromUID("muzzle-node");
            start = (muzzle ? muzzle : node)->getAbsolutePosition();
        }
    }
    const float length = CurrentWeaponIsSniper() ? kSniperRayLength : kRayLength;
    // Without a player component the ray points along +y, so it still has a direction and a
    // length.
    const vector3df aim = player ? player->GetAimVector() : vector3df(0.0f, 1.0f, 0.0f);
    ray.start = start;
    ray.end = start + aim * length;

    // Pull the start back to the player's body so that a wall between the body and the muzzle is
    // seen. A ray with no horizontal part has nothing to pull along.
    const vector3df direction = normalisedOrZero(ray.end - ray.start);
    // The horizontal share of the unit direction converts a horizontal distance into a distance
    // along the ray. Steep aims make it small, hence the lower bound before dividing by it.
    const float horizontal = std::sqrt(direction.X * direction.X + direction.Y * direction.Y);
    if (owner && horizontal > kLeastHorizontal)
    {
        const float dx = start.X - owner->GetPosition().X;
        const float dy = start.Y - owner->GetPosition().Y;
        // For a muzzle 60 from the player's axis and a radius of 30, w is 60 − 30 + 5 = 35. With a
        // horizontal share of 0.8 the start moves back 35 / 0.8 = 43.75 along the ray, which is 35
        // horizontally.
        float w = std::sqrt(dx * dx + dy * dy) - owner->GetRadius() + kAimPullMargin;
        // A muzzle already well inside the player's radius would give a negative w and push the
        // start forward, so it stays where it is.
        if (w < 0.0f)
            w = 0.0f;
        ray.start -= direction * (w / horizontal);
    }

    zone = zoneOf(owner);
    // The zone has to belong to the ray's final start, so this follows the pull-back. It is traced
    // from a point just above the player's feet, whose zone is known.
    if (zone && owner)
        zone = zone->CheckChangedZone(owner->GetPosition() + vector3df(0.0f, 0.0f, kAimZoneLift), ray.start);
}

bool CWeaponManager::AcquireTarget(vitrel::core::line3d<float>& ray, TTarget& target, TTarget& teammate,
                                   float radius, CZone* zone)
{
    // Both results are emptied first, so a miss or a missing level leaves no target from an
    // earlier call behind.
    target = TTarget();
    teammate = TTarget();
    CLevel* level = CLevel::GetLevel();
    if (!level)
        return false;
    const Capsule capsule(ray.start, ray.end, radius);
    // Team 0 is passed outside multiplayer and when there is no local participant.
    int team = 0;
    if (MpManager::InMultiplayerGame())
        if (const MpPlayer* local = MpManager::Singleton->GetLocalMpPlayer())
            team = local->m_team;
    const bool hit =
        level->GetTargetHitByRay(target, teammate, capsule, m_playerObject, true, team) && target.object;
    if (radius > kGivenRadius)
    {
        if (!hit)
            return false;
        // The wide search may only yield something to lock on, so friends and non-human enemies
        // are refused. The per-frame test keeps them, because the crosshair shows them in its own
        // type or colour.
        if (isFriendly(target.object) || isNonHumanEnemy(target.object))
        {
            target = TTarget();
            return false;
        }
    }
    else if (!hit)
        return false;

    ray.end = target.hitPoint;

    // Declared before the wall test and alive until the function returns, so the target's own mesh
    // is off for the test and is restored afterwards.
    const TargetMeshAside ownMesh(target.object);
    vector3df wall;
    vitrel::core::triangle3d<float> triangle;
    ECollisionTypes surface = ECT_NotSet;
    // Squared distances are compared on both sides, which avoids a root. A wall behind the target
    // fails this test and the target is kept.
    if (level->CollisionCheck(ray.start, zone, ray.end, wall, triangle, surface, false) &&
        ray.start.getDistanceFromSQ(wall) < target.distanceSq)
    {
        // Only the object is dropped; the other fields keep the hit's values. Callers must
        // therefore test target.object rather than the return value to learn whether there is a
        // target.
        target.object = nullptr;
        ray.end = wall;
    }
    return true;
}

void CWeaponManager::CastCameraRay()
{
    int width = 0;
    int height = 0;
    viewportSize(width, height);
    vitrel::scene::ICameraSceneNode* camera = g_sceneManager ? g_sceneManager->getActiveCamera() : nullptr;
    vitrel::scene::ISceneCollisionManager* collisions =
        g_sceneManager ? g_sceneManager->getSceneCollisionManager() : nullptr;
    cameraRay = collisions ? collisions->getRayFromScreenCoordinates(
                                 vitrel::core::position2d<int>(width / 2, height / 2), camera)
                           : vitrel::core::line3d<float>(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    const float length = CurrentWeaponIsSniper() ? kSniperRayLength : kRayLength;
    // The ray is rebuilt to the weapon's full length. A zero ray, as used without a collision
    // manager, stays zero and leaves at the `along` test below.
    cameraRay.end = cameraRay.start + normalisedOrZero(cameraRay.end - cameraRay.start) * length;

    CLevel* level = CLevel::GetLevel();
    CZonesManager* zones = level ? level->GetZonesManager() : nullptr;
    cameraZone = zones ? zones->GetCurrentZone() : nullptr;

    // Start the ray at the plane through the player facing his way, so nothing behind him is hit.
    if (!m_playerObject)
        return;
    const vector3df normal = m_playerObject->GetFront();
    const vector3df segment = cameraRay.end - cameraRay.start;
    const float along = segment.dotProduct(normal);
    if (along == 0.0f)
        return;
    // t is the fraction of the segment at which it crosses the player's plane. With the camera 300
    // behind the player, looking straight ahead over 10000, t is 0.03 and p lies 300 from the
    // start.
    const float t = (m_playerObject->GetPosition() - cameraRay.start).dotProduct(normal) / along;
    const vector3df p = cameraRay.start + segment * t;
    const float lengthSq = segment.getLengthSQ();
    // The point counts only when it lies within the segment. For t = 0.03 the distances 300 and
    // 9700 both fit in 10000; for t = −0.02 the distance to the end is 10200, and the start is
    // kept.
    if (p.getDistanceFromSQ(cameraRay.start) <= lengthSq && p.getDistanceFromSQ(cameraRay.end) <= lengthSq)
    {
        // The zone follows the start from the old point to the new one, so this must come before
        // cameraRay.start is overwritten.
        if (cameraZone)
            cameraZone = cameraZone->CheckChangedZone(cameraRay.start, p);
        cameraRay.start = p;
    }
}

void CWeaponManager::AcquireTarget(float radius)
{
    PlayerComponent* player = Player();
    if (!player)
        return;
    const bool perFrame = radius <= kGivenRadius;
    // Cleared at each pass and set again below for a friend under the crosshair. The wide pass is
    // entered without a crosshair target, so it wipes no block that the first pass set.
    player->fireBlocked = false;

    // The wide search is a nested call in the same frame and works on the rays the first pass
    // cast.
    if (perFrame)
    {
        CastCameraRay();
        GetAimRay(aimRay, aimZone);
    }

    // Multiplayer looks for a target even when the player is not aiming; single player needs him
    // to aim. The per-frame pass fills the crosshair target from the camera ray, while the wide
    // pass writes the lock directly from the aim ray.
    if (MpManager::InMultiplayerGame() || player->IsAiming())
    {
        if (perFrame)
            AcquireTarget(cameraRay, crosshairTarget, teammateTarget, 0.0f, cameraZone);
        else
            AcquireTarget(aimRay, lockedTarget, teammateTarget, radius, aimZone);
    }
    else
        crosshairTarget = TTarget();

    // The copy is taken after the hit test, so its end already sits on the body or wall that
    // stopped the camera ray.
    shotRay = cameraRay;
    const vector3df aimDirection = normalisedOrZero(aimRay.end - aimRay.start);

    // The camera and the muzzle stand at different places, so a body in the middle of the screen
    // can lie more than 60 degrees off the weapon's line. Such a target is dropped.
    if (crosshairTarget.object && !insideCone(aimRay.start, aimDirection, crosshairTarget.hitPoint))
        crosshairTarget = TTarget();

    if (CGameObject* object = crosshairTarget.object)
    {
        // A friend under the crosshair blocks firing but never becomes the lock.
        if (isFriendly(object))
            player->fireBlocked = true;
        const bool mpPlayer = MpManager::Singleton && MpManager::Singleton->GetMpPlayer(object);
        if ((object->HasActorsCollision() || mpPlayer) && !isFriendly(object) && !isNonHumanEnemy(object))
        {
            lockedTarget = crosshairTarget;
            shotRay.end = crosshairTarget.hitPoint;
        }
    }

    // In single player the lock ends as soon as the player stops aiming; in multiplayer it can
    // outlast that.
    if (!MpManager::InMultiplayerGame() && lockedTarget.object && !player->IsAiming())
        ClearLock();

    if (perFrame && !crosshairTarget.object && lockedTarget.object && lockedTarget.object->IsDead())
    {
        // After a lock held since an earlier frame dies, the search is disarmed so that the aim
        // does not jump to the next enemy by itself. Moving, looking around by hand or a new body
        // under the crosshair arms it again.
        if (hadLock)
            searchArmed = false;
        ClearLock();
    }

    // Keeping a lock the crosshair has left.
    if (!crosshairTarget.object && lockedTarget.object)
    {
        CGameObject* locked = lockedTarget.object;
        // Called on the lock itself so that its points follow the moving body; the shot is then
        // directed at the body point read back.
        locked->CheckCollisionWithRay(Capsule(shotRay.start, shotRay.end, 0.0f), lockedTarget, true);
        shotRay.end = lockedTarget.bodyPoint;

        const float lockRadius = IBulletTimeServices::IsActiveNow() ? kLockRadiusBulletTime : kLockRadius;
        TTarget touch;
        // The capsule around the camera ray, 40 wide in radius or 60 in bullet time, decides how
        // far the crosshair may stray before the lock is lost. The result goes into a scratch
        // target so the lock's refreshed points stay intact.
        if (!locked->CheckCollisionWithRay(Capsule(cameraRay.start, cameraRay.end, lockRadius), touch, false))
            ClearLock();
    }
    if (!crosshairTarget.object && lockedTarget.object)
    {
        // The lock is held only while the locked body is in sight: a wall that comes between
        // drops it, so neither the aim nor the name over a player follows him behind the wall.
        CLevel* level = CLevel::GetLevel();
        // It holds its own pointer to the mesh, so the mesh is switched back on at the end of the
        // block even if ClearLock empties the lock first.
        const TargetMeshAside ownMesh(lockedTarget.object);
        if (level && !level->VisibilityCheck(shotRay.start, cameraZone, shotRay.end,
                                             zoneOf(lockedTarget.object), true, true))
            ClearLock();
    }
    if (!crosshairTarget.object && lockedTarget.object &&
        !insideCone(aimRay.start, aimDirection, lockedTarget.hitPoint))
        ClearLock();

    // With the assist on, the crosshair is drawn where the shot goes; with it off, it stays at the
    // camera ray's end.
    aimPoint = AimAssist() ? shotRay.end : cameraRay.end;

    if (lockedTarget.object && player->idleFrames > 1 && AimAssist())
    {
        const vector3df v = lockedTarget.center - m_playerObject->GetPosition();
        const float distance = v.getLength();
        // The bias shrinks with distance: 3.5 degrees at 500 and 1.75 at 1000. A zero distance
        // gives no bias instead of a division by zero.
        const float bias = distance != 0.0f ? kNudgeYawBias / distance : 0.0f;
        // The step scales with the frame time, so the turning speed does not depend on the frame
        // rate: a 33 ms frame allows 0.528 degrees.
        const float step = kNudgeStep * static_cast<float>(LEVEL_GetFrameTime());

        const float yaw = yawFacing(v.X, v.Y);
        // The error is wrapped before it is clamped. A raw difference of 350 becomes −10 and then,
        // in a 33 ms frame, −0.528; clamping first would turn the long way.
        player->RotateAimYawOffset(clampTo(wrap180(yaw + bias - player->GetAimYaw()), step));

        // v is measured from the player's position, so taking off his height gives the rise from
        // the top of his body, which the pitch is computed from.
        float dz = v.Z - m_playerObject->GetHeight();
        if (!isHead(lockedTarget))
            dz += kNudgeBodyLift;
        const float pitch =
            std::atan2(dz, std::sqrt(v.X * v.X + v.Y * v.Y)) * kRadiansToDegrees - player->GetAimPitch();
        player->RotAimPitch(clampTo(wrap180(pitch), step));
    }

    if (CLevel* level = CLevel::GetLevel())
    {
        int x = 0;
        int y = 0;
        level->GetScreenCoordinatesFrom3DPosition(aimPoint, x, y);
        // Only the first pass feeds the smoothing; a nested wide search in the same frame would
        // otherwise add a second sample.
        if (perFrame)
            crosshairPosition.smooth(
                vitrel::core::vector2d<float>(static_cast<float>(x), static_cast<float>(y)),
                LEVEL_GetTotalTime(), lockedTarget.object ? kCrosshairFactorLocked : kCrosshairFactor,
                kCrosshairWindow);
    }

    // The wide call passes 40 or 60, so this test fails inside it and the recursion goes one level
    // deep at most.
    if (radius == 0.0f && !crosshairTarget.object && !lockedTarget.object)
    {
        if (player->ControlMovementActive())
            searchArmed = true;
        if (!searchArmed)
            return;
        if (AimAssist() && player->IsAiming())
            AcquireTarget(IBulletTimeServices::IsActiveNow() ? kLockRadiusBulletTime : kLockRadius);
    }
}

void CWeaponManager::AutoTurnPlayerToEnemy()
{
    PlayerComponent* player = Player();
    if (!AimAssist() || !player || !m_playerObject)
        return;
    CLevel* level = CLevel::GetLevel();
    vector3df aimAt;
    float screenDistance = 0.0f;
    auto aimNodeOrHeight = [](CGameObject* object)
    {
        const auto* soldier = dynamic_cast<const ISoldierAI*>(object->m_soldierAIComponent);
        if (vitrel::scene::ISceneNode* node = soldier ? soldier->GetAimNode() : nullptr)
            return node->getAbsolutePosition();
        return object->GetPosition() + vector3df(0.0f, 0.0f, kTurnAimHeight * object->GetHeight());
    };

    // An existing lock wins without any search, and its small fixed screen distance replaces a
    // measured one in the speeds at the end.
    if (lockedTarget.object)
    {
        aimAt = aimNodeOrHeight(lockedTarget.object);
        screenDistance = kLockedTurnDistance;
    }
    else
    {
        CZonesManager* zones = level ? level->GetZonesManager() : nullptr;
        if (!zones)
            return;
        const int width = LEVEL_GetScreenWidth();
        const int height = LEVEL_GetScreenHeight();
        const vector3df aimDirection = normalisedOrZero(aimRay.end - aimRay.start);
        // Sight is tested from the top of the player's body, not from the muzzle.
        const vector3df eye =
            m_playerObject->GetPosition() + vector3df(0.0f, 0.0f, m_playerObject->GetHeight());
        const int playerTeam = m_playerObject->GetTeam();
        float best = 0.0f;
        bool found = false;
        for (CZone* zone : zones->GetZones())
        {
            // Zones with no positive active count are skipped whole, so enemies in them are never
            // candidates.
            if (!zone || zone->GetActiveCount() <= 0)
                continue;
            for (CGameObject* object : zone->GetObjects())
            {
                if (!object || object == m_playerObject || !object->IsVisible() || object->IsDead())
                    continue;
                vector3df point;
                if (MpManager::InMultiplayerGame())
                {
                    const MpPlayer* participant = MpManager::Singleton->GetMpPlayer(object);
                    if (!participant || !participant->m_inPlay)
                        continue;
                    if (MpManager::Singleton->IsTeamGame())
                    {
                        const MpPlayer* local = MpManager::Singleton->GetLocalMpPlayer();
                        // Team mates are passed over in team games; in other matches each
                        // participant in play is a candidate.
                        if (local && local->m_team == participant->m_team)
                            continue;
                    }
                    point =
                        object->GetPosition() + vector3df(0.0f, 0.0f, kTurnAimHeight * object->GetHeight());
                }
                else
                {
                    const auto* soldier = dynamic_cast<const ISoldierAI*>(object->m_soldierAIComponent);
                    if (!soldier || !soldier->IsEnemy(playerTeam))
                        continue;
                    point = aimNodeOrHeight(object);
                }
                if (!insideCone(aimRay.start, aimDirection, point))
                    continue;
                int x = 0;
                int y = 0;
                // Points too near the edge are refused: on a 480 by 320 screen, x must be 40 to
                // 440 and y 10 to 310. A point that cannot be projected is skipped too.
                if (!level->GetScreenCoordinatesFrom3DPosition(point, x, y) || x < kTurnMarginX ||
                    x > width - kTurnMarginX || y < kTurnMarginY || y > height - kTurnMarginY)
                    continue;
                const float dx = static_cast<float>(x) - kTurnCentreX;
                const float dy = static_cast<float>(y) - kTurnCentreY;
                const float d2 = dx * dx + dy * dy;
                // Squared distances suffice for the ranking, and on a tie the first one found
                // stays.
                if (found && d2 >= best)
                    continue;
                // Sight is tested last, and `best` changes only after it passes, so a hidden enemy
                // near the centre cannot shut out a visible one farther away.
                if (!level->VisibilityCheck(eye, m_playerObject->GetZone(), point, object->GetZone(), true,
                                            true))
                    continue;
                best = d2;
                aimAt = point;
                found = true;
            }
        }
        if (!found)
            return;
        screenDistance = std::sqrt(best);
    }

    // Lowering the point by the player's height makes its offset from his position equal to the
    // offset from his eye. The yaw uses only X and Y and is not affected.
    aimAt.Z -= m_playerObject->GetHeight();
    const vector3df v = aimAt - m_playerObject->GetPosition();
    // The turn is relative to the player's present rotation: facing −170 from a rotation of 170
    // gives −340, which wraps to 20.
    const float yaw = wrap180(yawFacing(v.X, v.Y) - m_playerObject->GetRotation().Z);
    // Both second arguments grow with the screen distance: at 132 the yaw call gets 0.2 and the
    // pitch call 82, the fraction being cut off. For a lock they are about 0.005 and 1.
    player->RotateCameraTo(yaw, screenDistance / kTurnYawDivisor);
    player->PitchTo(aimAt, static_cast<int>(screenDistance / kTurnPitchDivisor));
}

void CWeaponManager::DrawCrosshair(int /*unused*/)
{
    if (!m_targetingReset)
        ResetTargeting();
    IHudServices* hud = IHudServices::Get();
    const bool hasHud = hud && hud->HasHud();
    if (CurrentWeaponIsSniper())
    {
        if (hasHud)
            hud->HudSetCrosshairType(CROSSHAIR_HIDDEN);
        // The return also skips the spread's recovery, so the value stands still while a sniper
        // rifle is held.
        return;
    }
    IBulletTimeServices* bulletTime = IBulletTimeServices::Get();
    const int dt = bulletTime ? bulletTime->GetTimeDelta() : 0;
    const vitrel::core::vector2d<float>& at = crosshairPosition.getValue();
    if (hasHud)
        hud->HudSetCrosshairPosition(static_cast<int>(at.X), static_cast<int>(at.Y));

    PlayerComponent* player = Player();
    int type = CROSSHAIR_AIM;
    unsigned colour = kCrosshairWhite;
    const bool cameraHides =
        player && player->camera && player->camera->GetCameraState() == kDeathCameraState;
    const bool carriesBag =
        player && player->animation && player->animation->weaponAnimGroup == kMoneyBagAnimGroup;
    // The order of these cases is a priority: hidden, then plain, then the lock, then the body
    // under the crosshair. A lock is therefore not shown in red while the player crouches or is
    // not aiming.
    if (cameraHides || carriesBag)
        type = CROSSHAIR_HIDDEN;
    else if (!player || !player->IsAiming() || player->IsCrouching())
        type = CROSSHAIR_PLAIN;
    else if (lockedTarget.object)
    {
        type = isHead(lockedTarget) ? CROSSHAIR_HEAD : CROSSHAIR_AIM;
        colour = kCrosshairRed;
    }
    else if (crosshairTarget.object)
    {
        type = isFriendly(crosshairTarget.object) ? CROSSHAIR_FRIENDLY : CROSSHAIR_AIM;
        colour = isNonHumanEnemy(crosshairTarget.object) ? kCrosshairRed : kCrosshairWhite;
    }

    const CComponentWeapon* settings = m_currentWeapon ? m_currentWeapon->GetWeaponTemplate() : nullptr;
    if (settings)
    {
        // The lower limit depends on the moment: a least scale of 1.0 becomes 1.4 while moving,
        // and 1.12 when bullet time runs as well.
        float least = settings->m_values[kCrosshairMinScale];
        const float most = settings->m_values[kCrosshairMaxScale];
        if (player && player->IsMoving())
            least *= kMovingSpread;
        if (IBulletTimeServices::IsActiveNow())
            least *= kBulletTimeSpread;
        // Recovery is given per second and dt in ms: a recovery of 3 over 33 ms takes off 0.099.
        // Without a bullet time service dt is 0 and nothing is taken off.
        crosshairSpread -= static_cast<float>(dt) * settings->m_values[kCrosshairRecovery] / 1000.0f;
        // The factors can lift the lower limit above the upper one, so it is capped to keep the
        // clamp's range in order.
        if (least > most)
            least = most;
        crosshairSpread = crosshairSpread < least ? least : (crosshairSpread > most ? most : crosshairSpread);
    }

    if (hasHud)
    {
        hud->HudSetCrosshairType(type);
        hud->HudSetCrosshairColorTransform(colour, 0);
        // Without weapon settings the block above is skipped and the spread goes out as it was
        // last left.
        hud->HudSetCrosshairScale(crosshairSpread);
    }
}
