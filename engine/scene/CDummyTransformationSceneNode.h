#pragma once

#include "engine/scene/IDummyTransformationSceneNode.h"

namespace vitrel
{
namespace scene
{

/// A node that draws nothing and carries a relative transformation given as a matrix. Only the
/// position, rotation and scale taken from the matrix are serialised, as for any node.
class CDummyTransformationSceneNode : public IDummyTransformationSceneNode
{
public:
    /// At the origin, identity rotation, scale 1; identity matrix; box (−1, −1, −1)–(1, 1, 1);
    /// culling off.
    explicit CDummyTransformationSceneNode(int id = -1);

    core::CMatrix4<float>& getRelativeTransformationMatrix() override { return m_matrix; }
    /// Copies `m` (with its identity flag), then calls the virtual `setPosition` with its
    /// translation, `setRotation` with the rotation of its rows each divided by its length, and
    /// `setScale` with the row lengths, in that order.
    void setRelativeTransformationMatrix(const core::CMatrix4<float>& m) override;

    void render(void* data) override {}
    const core::aabbox3d<float>& getBoundingBox() const override { return m_box; }
    E_SCENE_NODE_TYPE getType() const override { return ESNT_DUMMY_TRANSFORMATION; }
    /// A new node (count 1, no parent) with this node's id, base members, matrix and box.
    ISceneNode* clone() override;

private:
    core::CMatrix4<float> m_matrix;
    core::aabbox3d<float> m_box;
};

} // namespace scene
} // namespace vitrel
