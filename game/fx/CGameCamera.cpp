/*
 * Places and turns the game camera each frame according to a numbered state: 0 follows the player,
 * 1 turns towards a point, 2 orbits a killer, 3 orbits a dying character, 4 and 5 frame two
 * fighters from the side. The Start methods and LookTo first record the subject and the starting
 * pose, then call SetState, which also switches the HUD and bullet time. Update runs the step of
 * the current state, then moves the sound listener and eases the field of view. The scripted views
 * blend from the recorded pose, while the player view relies on smoothers that m_snap resets after
 * a jump.
 */
#include "game/fx/CGameCamera.h"

#include "engine/collada/CCameraSceneNode.h"
#include "engine/core/matrix4.h"
#include "engine/core/vector2d.h"
#include "engine/scene/ICameraSceneNode.h"
#include "game/fx/CCameraShaker.h"
#include "game/fx/CCustomCameraSceneNode.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/level/CCollisionManager.h"
#include "game/level/CLevel.h"
#include "game/level/CZone.h"
#include "game/level/CZonesManager.h"
#include "game/level/LevelShellServices.h"
#include "game/objects/EvTouchScreenMove.h"
#include "game/objects/EvTouchScreenPress.h"
#include "game/objects/GameRandom.h"
#include "game/objects/IBulletTimeServices.h"
#include "game/objects/IHudServices.h"
#include "game/objects/IPlayerServices.h"
#include "game/objects/ISoundServices.h"
#include "game/objects/SceneSearch.h"
#include "engine/core/vitrelMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using vitrel::core::CMatrix4;
using vitrel::core::quaternion;
using vitrel::core::vector3d;
using vector3df = vitrel::core::vector3d<float>;

float CGameCamera::FOV = 75.0f;
float CGameCamera::ZFAR = 50000.0f;
float CGameCamera::ZNEAR = 10.0f;
// The kill and death orbits both look at this node, and StartOrbit refuses a character that lacks
// it.
const char* const CGameCamera::kDeathCamNode = "Bip01_Neck-node";
const char* const CGameCamera::kMeleeCamNode = "Bip01_Neck-node";
// Object that touch drags spin. UpdatePlayerCamera turns it by m_spinSpeed, and null switches the
// turning off.
CGameObject* CGameCamera::s_animObject = nullptr;

namespace
{

constexpr float kPi = 3.14159265358979f;
constexpr float kRadToDeg = 180.0f / kPi;

// Kept across frames and levels: the last measured shoulder offset and the player's crouch and
// aim state at the previous player-camera update.
bool s_firstPass = true;
vector3df s_lastReferenceOffset;
bool s_wasCrouching = false;
bool s_wasAiming = false;

/// Bullet time's play clock; 0 without bullet time.
int playTime()
{
    IBulletTimeServices* bulletTime = IBulletTimeServices::Get();
    return bulletTime ? bulletTime->GetPlayTime() : 0;
}

/// The rotation the camera builds from Euler angles in degrees: Qz × Qx × Qy with each turn
/// taken the other way round.
quaternion rotationFromAngles(float pitch, float roll, float yaw)
{
    quaternion qz;
    qz.fromAngleAxis(-yaw * vitrel::core::DEGTORAD, vector3df(0, 0, 1));
    quaternion qx;
    qx.fromAngleAxis(-pitch * vitrel::core::DEGTORAD, vector3df(1, 0, 0));
    quaternion qy;
    qy.fromAngleAxis(-roll * vitrel::core::DEGTORAD, vector3df(0, 1, 0));
    return qz * qx * qy;
}

/// Brings an angle into −180 … <180 by adding or subtracting 360.
float wrap180(float angle)
{
    // Loops rather than correcting once, so angles several turns out also end in range: 270 gives
    // -90, 540 gives -180, and exactly 180 becomes -180.
    while (angle >= 180.0f)
        angle -= 360.0f;
    while (angle < -180.0f)
        angle += 360.0f;
    return angle;
}

/// The pitch in degrees of looking along `v`: atan2(v.z, |v.xy|).
float pitchOf(const vector3df& v)
{
    return std::atan2(v.Z, std::sqrt(v.X * v.X + v.Y * v.Y)) * kRadToDeg;
}

CCollisionManager* collisionManager()
{
    CLevel* level = CLevel::GetLevel();
    return level ? level->GetCollisionManager() : nullptr;
}

void setCamPath(const std::vector<vector3df>& points, IZone* zone)
{
    if (CZonesManager::Singleton)
        CZonesManager::Singleton->SetCamPath(points, dynamic_cast<CZone*>(zone));
}

// Returns null when the object, its scene node or the named node is absent, so callers test just
// the result.
vitrel::scene::ISceneNode* findNode(CGameObject* object, const char* uid)
{
    vitrel::scene::ISceneNode* node = object ? object->GetSceneNode() : nullptr;
    return node ? node->getSceneNodeFromUID(uid) : nullptr;
}

} // namespace

CGameCamera::CGameCamera() : CGameObject(TEMPLATE_ID) {}

