#pragma once

#include "engine/core/IEventReceiver.h"
#include "engine/scene/ISceneNode.h"
#include "engine/scene/SViewFrustum.h"

namespace vitrel
{
namespace scene
{

/// A node through which a scene is viewed: viewing parameters, the projection and view matrices
/// and the view frustum the scene manager culls against. Input events reach its animators through
/// `onEvent`.
class ICameraSceneNode : public ISceneNode, public IEventReceiver
{
public:
    using ISceneNode::ISceneNode;

    /// Copies `m` into the projection and sets the orthogonal flag; nothing is recomputed.
    virtual void setProjectionMatrix(const core::CMatrix4<float>& m, bool isOrthogonal = false) = 0;
    virtual const core::CMatrix4<float>& getProjectionMatrix() const = 0;
    virtual const core::CMatrix4<float>& getViewMatrix() const = 0;
    bool onEvent(const SEvent& event) override = 0;
    virtual void setTarget(const core::vector3d<float>& target) = 0;
    virtual const core::vector3d<float>& getTarget() const = 0;
    /// The node the camera looks at; none for engine cameras.
    virtual const ISceneNode* getTargetNode() const { return nullptr; }
    virtual ISceneNode* getTargetNode() { return nullptr; }
    virtual void setUpVector(const core::vector3d<float>& up) = 0;
    virtual const core::vector3d<float>& getUpVector() const = 0;
    virtual float getNearValue() const = 0;
    virtual float getFarValue() const = 0;
    virtual float getAspectRatio() const = 0;
    /// Vertical field of view in radians.
    virtual float getFOV() const = 0;
    virtual bool getFarToInifinity() const = 0;
    virtual void setNearValue(float value) = 0;
    virtual void setFarValue(float value) = 0;
    virtual void setAspectRatio(float aspect) = 0;
    virtual void setFOV(float fovy) = 0;
    virtual void setFarToInifinity(bool value) = 0;
    virtual const SViewFrustum* getViewFrustum() const = 0;
    virtual void setInputReceiverEnabled(bool enabled) = 0;
    virtual bool isInputReceiverEnabled() const = 0;
    virtual bool isOrthogonal() const { return m_isOrthogonal; }
    /// Half the height of the orthogonal view volume.
    virtual void setMAG(float mag) = 0;
    virtual void recalculateProjectionMatrix() = 0;

protected:
    bool m_isOrthogonal = false;
};

} // namespace scene
} // namespace vitrel
