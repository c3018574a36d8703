/*
 * Configures an engine camera once from a collada record, then re-aims it at each registration.
 * The constructor converts the record's horizontal lens values to the vertical ones the engine
 * camera takes. Registration picks the aim from the target node or from the camera's own matrix,
 * and hands over to the engine camera last so that it works with the new target.
 */
#include "engine/collada/CCameraSceneNode.h"

#include "engine/collada/SCamera.h"
#include "engine/collada/SCollada.h"

#include <cmath>

namespace vitrel
{
namespace collada
{

const scene::E_SCENE_NODE_TYPE CCameraSceneNode::ESNT_COLLADA_CAMERA =
    static_cast<scene::E_SCENE_NODE_TYPE>(scene::makeSceneNodeTypeCode('d', 'a', 'e', 'c'));

CCameraSceneNode::CCameraSceneNode(const CColladaDatabase& database, SCamera& record)
    : scene::CCameraSceneNode(-1, core::vector3d<float>(0, 0, 0), core::vector3d<float>(0, 0, 100)),
      collada::IObject(database, record.Id.c_str()), m_record(&record)
{
    if (const SCollada* root = database.getRoot())
    {
        switch (root->UpAxis)
        {
        case 0:
            setUpVector(core::vector3d<float>(1, 0, 0));
            break;
        case 1:
            setUpVector(core::vector3d<float>(0, 1, 0));
            break;
        case 2:
            setUpVector(core::vector3d<float>(0, 0, 1));
            break;
        default:
            break;
        }
    }
    if (record.Projection != 0)
    {
        m_isOrthogonal = true;
        setAspectRatio(record.AspectRatio);
        // A horizontal magnification of 20 with an aspect ratio of 2 gives 10 here.
        setMAG(record.XFovOrXMag / record.AspectRatio);
    }
    else
    {
        // Horizontal degrees to vertical radians; the record's aspect is not applied.
        setFOV(2.0f * std::atan(std::tan(0.008726646f * record.XFovOrXMag) / record.AspectRatio));
    }
    setNearValue(record.ZNear);
    setFarValue(record.ZFar);
}

CCameraSceneNode::~CCameraSceneNode() = default;

scene::E_SCENE_NODE_TYPE CCameraSceneNode::getType() const
{
    return ESNT_COLLADA_CAMERA;
}

bool CCameraSceneNode::onRegisterSceneNode()
{
    if (m_targetNode)
    {
        const core::vector3d<float> target = m_targetNode->getAbsolutePosition();
        setTarget(target);
        // Brings this node's own position up to date before it is subtracted from the target
        // below.
        updateAbsolutePosition(false);
        const core::vector3d<float> d = target - getAbsolutePosition();
        // The difference read as Euler angles in radians, as the format's tools expect.
        setRotation(core::quaternion(d.X, d.Y, d.Z));
    }
    else
    {
        // Elements 8 to 10 are the Z axis and 12 to 14 the position: at (0, 5, 10) with an
        // unscaled Z axis of (0, 0, 1) the target is (0, 5, −90).
        const float* m = getAbsoluteTransformation().pointer();
        setTarget(
            core::vector3d<float>(m[12] - 100.0f * m[8], m[13] - 100.0f * m[9], m[14] - 100.0f * m[10]));
    }
    return scene::CCameraSceneNode::onRegisterSceneNode();
}

} // namespace collada
} // namespace vitrel