CGameObject* CGameCamera::Create()
{
    return new CGameCamera();
}

CGameCamera::~CGameCamera() = default;

void CGameCamera::Init(IZone* zone)
{
    // The scene node joins the root before the base Init runs, and the camera node is looked up
    // after it. ResetCamera comes last because it writes the lens settings into m_cameraNode.
    if (g_sceneManager && GetSceneNode())
        g_sceneManager->getRootSceneNode()->addChild(GetSceneNode());
    CGameObject::Init(zone);
    m_cameraNode = dynamic_cast<vitrel::collada::CCameraSceneNode*>(
        GetColladaCameraFromVisualScene(GetSceneNode(), nullptr));
    if (g_sceneManager)
        g_sceneManager->switchToNormalCamera();
    ResetCamera();
}

void CGameCamera::ResetCamera()
{
    m_bobEnabled = true;
    m_bobPeriod = 1.0f / 3.0f;
    m_bobAmplitude = 0.35f;
    // Swapping with an empty vector ends running shakes and gives their memory back, which clear()
    // need not do.
    std::vector<ShakeEffect>().swap(m_shakeEffects);
    if (auto* custom = dynamic_cast<CCustomCameraSceneNode*>(m_cameraNode))
        custom->m_fixedUpVector = false;
    m_snap = true;
    CGameObject::SetRotation(vector3df(0, 0, 0));
    FOV = 75.0f;
    if (m_cameraNode)
    {
        m_cameraNode->setUpVector(vector3df(0, 0, 1));
        // FOV is scaled by 320/480 before the conversion to radians: 75 becomes 50 degrees, about
        // 0.8727 rad. SetFovInterpolation applies the same scale, so its targets compare directly
        // with the node's value.
        m_cameraNode->setFOV(FOV * 320.0f / 480.0f * kPi / 180.0f);
        m_zoomRatio = FOV / 75.0f;
        m_cameraNode->setFarValue(ZFAR);
        m_cameraNode->setNearValue(ZNEAR);
    }
    // A speed of zero makes UpdateFOV return at once, so an unfinished zoom cannot pull the view
    // away from the default just set.
    m_fovSpeed = 0.0f;
}

void CGameCamera::SetVitrelCamera(vitrel::collada::CCameraSceneNode* node)
{
    m_cameraNode = node;
    // The new node has to be stored first, since ResetCamera writes its up vector, field of view
    // and clip distances to m_cameraNode.
    ResetCamera();
    if (g_sceneManager)
        g_sceneManager->setActiveCamera(node);
}

// The two numbers and the vector are ignored. The bone nodes are looked up once here and kept as
// raw pointers, so call this again if the target's scene node is replaced. A null target clears
// them but keeps the last camera position.
void CGameCamera::setTarget(CGameObject* target, float, float, const vector3df&)
{
    m_target = target;
    m_upperArmNode = findNode(target, "Bip01_R_UpperArm-node");
    m_neckNode = findNode(target, "Bip01_Neck-node");
    m_headNode = findNode(target, "Bip01_Head-node");
    if (target)
        m_cameraPosition = target->GetPosition();
    m_snap = true;
}

void CGameCamera::ActivateFromCurrentCamera()
{
    if (g_sceneManager)
        g_sceneManager->setActiveCamera(m_cameraNode);
    // The next player update resets the smoothers instead of easing, so the view does not glide in
    // from values gathered before the switch.
    m_snap = true;
}

bool CGameCamera::IsActiveCamera() const
{
    return g_sceneManager && m_cameraNode && g_sceneManager->getActiveCamera() == m_cameraNode;
}

// Undoes the effects of the state being left before applying those of the new one. That order
// matters when going from 2 to 3: the HUD is shown by the first half and must end up hidden by the
// second.
void CGameCamera::SetState(int state)
{
    IHudServices* hud = IHudServices::Get();
    const bool hasHud = hud && hud->HasHud();
    const bool hasCustomize = hud && hud->HasCustomizeControls();
    if (m_state == 2)
    {
        if (hasHud)
        {
            hud->HudShowAll();
            hud->HudShowCrosshair(true);
        }
        if (hasCustomize)
            hud->CustomizeControlsHideUnneededStuff();
    }
    if (m_state == 3)
    {
        IPlayerServices* player = IPlayerServices::Get();
        if (hasHud && !(player && player->IsWatchingCinematic(m_target)))
            hud->HudShowAll();
        // Bullet time is switched off only if StartDeathCamera was what switched it on; if it was
        // already running, it carries on.
        if (!m_bulletTimeWasActive)
            if (IBulletTimeServices* bulletTime = IBulletTimeServices::Get())
                bulletTime->Deactivate();
    }
    if (state == 2)
    {
        CCameraShaker::GetInstance()->Reset();
        if (hasHud)
        {
            hud->HudShowCrosshair(false);
            hud->HudHideAll();
            // The flag serves a single kill view: StartKillCamera sets it just before the state
            // change, and it is cleared here once used.
            if (!m_hideKillerInfo)
                hud->HudShowKillerInfo();
            m_hideKillerInfo = false;
        }
        if (hasCustomize)
            hud->CustomizeControlsRefreshButtons();
    }
    if (state == 3)
    {
        CCameraShaker::GetInstance()->Reset();
        if (hasHud)
            hud->HudHideAll();
    }
    m_state = state;
}

