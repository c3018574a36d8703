/*
 * Moves the active camera by reading its relative transformation, changing angles or position and
 * writing it back, so the node itself holds the current displacement. UpdateCamera is the
 * per-frame entry: it runs the recoil if one is active, otherwise the shake. StartShaking records
 * the base pose, UpdateShake measures offsets from it, and Reset writes it back. The camera is
 * looked up anew in each step, so it may change between calls.
 */
#include "game/fx/CCameraShaker.h"

#include "engine/core/matrix4.h"
#include "engine/scene/ICameraSceneNode.h"
#include "game/fx/CVeshSceneManager.h"
#include "game/objects/GameRandom.h"

using vitrel::core::CMatrix4;
using vitrel::core::vector3d;

CCameraShaker* CCameraShaker::m_instance = nullptr;

namespace
{

/// The node whose pose the shaker works on: the game scene manager's active camera, or null.
vitrel::scene::ISceneNode* activeCamera()
{
    return g_sceneManager ? g_sceneManager->getActiveCamera() : nullptr;
}

/// Brings an angle into −180 … <180 by one turn either way.
float wrap(float angle)
{
    // One turn is enough from −540 up to just under 540: 270 becomes −90, 180 becomes −180 and
    // −190 becomes 170.
    if (angle >= 180.0f)
        return angle - 360.0f;
    if (angle < -180.0f)
        return angle + 360.0f;
    return angle;
}

/// Replaces the rotation part of the node's relative transformation by `degrees` (and its
/// translation by `translation` when given); every other element stays.
void writePose(vitrel::scene::ISceneNode* node, const vector3d<float>& degrees,
               const vector3d<float>* translation = nullptr)
{
    CMatrix4<float> m = node->getRelativeTransformation();
    m.setRotationDegrees(degrees);
    if (translation)
        m.setTranslation(*translation);
    node->setRelativeTransformation(m);
}

} // namespace

CCameraShaker* CCameraShaker::GetInstance()
{
    if (!m_instance)
        m_instance = new CCameraShaker();
    return m_instance;
}

void CCameraShaker::StartShaking(int timeMs, vector3d<float> rotationSpeed, vector3d<float> rotationAmplitude,
                                 vector3d<float> translationSpeed, vector3d<float> translationAmplitude)
{
    if (timeMs < 1)
    {
        Reset();
        m_shaking = false;
    }
    else
    {
        // A running shake has moved the node off its base, so the pose is put back before it is
        // read below; otherwise each restart would store a displaced pose as the new base. The
        // vectors come in by value, so Reset zeroing the members can't change them.
        if (m_shaking)
            Reset();
        m_shaking = true;
        if (vitrel::scene::ISceneNode* node = activeCamera())
        {
            const CMatrix4<float>& m = node->getRelativeTransformation();
            const vector3d<float> angles = m.getRotationDegrees();
            m_baseRotation[0] = wrap(angles.X);
            m_baseRotation[1] = wrap(angles.Y);
            m_baseRotation[2] = wrap(angles.Z);
            m_baseTranslation = m.getTranslation();
        }
        m_rotationSpeed = rotationSpeed;
        m_rotationAmplitude = rotationAmplitude;
        m_translationSpeed = translationSpeed;
        m_translationAmplitude = translationAmplitude;
        // With positive amplitudes the first targets lie above the base, which fits the falling
        // flags cleared below: each channel starts by rising.
        m_rotationTargets[0] = getRand(0.001f, rotationAmplitude.X);
        m_rotationTargets[1] = getRand(0.001f, rotationAmplitude.Y);
        m_rotationTargets[2] = getRand(0.001f, rotationAmplitude.Z);
        m_translationTargets[0] = getRand(0.001f, translationAmplitude.X);
        m_translationTargets[1] = getRand(0.001f, translationAmplitude.Y);
        m_translationTargets[2] = getRand(0.001f, translationAmplitude.Z);
        for (int i = 0; i < 3; ++i)
            m_rotationFalling[i] = m_translationFalling[i] = false;
    }
    m_shakeTimeLeft = timeMs;
}

