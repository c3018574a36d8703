#pragma once

#include "engine/core/quaternion.h"
#include "engine/scene/ISceneNodeAnimator.h"

namespace vitrel
{
namespace scene
{

/// Turns its node over time. The stored rotation is an angle about an axis; each frame in which
/// the clock moved, the node turns about that axis by the angle times the elapsed milliseconds
/// times 0.1, after its current rotation. Attribute "Rotation".
class CSceneNodeAnimatorRotation : public ISceneNodeAnimator
{
public:
    CSceneNodeAnimatorRotation(unsigned int startTime, const core::quaternion& rotation);

    void animateNode(ISceneNode* node, unsigned int timeMs) override;
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Replaces the stored rotation only; the last time stays.
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;
    ISceneNodeAnimator* createClone() override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_ROTATION; }

    const core::quaternion& getRotation() const { return m_rotation; }

private:
    core::quaternion m_rotation;
    unsigned int m_lastTime;
};

} // namespace scene
} // namespace vitrel
