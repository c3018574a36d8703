#include "engine/scene/CDummyTransformationSceneNode.h"

#include <cmath>

namespace vitrel
{
namespace scene
{

CDummyTransformationSceneNode::CDummyTransformationSceneNode(int id) : IDummyTransformationSceneNode(id)
{
    setAutomaticCulling(EAC_OFF);
}

void CDummyTransformationSceneNode::setRelativeTransformationMatrix(const core::CMatrix4<float>& m)
{
    m_matrix = m;
    const float* e = m.M;
    float lengths[3];
    for (int row = 0; row < 3; ++row)
    {
        const double x = e[4 * row];
        const double y = e[4 * row + 1];
        const double z = e[4 * row + 2];
        lengths[row] = static_cast<float>(std::sqrt(x * x + y * y + z * z));
    }
    setPosition(core::vector3d<float>(e[12], e[13], e[14]));
    // The rotation comes from the matrix as it is: a scaled matrix gives the turn of its scaled
    // elements.
    setRotation(core::quaternion(m));
    setScale(core::vector3d<float>(lengths[0], lengths[1], lengths[2]));
}

ISceneNode* CDummyTransformationSceneNode::clone()
{
    auto* copy = new CDummyTransformationSceneNode(getID());
    copy->cloneMembers(this);
    copy->m_matrix = m_matrix;
    copy->m_box = m_box;
    return copy;
}

} // namespace scene
} // namespace vitrel