void CCameraShaker::UpdateShake(int dt)
{
    vitrel::scene::ISceneNode* node = activeCamera();
    if (!node)
        return;
    const CMatrix4<float>& m = node->getRelativeTransformation();
    const vector3d<float> read = m.getRotationDegrees();
    const float angles[3] = {wrap(read.X), wrap(read.Y), wrap(read.Z)};
    const vector3d<float> t = m.getTranslation();
    const float position[3] = {t.X, t.Y, t.Z};
    const float rotationSpeed[3] = {m_rotationSpeed.X, m_rotationSpeed.Y, m_rotationSpeed.Z};
    const float rotationAmplitude[3] = {m_rotationAmplitude.X, m_rotationAmplitude.Y, m_rotationAmplitude.Z};
    const float translationSpeed[3] = {m_translationSpeed.X, m_translationSpeed.Y, m_translationSpeed.Z};
    const float translationAmplitude[3] = {m_translationAmplitude.X, m_translationAmplitude.Y,
                                           m_translationAmplitude.Z};
    const float baseTranslation[3] = {m_baseTranslation.X, m_baseTranslation.Y, m_baseTranslation.Z};

    // One channel's step: towards its target at constant speed, or, once past it, a new target
    // and no move this frame.
    auto step = [dt](float offset, float& target, bool& falling, float amplitude, float speed)
    {
        // Speeds are units per millisecond: 16 ms at 0.01 moves a channel by 0.16.
        const float s = static_cast<float>(dt) * speed;
        // A falling channel has passed its target when the offset drops below it, a rising one
        // when the offset climbs above. Rising with offset 0.6 and target 0.5 draws a new target,
        // say −0.3, turns to falling and waits one frame; the next frame subtracts s. An exact hit
        // isn't past, so the channel takes one more step.
        if (falling ? target > offset : target < offset)
        {
            target = getRand(-amplitude, amplitude);
            falling = target < offset;
            return 0.0f;
        }
        return falling ? -s : s;
    };

    float newAngles[3];
    float newPosition[3];
    for (int i = 0; i < 3; ++i)
    {
        // Both angles are already within −180 … <180, so one turn brings their difference back
        // too. A base of 179 and a reading of −179 give −358, which wraps to 2, the short way
        // round.
        const float offset = wrap(angles[i] - m_baseRotation[i]);
        newAngles[i] = angles[i] + step(offset, m_rotationTargets[i], m_rotationFalling[i],
                                        rotationAmplitude[i], rotationSpeed[i]);
    }
    for (int i = 0; i < 3; ++i)
    {
        const float offset = position[i] - baseTranslation[i];
        newPosition[i] = position[i] + step(offset, m_translationTargets[i], m_translationFalling[i],
                                            translationAmplitude[i], translationSpeed[i]);
    }
    const vector3d<float> translation(newPosition[0], newPosition[1], newPosition[2]);
    writePose(node, vector3d<float>(newAngles[0], newAngles[1], newAngles[2]), &translation);
}

void CCameraShaker::StartRecoil()
{
    // Ends any shake and puts back the base pose, so a second call during a recoil doesn't add its
    // kick to the first.
    Reset();
    m_recoilActive = true;
    m_recoilTimeLeft = 500;
    if (vitrel::scene::ISceneNode* node = activeCamera())
    {
        vector3d<float> angles = node->getRelativeTransformation().getRotationDegrees();
        if (angles.X >= 180.0f)
            angles.X -= 360.0f;
        angles.X += 2.1f;
        writePose(node, angles);
    }
}

void CCameraShaker::UpdateRecoil(int dt)
{
    vitrel::scene::ISceneNode* node = activeCamera();
    if (!node)
        return;
    vector3d<float> angles = node->getRelativeTransformation().getRotationDegrees();
    if (angles.X >= 180.0f)
        angles.X -= 360.0f;
    // A 16 ms frame takes off 0.064 degrees. Over 500 ms that is 2.0 of the 2.1 degrees, and the
    // Reset in UpdateCamera removes the rest.
    angles.X += static_cast<float>(dt) * -0.004f;
    writePose(node, angles);
}

void CCameraShaker::UpdateCamera(int dt)
{
    if (m_recoilActive)
    {
        UpdateRecoil(dt);
        m_recoilTimeLeft -= dt;
        // Ends only below 0: with 100 ms frames the time left is 0 after the fifth update, and the
        // sixth ends the recoil.
        if (m_recoilTimeLeft < 0)
            Reset();
    }
    else if (m_shaking)
    {
        UpdateShake(dt);
        m_shakeTimeLeft -= dt;
        if (m_shakeTimeLeft < 0)
            StartShaking(0, vector3d<float>(), vector3d<float>(), vector3d<float>(), vector3d<float>());
    }
}

// Clears the whole state except the base pose, which the two writes at the end need. Those writes
// do nothing without an active camera.
void CCameraShaker::Reset()
{
    m_shaking = false;
    m_shakeTimeLeft = 0;
    m_rotationAmplitude = m_rotationSpeed = m_translationAmplitude = m_translationSpeed = vector3d<float>();
    for (int i = 0; i < 3; ++i)
    {
        m_rotationTargets[i] = m_translationTargets[i] = 0.0f;
        m_rotationFalling[i] = m_translationFalling[i] = false;
    }
    m_recoilActive = false;
    m_recoilTimeLeft = 0;
    ResetCameraRotation();
    ResetCameraTranslation();
}

void CCameraShaker::ResetCameraRotation()
{
    if (vitrel::scene::ISceneNode* node = activeCamera())
        writePose(node, vector3d<float>(m_baseRotation[0], m_baseRotation[1], m_baseRotation[2]));
}

void CCameraShaker::ResetCameraTranslation()
{
    if (vitrel::scene::ISceneNode* node = activeCamera())
    {
        CMatrix4<float> m = node->getRelativeTransformation();
        m.setTranslation(m_baseTranslation);
        node->setRelativeTransformation(m);
    }
}
