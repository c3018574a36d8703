#pragma once

#include "engine/core/SmoothValue.h"
#include "engine/core/quaternion.h"
#include "engine/core/vector3d.h"
#include "game/objects/CGameObject.h"

#include <map>
#include <vector>

namespace vitrel
{
namespace collada
{
class CCameraSceneNode;
}
namespace scene
{
class ISceneNode;
}
} // namespace vitrel

/// The level's camera object (object template 13535): a game object whose visual scene holds one
/// Collada camera node. It follows the local player from behind and over the shoulder (state 0)
/// and switches to short scripted modes: a timed turn towards a point (1), a kill camera orbiting
/// the killer (2), a slow-motion death camera orbiting a character (3), and cameras framing a
/// melee fight (4) or a dog fight (5). On top it keeps an interpolated field of view, a roll that
/// follows the turning speed, a head bob, short shakes, and places the sound listener on itself
/// every frame; in the main-menu background level a horizontal swipe spins a displayed object.
/// Z is up; Euler rotations in degrees as (pitch, roll, yaw); times in ms. Game thread only.
class CGameCamera : public CGameObject
{
public:
    static constexpr short TEMPLATE_ID = 13535;

    /// One running shake: amplitudes in degrees, time left in ms.
    struct ShakeEffect
    {
        float yawAmplitude = 0.0f;
        float pitchAmplitude = 0.0f;
        int timeLeft = 0;
    };

    /// The field of view in degrees that `ResetCamera` applies (scripts change it).
    static float FOV;
    /// The field of view in degrees that scripts restore.
    static constexpr float DEFAULT_FOV = 75.0f;
    /// Far and near planes (scripts set them).
    static float ZFAR;
    static float ZNEAR;
    /// The node UIDs the special cameras look at.
    static const char* const kDeathCamNode;
    static const char* const kMeleeCamNode;
    /// The object that swipes spin in the menu background level (not owned).
    static CGameObject* s_animObject;

    CGameCamera();
    /// A new game camera: the level's object manager makes it for the camera template.
    static CGameObject* Create();
    ~CGameCamera() override;

    // Creation and set-up.
    /// Hangs the object's node under the scene manager's root, initialises the object, takes the
    /// first Collada camera of its visual scene, lets the scene manager switch to the game camera
    /// and resets the camera. The level initialises its camera as any object, through the base
    /// class, so this is the override; `Init()` is the same with no zone.
    void Init(IZone* zone) override;
    void Init() { Init(nullptr); }
    /// Bob, shakes, up-vector flag, rotation and field of view back to their start values.
    void ResetCamera();
    /// Uses `node` as the camera node, resets the camera and makes the node the active camera.
    void SetVitrelCamera(vitrel::collada::CCameraSceneNode* node);
    /// Follows `target`; looks up its upper-arm, neck and head nodes. The other arguments are
    /// not used.
    void setTarget(CGameObject* target, float, float, const vitrel::core::vector3d<float>&);

    // Activation and queries.
    /// Makes the camera node the active camera and sets snap.
    void ActivateFromCurrentCamera();
    bool IsActiveCamera() const;
    int GetCameraState() const { return m_state; }
    /// Runs the leaving and entering steps (also when `state` is the current one), then sets it.
    void SetState(int state);
    /// State 0 unless it already is.
    void SwitchToPlayerCamera();
    /// The next player-camera update starts its smoothing afresh.
    void ResetInterpolation() { m_snap = true; }
    /// True in state 0 with a target whose player component is enabled.
    bool CollisionCheckEnabled();

    // Camera planes and field of view.
    /// Gives `other` the camera node's far and near values; nothing when either is null.
    void InitCamera(vitrel::collada::CCameraSceneNode* other);
    void SetDrawDistance();
    /// Interpolates the field of view towards `fov` at `speed` per second (degrees of the game's
    /// field of view; the node's vertical value is 320/480 of it, in radians).
    void SetFovInterpolation(float fov, float speed);
    /// The field of view the interpolation moves to and its speed per second, as the node takes
    /// them (vertical, radians).
    float GetTargetFov() const { return m_targetFov; }
    float GetFovSpeed() const { return m_fovSpeed; }
    void UpdateFOV(int dt);

    // Special cameras.
    void StartKillCamera(CGameObject* killer, bool hideKillerInfo);
    void StartDeathCamera(CGameObject* subject);
    void StartMeleeCombatCamera(CGameObject* first, CGameObject* second);
    void StartDogFightCamera(CGameObject* first, CGameObject* second);
    /// Turns the camera towards `point` over `timeMs`.
    void LookTo(const vitrel::core::vector3d<float>& point, int timeMs);

    // Effects.
    void StartShakeEffect(int timeMs, float yawAmplitude, float pitchAmplitude);
    void SetCameraBobParams(bool enabled, float period, float amplitude);

    // Camera animations on the object's own animation component; nothing without one.
    void PlayCameraAnimation(int id, bool loop);
    void PlayCameraAnimation(const char* name, bool loop);
    void PlayCameraAnimationForTime(const char* name, bool loop, int timeMs);
    /// The current clip's length over `timeMs`; 1 without an animation component.
    float GetSpeedToMachTime(int id, int timeMs);
    bool IsCurrentAnimFinished();

