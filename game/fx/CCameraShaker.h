#pragma once

#include "engine/core/vector3d.h"

namespace vitrel
{
namespace scene
{
class ISceneNode;
}
} // namespace vitrel

/// Shakes the view and plays the weapon-recoil kick on the relative transformation of whatever
/// camera node is the game scene manager's active camera. A shake is a random walk of the node's
/// three Euler angles and three translation components about the pose it had when the shake
/// started; the recoil kicks the pitch up by 2.1 degrees and lets it sink at 4 degrees per second
/// for 500 ms. When either ends, the node goes back to the pose stored at the last shake's start.
/// Without an active camera the pose is left alone. Angles in degrees, times in ms. Game thread
/// only; one process-wide instance.
class CCameraShaker
{
public:
    /// The instance, made zeroed on the first call and never deleted.
    static CCameraShaker* GetInstance();

    /// Starts a shake of `timeMs` (restoring the previous base pose first when one runs), or,
    /// below 1 ms, stops any shake and restores the base pose.
    void StartShaking(int timeMs, vitrel::core::vector3d<float> rotationSpeed,
                      vitrel::core::vector3d<float> rotationAmplitude,
                      vitrel::core::vector3d<float> translationSpeed,
                      vitrel::core::vector3d<float> translationAmplitude);
    /// Resets, then kicks the pitch up by 2.1 degrees for a 500 ms recoil.
    void StartRecoil();
    /// True while the recoil's time left is above 0.
    bool RecoilIsActive() const { return m_recoilTimeLeft > 0; }
    /// Advances the recoil, or else the shake, by `dt` ms.
    void UpdateCamera(int dt);
    /// Stops shake and recoil and puts the active camera back to the base pose.
    void Reset();

    void UpdateShake(int dt);
    void UpdateRecoil(int dt);
    /// Write the base rotation, or the base translation, into the active camera node.
    void ResetCameraRotation();
    void ResetCameraTranslation();

    bool IsShaking() const { return m_shaking; }
    bool IsRecoilActive() const { return m_recoilActive; }
    int GetShakeTimeLeft() const { return m_shakeTimeLeft; }
    int GetRecoilTimeLeft() const { return m_recoilTimeLeft; }
    const float* GetBaseRotation() const { return m_baseRotation; }
    const vitrel::core::vector3d<float>& GetBaseTranslation() const { return m_baseTranslation; }
    /// The four vectors of the last shake started.
    const vitrel::core::vector3d<float>& GetRotationSpeed() const { return m_rotationSpeed; }
    const vitrel::core::vector3d<float>& GetRotationAmplitude() const { return m_rotationAmplitude; }
    const vitrel::core::vector3d<float>& GetTranslationSpeed() const { return m_translationSpeed; }
    const vitrel::core::vector3d<float>& GetTranslationAmplitude() const { return m_translationAmplitude; }

private:
    CCameraShaker() = default;

    static CCameraShaker* m_instance;

    bool m_shaking = false;
    int m_shakeTimeLeft = 0;
    bool m_recoilActive = false;
    int m_recoilTimeLeft = 0;
    vitrel::core::vector3d<float> m_rotationAmplitude;
    vitrel::core::vector3d<float> m_rotationSpeed;
    float m_rotationTargets[3] = {};
    float m_baseRotation[3] = {};
    bool m_rotationFalling[3] = {};
    vitrel::core::vector3d<float> m_translationAmplitude;
    vitrel::core::vector3d<float> m_translationSpeed;
    float m_translationTargets[3] = {};
    vitrel::core::vector3d<float> m_baseTranslation;
    bool m_translationFalling[3] = {};
};
