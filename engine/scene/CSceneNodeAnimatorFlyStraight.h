#pragma once

#include "engine/core/vector3d.h"
#include "engine/scene/ISceneNodeAnimator.h"

namespace vitrel
{
namespace scene
{

/// Moves its node from start to end in a given time, then keeps it at the end or, looping, starts
/// again at the start. Attributes "Start", "End", "TimeForWay", "Loop".
class CSceneNodeAnimatorFlyStraight : public ISceneNodeAnimator
{
public:
    CSceneNodeAnimatorFlyStraight(const core::vector3d<float>& start, const core::vector3d<float>& end,
                                  unsigned int timeForWay, bool loop, unsigned int startTime);

    /// A time for the way of 0 puts the node at the end at once, looping or not.
    void animateNode(ISceneNode* node, unsigned int timeMs) override;
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Reads the four keys and recomputes the derived values; the start time stays.
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;
    ISceneNodeAnimator* createClone() override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_FLY_STRAIGHT; }

private:
    void recalculateImidiateValues();

    core::vector3d<float> m_start;
    core::vector3d<float> m_end;
    core::vector3d<float> m_vector;
    float m_wayLength = 0.0f;
    float m_timeFactor = 0.0f;
    unsigned int m_startTime;
    unsigned int m_timeForWay;
    bool m_loop;
};

} // namespace scene
} // namespace vitrel