void CGameCamera::SwitchToPlayerCamera()
{
    if (m_state != 0)
        SetState(0);
}

// The view struct is filled but not used; what counts is whether ReadPlayer accepts the target as
// a player.
bool CGameCamera::CollisionCheckEnabled()
{
    IPlayerServices* player = IPlayerServices::Get();
    IPlayerServices::SPlayerView view;
    return m_state == 0 && m_target && player && player->ReadPlayer(m_target, view);
}

void CGameCamera::InitCamera(vitrel::collada::CCameraSceneNode* other)
{
    if (!m_cameraNode || !other)
        return;
    // Copies just the clip distances, so the other camera keeps its own field of view and
    // placement.
    other->setFarValue(m_cameraNode->getFarValue());
    other->setNearValue(m_cameraNode->getNearValue());
}

void CGameCamera::SetDrawDistance()
{
    if (m_cameraNode)
        m_cameraNode->setFarValue(ZFAR);
}

// Both values are in the unscaled degrees of FOV, speed being per second. A speed of 30 becomes 20
// degrees, or about 0.349 rad, per second. Nothing moves until UpdateFOV runs, and a speed of zero
// or less leaves the view as it is.
void CGameCamera::SetFovInterpolation(float fov, float speed)
{
    m_targetFov = fov * 320.0f / 480.0f * kPi / 180.0f;
    m_fovSpeed = speed * 320.0f / 480.0f * kPi / 180.0f;
}

void CGameCamera::UpdateFOV(int dt)
{
    if (!m_cameraNode || m_fovSpeed <= 0.0f)
        return;
    const float current = m_cameraNode->getFOV();
    if (current == m_targetFov)
        return;
    const float step = static_cast<float>(dt) * 0.001f * m_fovSpeed;
    // The min and max stop the step at the target, so it neither overshoots nor swings around it,
    // and the equality test above then ends the work.
    const float next =
        current < m_targetFov ? std::min(current + step, m_targetFov) : std::max(current - step, m_targetFov);
    m_cameraNode->setFOV(next);
    // 0.87266463 is the default 50 degrees in radians, so the ratio is 1 at the default view and
    // falls below 1 when zoomed in.
    m_zoomRatio = next / 0.87266463f;
}

// Stores the world pose that the orbit and fight views blend from. Call it before the first update
// of the new state moves the node; without a scene node the earlier pose stays.
void CGameCamera::RecordStartPose()
{
    vitrel::scene::ISceneNode* node = GetSceneNode();
    if (!node)
        return;
    const CMatrix4<float>& m = node->getAbsoluteTransformation();
    m_startPosition = m.getTranslation();
    m_startRotation = quaternion(m);
}

bool CGameCamera::StartOrbit(CGameObject* subject)
{
    // A character without its neck node is ignored as a whole: keeping it would leave the orbit
    // without the node it looks at while the current state goes on.
    vitrel::scene::ISceneNode* node = findNode(subject, kDeathCamNode);
    if (!node)
        return false;
    m_subject = subject;
    m_subjectNode = node;
    RecordStartPose();
    // Angles are in degrees, with the angle measured from the subject's front. The roll is at
    // least 20 either way, so the picture is clearly tilted.
    m_orbitAngle = getRand(-45.0f, 45.0f);
    m_orbitHeight = getRand(100.0f, 150.0f);
    m_orbitRoll = getRand(20.0f, 30.0f);
    if (random(2) == 0)
        m_orbitRoll = -m_orbitRoll;
    m_elapsed = 0.0f;
    return true;
}

void CGameCamera::StartKillCamera(CGameObject* killer, bool hideKillerInfo)
{
    // The node is tested before any field changes, so a refused killer leaves the running state
    // and its data untouched. It also means StartOrbit below succeeds, which is why its result is
    // not read.
    if (!findNode(killer, kDeathCamNode))
        return;
    m_hideKillerInfo = hideKillerInfo;
    // Front and yaw are frozen here, so a killer who turns round does not swing the orbit with
    // him. His position is still read each frame.
    m_subjectFront = killer->GetFront();
    m_subjectYaw = killer->GetRotation().Z;
    StartOrbit(killer);
    SetState(2);
}

void CGameCamera::StartDeathCamera(CGameObject* subject)
{
    if (!StartOrbit(subject))
        return;
    IBulletTimeServices* bulletTime = IBulletTimeServices::Get();
    // Must be read before Activate, or bullet time started here would look as if it had been
    // running already.
    m_bulletTimeWasActive = bulletTime && bulletTime->IsActive();
    if (bulletTime)
        bulletTime->Activate(false);
    SetState(3);
}

