#pragma once

#include "engine/scene/ISceneNodeAnimator.h"

namespace vitrel
{
namespace scene
{

class CSceneManager;

/// Queues its node for deletion on every frame after the delete time, unless the scene is being
/// edited (the manager's parameter "DUD_Editor"). Keeps no settings in attributes.
class CSceneNodeAnimatorDelete : public ISceneNodeAnimator
{
public:
    /// `manager` is not held.
    CSceneNodeAnimatorDelete(CSceneManager* manager, unsigned int deleteTime);

    void animateNode(ISceneNode* node, unsigned int timeMs) override;
    ISceneNodeAnimator* createClone() override;
    E_SCENE_NODE_ANIMATOR_TYPE getType() const override { return ESNAT_DELETION; }

private:
    unsigned int m_deleteTime;
    CSceneManager* m_sceneManager;
};

} // namespace scene
} // namespace vitrel
