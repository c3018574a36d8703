#pragma once

#include "engine/core/SAllocator.h"
#include "engine/core/vector3d.h"
#include "engine/scene/ISceneNodeAnimator.h"

#include <vector>

namespace vitrel
{
namespace scene
{

/// Moves its node along a closed cubic Hermite spline through its points, `speed` segments per
/// second from the first point at the start time; tightness 0.5 gives a Catmull-Rom curve.
/// Attributes "Speed", "Tightness" and one "Point" key per point.
class CSceneNodeAnimatorFollowSpline : public ISceneNodeAnimator
{
public:
    using PointArray = std::vector<core::vector3d<float>, core::SAllocator<core::vector3d<float>, 0>>;

    CSceneNodeAnimatorFollowSpline(unsigned int startTime, const PointArray& points, float speed = 1.0f,
                                   float tightness = 0.5f);

    void animateNode(ISceneNode* node, unsigned int timeMs) override;
    /// With the editor's options bit one (0, 0, 0) point follows the list. At most 255 points
    /// have keys; further points are not written (logged).
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Replaces the points by "Point" keys 1, 2, … up to the first missing one; with the editor's
    /// options bit trailing (0, 0, 0) points the editor added are dropped. The start time stays.
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;
    ISceneNodeAnimator* createClone() override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_FOLLOW_SPLINE; }

    const PointArray& getPoints() const { return m_points; }
    float getSpeed() const { return m_speed; }
    float getTightness() const { return m_tightness; }

private:
    PointArray m_points;
    float m_speed;
    float m_tightness;
    unsigned int m_startTime;
};

} // namespace scene
} // namespace vitrel
