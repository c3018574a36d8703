#pragma once

#include "engine/core/vector3d.h"
#include "engine/scene/ISceneNodeAnimator.h"

namespace vitrel
{
namespace scene
{

/// Moves its node along a circle: center + (cos t · U + sin t · V) · radius, with t the time since
/// the start times the speed (radians per millisecond) and U, V axes of the plane normal to the
/// direction. Attributes "Center", "Radius", "Speed", "Direction".
class CSceneNodeAnimatorFlyCircle : public ISceneNodeAnimator
{
public:
    CSceneNodeAnimatorFlyCircle(unsigned int startTime, const core::vector3d<float>& center, float radius,
                                float speed, const core::vector3d<float>& direction);

    void animateNode(ISceneNode* node, unsigned int timeMs) override;
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Reads the four keys and restarts the circle at time 0; a direction within 1e-6 of zero
    /// becomes (0, 1, 0).
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;
    ISceneNodeAnimator* createClone() override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_FLY_CIRCLE; }

    const core::vector3d<float>& getDirection() const { return m_direction; }
    const core::vector3d<float>& getU() const { return m_vecU; }
    const core::vector3d<float>& getV() const { return m_vecV; }
    unsigned int getStartTime() const { return m_startTime; }

private:
    /// Normalises the direction and derives U and V from it.
    void init();

    core::vector3d<float> m_center;
    core::vector3d<float> m_direction;
    core::vector3d<float> m_vecU;
    core::vector3d<float> m_vecV;
    float m_radius;
    float m_speed;
    unsigned int m_startTime;
};

} // namespace scene
} // namespace vitrel