// Looks up both neck nodes before storing anything, so a failed start leaves the previous subject
// and state intact.
bool CGameCamera::StartFight(CGameObject* first, CGameObject* second)
{
    vitrel::scene::ISceneNode* firstNode = findNode(first, kMeleeCamNode);
    vitrel::scene::ISceneNode* secondNode = findNode(second, kMeleeCamNode);
    if (!firstNode || !secondNode)
        return false;
    m_subject = first;
    m_subjectNode = firstNode;
    m_secondFighter = second;
    m_secondNode = secondNode;
    RecordStartPose();
    m_elapsed = 0.0f;
    return true;
}

void CGameCamera::StartMeleeCombatCamera(CGameObject* first, CGameObject* second)
{
    if (StartFight(first, second))
        SetState(4);
}

void CGameCamera::StartDogFightCamera(CGameObject* first, CGameObject* second)
{
    if (!StartFight(first, second))
        return;
    m_startRotation.normalize();
    SetState(5);
}

void CGameCamera::LookTo(const vector3df& point, int timeMs)
{
    vitrel::scene::ISceneNode* node = GetSceneNode();
    if (!node)
        return;
    // The duration is kept beside the countdown because UpdateLookTo divides one by the other to
    // get the blend factor.
    m_lookToTimeLeft = m_lookToDuration = timeMs;
    m_startRotation = node->getRotation();
    vector3df f = point - node->getAbsolutePosition();
    f.normalize();
    const vector3df r = f.crossProduct(vector3df(0, 0, 1));
    const vector3df u = r.crossProduct(GetFront());
    CMatrix4<float> m;
    float* M = m.pointer();
    // The rows are right, forward and up, matching the axes used for the listener: local Y points
    // forward and local Z up.
    const vector3df rows[3] = {r, f, u};
    for (int i = 0; i < 3; ++i)
    {
        M[4 * i + 0] = rows[i].X;
        M[4 * i + 1] = rows[i].Y;
        M[4 * i + 2] = rows[i].Z;
        M[4 * i + 3] = 0.0f;
    }
    M[12] = M[13] = M[14] = 0.0f;
    M[15] = 1.0f;
    m.IdentityFlag = false;
    m_lookToRotation = quaternion(m);
    SetState(1);
}

void CGameCamera::StartShakeEffect(int timeMs, float yawAmplitude, float pitchAmplitude)
{
    m_shakeEffects.push_back(ShakeEffect{yawAmplitude, pitchAmplitude, timeMs});
}

void CGameCamera::SetCameraBobParams(bool enabled, float period, float amplitude)
{
    m_bobEnabled = enabled;
    m_bobPeriod = period;
    m_bobAmplitude = amplitude;
}

void CGameCamera::PlayCameraAnimation(int id, bool loop)
{
    IPlayerServices* services = IPlayerServices::Get();
    if (!services || !services->HasAnimationComponent(this))
        return;
    services->PlayAnimation(this, id);
    IPlayerServices::SAnimationState current;
    // The loop flag belongs to the current clip, so it can be set only after PlayAnimation has
    // started one.
    if (services->GetCurrentAnimation(this, current))
        services->SetCurrentAnimationLoop(this, loop);
}

void CGameCamera::PlayCameraAnimation(const char* name, bool loop)
{
    IPlayerServices* services = IPlayerServices::Get();
    if (!services || !services->HasAnimationComponent(this))
        return;
    const int id = services->GetAnimationIdFromName(this, name);
    if (id != -1)
        PlayCameraAnimation(id, loop);
}

void CGameCamera::PlayCameraAnimationForTime(const char* name, bool loop, int timeMs)
{
    IPlayerServices* services = IPlayerServices::Get();
    if (!services || !services->HasAnimationComponent(this))
        return;
    const int id = services->GetAnimationIdFromName(this, name);
    if (id == -1)
        return;
    // The clip has to start first, because GetSpeedToMachTime ignores its id and measures the clip
    // now playing. The test on timeMs below also keeps zero out of its division.
    PlayCameraAnimation(id, loop);
    if (timeMs > 0)
        services->SetCurrentAnimationSpeed(this, GetSpeedToMachTime(id, timeMs));
}

float CGameCamera::GetSpeedToMachTime(int, int timeMs)
{
    IPlayerServices* services = IPlayerServices::Get();
    IPlayerServices::SAnimationState current;
    if (!services || !services->HasAnimationComponent(this))
        return 1.0f;
    // Without a current clip the length counts as 0.
    services->GetCurrentAnimation(this, current);
    // A clip of length 2000 that must fit into 1000 ms gives a speed of 2.
    return static_cast<float>(current.Length) / static_cast<float>(timeMs);
}

bool CGameCamera::IsCurrentAnimFinished()
{
    IPlayerServices* services = IPlayerServices::Get();
    IPlayerServices::SAnimationState current;
    // No services, component or clip counts as finished, so code waiting for the end does not wait
    // for ever. A looping clip, in contrast, never counts as finished.
    if (!services || !services->HasAnimationComponent(this) || !services->GetCurrentAnimation(this, current))
        return true;
    return current.Ended && !current.Loop;
}

