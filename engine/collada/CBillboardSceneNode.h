#pragma once

#include "engine/collada/CSceneNode.h"

namespace vitrel
{
namespace collada
{

struct SBillboard;

/// A node of an instanced scene that turns its subtree every time absolute transformations are
/// updated, so that the axis its billboard record names faces the active camera (freely, or only
/// about its up axis). It draws nothing itself; its box is widened so that it covers every
/// orientation. Type code and cloning are those of the collada scene node.
class CBillboardSceneNode : public CSceneNode
{
public:
    /// A collada scene node of `node`, whose billboard record it reads.
    CBillboardSceneNode(const CColladaDatabase& database, SNode* node);
    ~CBillboardSceneNode() override;

    /// Absolute transformation = T(parent position) · R (the turn) · P (the parent's rotation and
    /// scale) · relative transformation, computed every call; then the children when `recursive`.
    /// Without a scene manager, the base update. Without an active camera or parent the missing
    /// one counts as the identity at the origin.
    void updateAbsolutePosition(bool recursive = false) override;
    /// The children's box, widened to a cube (or, in axial mode about a unit axis, a square
    /// across it) of the larger corner distance.
    void computeBoundingBox() override;
    /// The local box transformed by the parent's absolute transformation only.
    const core::aabbox3d<float>& getTransformedBoundingBox() const override;

    /// The billboard record; null when the node record has none or it lies outside the file.
    const SBillboard* getBillboard() const;
};

} // namespace collada
} // namespace vitrel
