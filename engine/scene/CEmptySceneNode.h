#pragma once

#include "engine/scene/ISceneNode.h"

namespace vitrel
{
namespace scene
{

/// A node that draws nothing and only groups its children under one transformation. Its local box
/// is fixed; it never registers a draw. Culling is off.
class CEmptySceneNode : public ISceneNode
{
public:
    /// At the origin, identity rotation, scale 1; box (−1, −1, −1)–(1, 1, 1).
    explicit CEmptySceneNode(int id = -1);

    void render(void* data) override {}
    const core::aabbox3d<float>& getBoundingBox() const override { return m_box; }
    E_SCENE_NODE_TYPE getType() const override { return ESNT_EMPTY; }
    /// A new empty node (count 1, no parent) with this node's id, base members and box.
    ISceneNode* clone() override;

protected:
    core::aabbox3d<float> m_box;
};

} // namespace scene
} // namespace vitrel
