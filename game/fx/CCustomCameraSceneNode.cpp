#include "game/fx/CCustomCameraSceneNode.h"

#include "engine/core/matrix4.h"
#include "engine/core/quaternion.h"

using vitrel::core::CMatrix4;
using vitrel::core::quaternion;
using vitrel::core::vector3d;

namespace
{

/// The rotation whose local −Z axis is `forward` (unit length) and whose local +Y axis lies as
/// near to `upHint` as a right angle to `forward` allows. False when the two are parallel and no
/// other hint helps (never for a unit `forward`).
bool lookRotation(const vector3d<float>& forward, const vector3d<float>& upHint, quaternion& out)
{
    const vector3d<float> zAxis = -forward;
    vector3d<float> xAxis = upHint.crossProduct(zAxis);
    if (xAxis.getLengthSQ() < 1e-12f)
    {
        // Looking along the up hint: any perpendicular up serves; take world Y, or X.
        const vector3d<float> other =
            std::abs(zAxis.Y) < 0.9f ? vector3d<float>(0, 1, 0) : vector3d<float>(1, 0, 0);
        xAxis = other.crossProduct(zAxis);
        if (xAxis.getLengthSQ() < 1e-12f)
            return false;
    }
    xAxis.normalize();
    const vector3d<float> yAxis = zAxis.crossProduct(xAxis);
    // The rows of the rotation part are the node's local axes in its parent's frame, as the
    // node builds its matrix from its rotation.
    CMatrix4<float> m;
    float* M = m.pointer();
    const vector3d<float> axes[3] = {xAxis, yAxis, zAxis};
    for (int row = 0; row < 3; ++row)
    {
        M[4 * row + 0] = axes[row].X;
        M[4 * row + 1] = axes[row].Y;
        M[4 * row + 2] = axes[row].Z;
    }
    out = quaternion(m);
    return true;
}

} // namespace

CCustomCameraSceneNode::CCustomCameraSceneNode(const vitrel::collada::CColladaDatabase& database,
                                               vitrel::collada::SCamera& camera)
    : vitrel::collada::CCameraSceneNode(database, camera)
{
    m_fixedUpVector = true;
}

CCustomCameraSceneNode::~CCustomCameraSceneNode() = default;

bool CCustomCameraSceneNode::onRegisterSceneNode()
{
    // The Collada target node (the const form; the engine camera has a target node of its own).
    const vitrel::collada::CCameraSceneNode& self = *this;
    if (const vitrel::scene::ISceneNode* targetNode = self.getTargetNode())
    {
        const vector3d<float> target = targetNode->getAbsolutePosition();
        setTarget(target);
        updateAbsolutePosition(false);
        vector3d<float> forward = target - getAbsolutePosition();
        vector3d<float> up = getUpVector();
        // The rotation is relative to the parent: express both directions in the parent's frame.
        if (const vitrel::scene::ISceneNode* parent = getParent())
        {
            CMatrix4<float> inverse;
            if (parent->getAbsoluteTransformation().getInverse(inverse))
            {
                inverse.rotateVect(forward);
                inverse.rotateVect(up);
            }
        }
        quaternion rotation;
        if (forward.getLengthSQ() > 0.0f && lookRotation(forward.normalize(), up, rotation))
            setRotation(rotation);
        // A target at the node's own position gives no direction: the rotation stays.
    }
    else
    {
        vector3d<float> target(0.0f, 0.0f, -100.0f);
        getAbsoluteTransformation().transformVect(target);
        setTarget(target);
    }
    if (!m_fixedUpVector)
    {
        vector3d<float> up(0.0f, 1.0f, 0.0f);
        getAbsoluteTransformation().rotateVect(up);
        setUpVector(up);
    }
    // The engine camera's registration; the Collada camera's own, which aims once more, is skipped.
    return vitrel::scene::CCameraSceneNode::onRegisterSceneNode();
}