    // Per frame and events.
    /// The current state's step, then the listener and the field of view.
    void Update(int dt) override;
    /// Places the sound listener on the object's node (`fromOwnNode`) or the active camera.
    void UpdateListenerPosition(bool fromOwnNode);
    /// The swipe handler (touch press 4 and move 5), only while the menu stack's depth is 1.
    void onEvent(const IEvent* event, const EventManager* manager) override;

    // Operations that do nothing.
    void SetDirectionToReach(const vitrel::core::vector3d<float>&, const vitrel::core::vector3d<float>&,
                             float, bool)
    {
    }
    virtual void SwitchAnim() {}
    virtual void SetRotation(const vitrel::core::quaternion&) {}
    using CGameObject::SetRotation;
    void setCameraTarget(CGameObject*, int) {}
    void updateCameraTarget() {}
    bool IsRotatating() const { return false; }

    // Read by the player component, the melee component and the HUD, and by tests.
    vitrel::collada::CCameraSceneNode* GetCameraNode() const { return m_cameraNode; }
    CGameObject* GetTarget() const { return m_target; }
    bool GetSnap() const { return m_snap; }
    float GetZoomRatio() const { return m_zoomRatio; }
    float GetSpinSpeed() const { return m_spinSpeed; }
    const vitrel::core::vector3d<float>& GetCameraPosition() const { return m_cameraPosition; }
    const vitrel::core::vector3d<float>& GetPivot() const { return m_pivot; }
    const std::vector<ShakeEffect>& GetShakeEffects() const { return m_shakeEffects; }
    float GetSmoothedYawRate() const { return m_yawRateSmoother.getValue(); }
    const vitrel::core::vector3d<float>& GetSmoothedVelocity() const { return m_velocitySmoother.getValue(); }
    float GetSmoothedDistance() const { return m_distanceSmoother.getValue(); }
    /// The distance behind the pivot asked for by the last player-camera update, before the
    /// collision sweep (at most −10).
    float GetRequestedDistance() const { return m_requestedDistance; }

    /// Written directly by the player component, the melee component and the HUD's sniper zoom
    /// (radians and radians per second of the node's vertical field of view).
    float m_fovSpeed = 0.0f;
    float m_targetFov = 0.0f;

private:
    void UpdatePlayerCamera(int dt);
    void UpdateLookTo(int dt);
    void UpdateKillCamera(int dt);
    void UpdateDeathCamera();
    void UpdateFightCamera(int dt, float sideAngle);
    /// Records the start pose from the node's absolute transformation.
    void RecordStartPose();
    /// The common start of the kill and death cameras; false when it is to be ignored.
    bool StartOrbit(CGameObject* subject);
    bool StartFight(CGameObject* first, CGameObject* second);

    vitrel::collada::CCameraSceneNode* m_cameraNode = nullptr;
    CGameObject* m_target = nullptr;
    vitrel::core::vector3d<float> m_startPosition;
    vitrel::core::quaternion m_startRotation;
    vitrel::core::quaternion m_lookToRotation;
    int m_lookToTimeLeft = 0;
    int m_lookToDuration = 0;
    float m_zoomRatio = 1.0f;
    std::vector<ShakeEffect> m_shakeEffects;
    vitrel::core::vector3d<float> m_cameraPosition;
    vitrel::core::SmoothValue<vitrel::core::vector3d<float>> m_velocitySmoother;
    vitrel::core::SmoothValue<float> m_yawRateSmoother;
    vitrel::core::SmoothValue<vitrel::core::vector3d<float>> m_offsetSmoother;
    vitrel::core::SmoothValue<float> m_distanceSmoother;
    vitrel::core::vector3d<float> m_pivot;
    vitrel::scene::ISceneNode* m_upperArmNode = nullptr;
    vitrel::scene::ISceneNode* m_neckNode = nullptr;
    vitrel::scene::ISceneNode* m_headNode = nullptr;
    float m_bobPeriod = 1.0f / 3.0f;
    float m_bobAmplitude = 0.35f;
    int m_state = 0;
    bool m_bobEnabled = true;
    bool m_snap = false;
    CGameObject* m_subject = nullptr;
    vitrel::scene::ISceneNode* m_subjectNode = nullptr;
    vitrel::core::vector3d<float> m_subjectFront;
    float m_subjectYaw = 0.0f;
    float m_elapsed = 0.0f;
    float m_orbitHeight = 0.0f;
    float m_orbitAngle = 0.0f;
    float m_orbitRoll = 0.0f;
    bool m_bulletTimeWasActive = false;
    CGameObject* m_secondFighter = nullptr;
    vitrel::scene::ISceneNode* m_secondNode = nullptr;
    std::map<long, int> m_touches;
    float m_spinSpeed = 0.0f;
    bool m_hideKillerInfo = false;
    float m_requestedDistance = 0.0f;
};