void CGameCamera::Update(int dt)
{
    CGameObject::Update(dt);
    switch (m_state)
    {
    case 0:
        UpdatePlayerCamera(dt);
        break;
    case 1:
        UpdateLookTo(dt);
        break;
    case 2:
        UpdateKillCamera(dt);
        break;
    case 3:
        UpdateDeathCamera();
        break;
    case 4:
        // The side angle is the sole difference between the two fight views: -55 degrees places
        // the camera on the first fighter's side, -130 on the second's.
        UpdateFightCamera(dt, -55.0f);
        break;
    case 5:
        UpdateFightCamera(dt, -130.0f);
        break;
    default:
        break;
    }
    // Runs after the state step so the listener is taken from this frame's camera pose.
    UpdateListenerPosition(true);
    UpdateFOV(dt);
}

void CGameCamera::UpdatePlayerCamera(int dt)
{
    if (!m_target)
        return;
    if (s_animObject)
    {
        s_animObject->RotateYaw(m_spinSpeed * 0.5f);
        const float next = m_spinSpeed + m_spinSpeed * -0.003f * static_cast<float>(dt);
        // The spin loses 0.3 percent per millisecond: 33 ms leaves about 90 percent. A frame
        // longer than about 333 ms would turn the sign round, and then the speed becomes 0 instead
        // of reversing.
        m_spinSpeed = (next > 0.0f) == (m_spinSpeed > 0.0f) ? next : 0.0f;
    }
    IPlayerServices* services = IPlayerServices::Get();
    IPlayerServices::SPlayerView player;
    if (!services || !services->ReadPlayer(m_target, player))
        return;

    // T is bullet time's clock and drives most smoothers, the bob and the shake. F and A are level
    // time and serve the yaw rate.
    const int T = playTime();
    const int F = LEVEL_GetFrameTime();
    const int A = LEVEL_GetTotalTime();
    const float P = player.AimPitch;
    const float Y = player.AimYaw;
    CLevel* level = CLevel::GetLevel();
    // While this holds, the shoulder offset is normally not measured again, so small movements of
    // the arm bone do not reach the view.
    const bool still = m_velocitySmoother.getValue().getLength() < 5.0f ||
                       (level && (level->IsSniperZoomed() || level->GetFileName() == "weapons_room.lvc"));
    if (vitrel::scene::ISceneNode* targetNode = m_target->GetSceneNode())
        targetNode->updateAbsolutePosition();
    const vector3df targetPosition = m_target->GetPosition();

    if (s_firstPass)
    {
        s_firstPass = false;
        // A starting offset for a player facing yaw 0, turned to his real yaw. It is needed
        // because a standing player may not be measured for some time.
        s_lastReferenceOffset = vector3df(17.36145f, 6.022278f, 150.06561f);
        s_lastReferenceOffset.rotateXYBy(m_target->GetRotation().Z);
        s_wasCrouching = player.Crouching;
        s_wasAiming = player.Aiming;
    }

    // The shoulder offset, kept in world axes; a missing node keeps the last measured one. A hidden
    // player's bones are not animated: their places are those of the frame he was hidden in, and
    // measuring them against his moving position would carry the view away from him.
    const bool remeasure =
        m_target->IsVisible() && (!still || player.Crouching != s_wasCrouching || s_wasAiming);
    vector3df offset;
    if (player.Aiming && player.State != IPlayerServices::EPS_JUMP_SHOOT_DIVE)
    {
        if (remeasure && m_upperArmNode)
            s_lastReferenceOffset = m_upperArmNode->getAbsolutePosition() - targetPosition;
        offset = s_lastReferenceOffset;
        // The lift goes onto the copy; adding it to the stored offset would raise the camera again
        // on each frame without a new measurement.
        offset.Z += 27.0f;
    }
    else if (!player.Aiming && player.State == IPlayerServices::EPS_HEAD_BUTT)
    {
        offset = m_headNode
                     ? m_headNode->getAbsolutePosition() - targetPosition + player.AimVectorRight * 25.0f
                     : s_lastReferenceOffset;
        // Keeps the view height between 130 and 155 while the head swings: a head at 110 gives
        // 145, one at 80 gives 115 and is raised to 130.
        offset.Z = std::min(std::max(offset.Z + 35.0f, 130.0f), 155.0f);
    }
    else
    {
        if (remeasure && m_upperArmNode)
            s_lastReferenceOffset = m_upperArmNode->getAbsolutePosition() - targetPosition;
        // Just the horizontal part follows the shoulder. The height is fixed by posture, so the up
        // and down movement of the bone does not shake the view.
        offset = vector3df(s_lastReferenceOffset.X, s_lastReferenceOffset.Y, 175.0f);
        if (player.Crouching && !player.Sprinting)
            offset.Z = player.ControlMovementActive ? 125.0f : 100.0f;
    }

    if (m_snap)
    {
        m_offsetSmoother.reset(offset);
        m_velocitySmoother.reset(vector3df(0, 0, 0));
        m_yawRateSmoother.reset(0.0f);
    }
    else
    {
        m_offsetSmoother.smooth(offset, T, 0.5f, 250);
        // A frame of no time has no speed: its sample is skipped.
        if (dt != 0)
            m_velocitySmoother.smooth((targetPosition - m_target->GetPreviousPosition()) /
                                          (static_cast<float>(dt) / 1000.0f),
                                      T, 0.9f, 300);
        if (F != 0)
        {
            // Compares with the yaw stored by the previous update. Without the wrap, going from
            // 179 to -179 would read as -358 degrees instead of 2; over 20 ms, 2 degrees is a rate
            // of 100 per second.
            const float turn = wrap180(Y - GetRotation().Z);
            m_yawRateSmoother.smooth(turn / (static_cast<float>(F) / 1000.0f), A, 0.5f, 250);
        }
    }
    s_wasCrouching = player.Crouching;
    s_wasAiming = player.Aiming;

    const float v = m_yawRateSmoother.getValue();
    // Leans against the turn in a straight line, limited to 10 degrees: a rate of 0 gives 0, 180
    // gives -5, and 360 or more gives -10.
    float roll = v <= -360.0f ? 10.0f : v >= 360.0f ? -10.0f : 10.0f - 20.0f * (v + 360.0f) / 720.0f;

    const float s = player.AimVectorFront.dotProduct(m_velocitySmoother.getValue());
    // Negative D lies behind the pivot. Both branches meet at -210 when standing; running forward
    // at 360 draws the camera back to -245, and backing away at 260 brings it in to -185.
    float D = s < 0.0f ? -185.0f - 25.0f * (s + 260.0f) / 260.0f : -210.0f - 35.0f * s / 360.0f;
    // Steeper aim brings the camera closer, with the pitch cut to whole degrees and capped at 45.
    // Standing without aiming, level aim gives -210 * 0.9 = -189, and 45 degrees gives -210 * 0.6
    // = -126.
    const float p = static_cast<float>(static_cast<int>(std::min(std::abs(P), 45.0f)));
    if (player.State == IPlayerServices::EPS_HEAD_BUTT)
        D *= 0.33f;
    else if (player.Aiming)
        D *= 0.75f + (0.6f - 0.75f) * p / 45.0f;
    else if (player.State == IPlayerServices::EPS_SPECIAL_JUMP &&
             (player.SpecialJumpKind == 1 || player.SpecialJumpKind == 2))
        D *= 0.4f;
    else
        D *= 0.9f + (0.6f - 0.9f) * p / 45.0f;

    m_pivot = targetPosition + m_offsetSmoother.getValue();
    // Turns the pivot about the player's position, so the offset keeps its length while following
    // the aim yaw.
    m_pivot.rotateXYBy(player.AimYawOffset, targetPosition);
    m_previousPosition = m_cameraPosition;

    vector3df a = player.AimVector;
    a.rotateXYBy(3.0);
    // The sweep starts 10 behind the pivot, so a D above -10 would put its end in front of its
    // start and reverse the direction.
    D = std::min(D, -10.0f);
    m_requestedDistance = D;
    const vector3df start = m_pivot - a * 10.0f;
    const vector3df end = m_pivot + a * D;
    // Starts as the full distance, which stands when there is no collision manager.
    vector3df hit = end;
    if (CCollisionManager* collision = collisionManager())
        collision->CollideCameraWithWorld(start, end, 15.0f, hit);
    // Measured from start, not from the pivot: an unobstructed D of -189 gives 179. Smoothing this
    // length rather than the position keeps the camera on its line while it eases in and out.
    const float L = (hit - start).getLength();
    if (m_snap)
        m_distanceSmoother.reset(L);
    else
        m_distanceSmoother.smooth(L, T, 0.5f, 250);
    // Taken from the intended end, not from the hit, because a hit right at the start would leave
    // no direction.
    vector3df direction = end - start;
    direction.normalize();
    m_cameraPosition = start + direction * m_distanceSmoother.getValue();

    float pitch = P;
    float yaw = Y;
    if (m_target->IsVisible())
    {
        // The bob is a roll in degrees that takes m_bobPeriod seconds per cycle, so the default
        // makes three cycles a second. Without bullet time T is 0, and the sine adds nothing.
        if (!still && player.Moving && m_bobEnabled && m_velocitySmoother.getValue().getLength() > 5.0f)
            roll += std::sin(2.0f * kPi * static_cast<float>(T) / 1000.0f / m_bobPeriod) * m_bobAmplitude;
        if (!m_shakeEffects.empty())
        {
            float yawAmplitude = 0.0f;
            float pitchAmplitude = 0.0f;
            for (auto it = m_shakeEffects.begin(); it != m_shakeEffects.end();)
            {
                // Shakes count down only while the target is visible. Overlapping ones do not add
                // up: the largest yaw and the largest pitch amplitude win, possibly from different
                // shakes.
                it->timeLeft -= dt;
                if (it->timeLeft <= 0)
                {
                    it = m_shakeEffects.erase(it);
                    continue;
                }
                yawAmplitude = std::max(yawAmplitude, it->yawAmplitude);
                pitchAmplitude = std::max(pitchAmplitude, it->pitchAmplitude);
                ++it;
            }
            // T is in milliseconds but is used as radians, so a 33 ms step passes more than five
            // full turns. Successive frames land on scattered phases, which gives a rattle rather
            // than a smooth swing.
            yaw += yawAmplitude * std::cos(static_cast<float>(T));
            pitch += pitchAmplitude * std::sin(static_cast<float>(T));
        }
    }
    m_rotation = vector3df(pitch, roll, yaw);
    if (IsActiveCamera())
        setCamPath({targetPosition + vector3df(0, 0, 10), m_pivot, m_cameraPosition}, m_target->GetZone());
    if (vitrel::scene::ISceneNode* node = GetSceneNode())
        node->setPosition(m_cameraPosition);
    // The base keeps the Euler angles, whose yaw the next update reads for the turn rate. The node
    // itself gets the quaternion built from them.
    CGameObject::SetRotation(vector3df(pitch, roll, yaw));
    if (vitrel::scene::ISceneNode* node = GetSceneNode())
        node->setRotation(rotationFromAngles(pitch, roll, yaw));
    // Cleared only after a complete update; the early returns above leave it set, so the jump
    // still happens once a player can be read.
    m_snap = false;
}

