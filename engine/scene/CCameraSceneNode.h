#pragma once

#include "engine/scene/ICameraSceneNode.h"

namespace vitrel
{
namespace scene
{

/// The engine's camera: viewing parameters turned into a projection when they change, and into
/// the view, view-projection and inverse view matrices and the frustum each time it registers.
/// While it is the active camera it registers in the camera pass and, drawn there, hands its
/// projection and view to the driver. Culling is off.
class CCameraSceneNode : public ICameraSceneNode
{
public:
    /// Identity rotation, scale 1; up (0, 1, 0), field of view 2π/5, aspect 4/3, near 1, far 3000,
    /// MAG 1; input receiver on. No parent, no scene manager.
    CCameraSceneNode(int id, const core::vector3d<float>& position, const core::vector3d<float>& lookat,
                     bool farToInfinity = false);

    void setProjectionMatrix(const core::CMatrix4<float>& m, bool isOrthogonal = false) override;
    const core::CMatrix4<float>& getProjectionMatrix() const override;
    const core::CMatrix4<float>& getViewMatrix() const override;
    /// False while input is off; otherwise offered to the event-receiving animators in order
    /// until one takes it.
    bool onEvent(const SEvent& event) override;
    void setTarget(const core::vector3d<float>& target) override { m_target = target; }
    const core::vector3d<float>& getTarget() const override { return m_target; }
    void setUpVector(const core::vector3d<float>& up) override { m_upVector = up; }
    const core::vector3d<float>& getUpVector() const override { return m_upVector; }
    float getNearValue() const override { return m_zNear; }
    float getFarValue() const override { return m_zFar; }
    float getAspectRatio() const override { return m_aspect; }
    float getFOV() const override { return m_fovy; }
    bool getFarToInifinity() const override { return m_farToInfinity; }
    /// Each setter stores the value and rebuilds the projection.
    void setNearValue(float value) override;
    void setFarValue(float value) override;
    void setAspectRatio(float aspect) override;
    void setFOV(float fovy) override;
    void setFarToInifinity(bool value) override;
    const SViewFrustum* getViewFrustum() const override { return &m_viewArea; }
    void setInputReceiverEnabled(bool enabled) override { m_inputReceiverEnabled = enabled; }
    bool isInputReceiverEnabled() const override { return m_inputReceiverEnabled; }
    void setMAG(float mag) override;
    void recalculateProjectionMatrix() override;

    /// Rebuilds the view matrices and the frustum; registers in the camera pass while active.
    bool onRegisterSceneNode() override;
    /// Sets the driver's projection, then view transform.
    void render(void* data) override;
    /// The frustum's bounding box.
    const core::aabbox3d<float>& getBoundingBox() const override { return m_viewArea.BoundingBox; }
    /// Stops being the manager's active camera first.
    void remove() override;
    /// Takes the aspect ratio from the new manager's driver, then rebuilds projection and frustum.
    void onChangedSceneManager() override;
    E_SCENE_NODE_TYPE getType() const override { return ESNT_CAMERA; }

    /// Base attributes, then "Target", "UpVector", "Fovy", "Aspect", "ZNear", "ZFar".
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Reads them back except "Aspect", which comes from the driver's render target.
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;

    /// View, view-projection and inverse view from the absolute position, then the frustum.
    void recalculateMatrices();
    /// The frustum from the view-projection matrix.
    void recalculateViewArea();

private:
    /// Width / height of the manager's driver's current render target; 4/3 without a manager or
    /// driver; the current aspect when the target has no height.
    float aspectFromDriver() const;

    core::vector3d<float> m_target;
    core::vector3d<float> m_upVector{0.0f, 1.0f, 0.0f};
    float m_mag = 1.0f;
    float m_fovy = 1.2566371f;
    float m_aspect = 1.3333334f;
    float m_zNear = 1.0f;
    float m_zFar = 3000.0f;
    bool m_farToInfinity;
    bool m_inputReceiverEnabled = true;
    SViewFrustum m_viewArea;
};

} // namespace scene
} // namespace vitrel