void CGameCamera::UpdateLookTo(int dt)
{
    vitrel::scene::ISceneNode* node = GetSceneNode();
    if (!node || m_lookToTimeLeft <= 0)
        return;
    m_lookToTimeLeft -= dt;
    if (m_lookToTimeLeft <= 0)
    {
        // The last step sets the exact goal rather than a blend. State 1 stays on afterwards, and
        // the guard above then leaves the node alone.
        node->setRotation(m_lookToRotation);
        return;
    }
    quaternion q;
    // The factor is the share of time left, so it runs from the start pose to the goal: with 250
    // of 1000 ms left, a quarter of the way back to the start remains.
    q.slerp(m_lookToRotation, m_startRotation,
            static_cast<float>(m_lookToTimeLeft) / static_cast<float>(m_lookToDuration));
    node->setRotation(q);
}

void CGameCamera::UpdateKillCamera(int dt)
{
    vitrel::scene::ISceneNode* node = GetSceneNode();
    if (!node || !m_subject || !m_subjectNode)
        return;
    // The orbit waits until the 800 ms approach is over, then turns by 60 degrees a second. This
    // step has no end of its own; it runs until SetState changes the state.
    if (m_elapsed >= 800.0f)
        m_orbitAngle += static_cast<float>(dt) * 0.06f;
    m_elapsed += static_cast<float>(LEVEL_GetFrameTime());
    const float t = std::min(m_elapsed / 800.0f, 1.0f);
    vector3df d = m_subjectFront;
    d.rotateXYBy(m_orbitAngle);
    vector3df goal = m_subject->GetPosition() + d * 200.0f;
    goal.Z += m_orbitHeight;
    const vector3df blended = goal * t + m_startPosition * (1.0f - t);
    const vector3df neck = m_subjectNode->getAbsolutePosition();
    // For the first 720 ms the camera flies straight, without a collision test. After that it is
    // swept outwards from the neck, so walls between the two pull it in.
    if (t < 0.9f)
        m_cameraPosition = blended;
    else
    {
        vector3df hit = blended;
        if (CCollisionManager* collision = collisionManager())
            collision->CollideCameraWithWorld(neck, blended, 15.0f, hit);
        const float distance = (hit - neck).getLength();
        // Keeps the camera at least 40 from the neck: a hit 20 away is moved out by a factor of 2.
        // The test for zero guards the division.
        if (distance > 0.0f && distance < 40.0f)
            hit = neck + (hit - neck) * (40.0f / distance);
        m_cameraPosition = hit;
    }
    node->setPosition(m_cameraPosition);
    if (IsActiveCamera())
        setCamPath({m_subject->GetPosition() + vector3df(0, 0, 10), m_cameraPosition}, m_subject->GetZone());
    const float pitch = pitchOf(neck - m_cameraPosition);
    // The camera stands on the side the orbit angle points to, so it has to face the opposite way
    // to see the subject.
    const float yaw = m_subjectYaw + m_orbitAngle - 180.0f;
    CGameObject::SetRotation(vector3df(pitch, m_orbitRoll, yaw));
    quaternion q;
    q.slerp(m_startRotation, rotationFromAngles(pitch, m_orbitRoll, yaw), t);
    node->setRotation(q);
}

void CGameCamera::UpdateDeathCamera()
{
    // The approach takes 800 ms and the view then holds until 1500. Leaving through SetState
    // brings back the HUD and, where needed, ends bullet time.
    if (m_elapsed >= 1500.0f)
    {
        SetState(0);
        return;
    }
    vitrel::scene::ISceneNode* node = GetSceneNode();
    if (!node || !m_subject || !m_subjectNode)
        return;
    m_elapsed += static_cast<float>(LEVEL_GetFrameTime());
    const float t = std::min(m_elapsed / 800.0f, 1.0f);
    // Read anew each frame, unlike in the kill view, so the camera goes round with a subject that
    // turns.
    vector3df d = m_subject->GetFront();
    d.rotateXYBy(m_orbitAngle);
    vector3df goal = m_subject->GetPosition() + d * 200.0f;
    goal.Z += m_orbitHeight;
    node->setPosition(goal * t + m_startPosition * (1.0f - t));
    const vector3df neck = m_subjectNode->getAbsolutePosition();
    // Uses the final position, not the blended one, so the rotation aimed for does not depend on
    // how far the approach has got.
    const float pitch = pitchOf(neck - goal);
    const float yaw = m_orbitAngle + m_subject->GetRotation().Z - 180.0f;
    quaternion q;
    q.slerp(m_startRotation, rotationFromAngles(pitch, m_orbitRoll, yaw), t);
    node->setRotation(q);
}

void CGameCamera::UpdateFightCamera(int dt, float sideAngle)
{
    vitrel::scene::ISceneNode* node = GetSceneNode();
    if (!node || !m_subject || !m_subjectNode || !m_secondFighter || !m_secondNode)
        return;
    m_elapsed += static_cast<float>(dt);
    const float t = std::min(m_elapsed / 400.0f, 1.0f);
    // M, between the necks, is what the camera looks at; B, between the positions, is what its
    // place is measured from.
    const vector3df M = (m_subjectNode->getAbsolutePosition() + m_secondNode->getAbsolutePosition()) * 0.5f;
    const vector3df B = (m_subject->GetPosition() + m_secondFighter->GetPosition()) * 0.5f;
    vector3df h = m_subject->GetPosition() - m_secondFighter->GetPosition();
    h.Z = 0.0f;
    h.normalize();
    const float c = std::cos(sideAngle * vitrel::core::DEGTORAD);
    const float sn = std::sin(sideAngle * vitrel::core::DEGTORAD);
    // Turns the level line from the second fighter to the first by sideAngle. With that line along
    // X, -55 degrees puts the camera about 149 along X and -213 along Y from B, and -130 about
    // -167 and -199.
    const vector3df side(c * h.X - sn * h.Y, sn * h.X + c * h.Y, 0.0f);
    const vector3df goal(B.X + 260.0f * side.X, B.Y + 260.0f * side.Y, B.Z + 200.0f);
    vector3df out = goal;
    if (CCollisionManager* collision = collisionManager())
    {
        vector3df second(0, 0, 1);
        bool hit = false;
        // The sweep starts from the point being watched, so a wall stops the camera on the
        // fighters' side of it.
        collision->CollideEllipsoidWithWorld(M, goal, vector3df(10, 10, 10), out, second, hit, false, false,
                                             true);
    }
    node->setPosition(out * t + m_startPosition * (1.0f - t));
    const vector3df v = M - out;
    const float pitch = pitchOf(v);
    const float yaw = -90.0f - static_cast<float>(vitrel::core::vector2d<float>(v.X, v.Y).getAngle());
    quaternion q;
    q.slerp(m_startRotation, rotationFromAngles(pitch, 0.0f, yaw), t);
    node->setRotation(q);
}

void CGameCamera::UpdateListenerPosition(bool fromOwnNode)
{
    vitrel::scene::ISceneNode* node = GetSceneNode();
    if (!fromOwnNode)
        node = g_sceneManager ? g_sceneManager->getActiveCamera() : nullptr;
    if (!node)
        return;
    // The node may have been moved just now, so its world matrix is brought up to date before the
    // axes and position are read.
    node->updateAbsolutePosition();
    const CMatrix4<float>& m = node->getAbsoluteTransformation();
    vector3df front(0, 1, 0);
    m.rotateVect(front);
    vector3df up(0, 0, 1);
    m.rotateVect(up);
    if (ISoundServices* sound = ISoundServices::Get())
        sound->SetListenerPos(node->getAbsolutePosition(), front, up);
}

void CGameCamera::onEvent(const IEvent* event, const EventManager*)
{
    IHudServices* hud = IHudServices::Get();
    // Touches count only at a menu depth of exactly 1; at other depths both presses and moves are
    // dropped.
    if (!event || !hud || hud->GetMenuDepth() != 1)
        return;
    if (event->m_id == EvTouchScreenPress::ID)
    {
        const auto* press = static_cast<const EvTouchScreenPress*>(event);
        if (press->m_bPressed)
            m_touches[press->m_touchId] = press->m_x;
        else
            m_touches.erase(press->m_touchId);
    }
    else if (event->m_id == EvTouchScreenMove::ID)
    {
        const auto* move = static_cast<const EvTouchScreenMove*>(event);
        auto it = m_touches.find(move->m_touchId);
        if (it != m_touches.end())
        {
            // Each move adds the distance since the last one, so a drag builds up speed: 10 to the
            // right adds -3. Storing the new place keeps the same distance from counting twice,
            // and a touch with no recorded press is ignored.
            m_spinSpeed += static_cast<float>(move->m_x - it->second) * -0.3f;
            it->second = move->m_x;
        }
    }
}
