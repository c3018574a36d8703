/*
 * Lets a light follow a scene node by pointing the light's transformation source at the node's own
 * absolute matrix, so that nothing is copied when the node moves. The constructors obtain the
 * light, bind it and derive box and culling from it, except that cloning copies the box.
 * Registration queues the node for the light pass, where render hands the light to the driver.
 */
#include "engine/scene/CLightSceneNode.h"

#include "engine/io/IAttributes.h"
#include "engine/scene/CSceneManager.h"
#include "engine/video/ERenderStates.h"
#include "engine/video/CMaterial.h"
#include "engine/video/IVideoDriver.h"

#include <climits>
#include <limits>

namespace vitrel
{
namespace scene
{

namespace
{

constexpr float UnboundedRadius = std::numeric_limits<float>::max();

} // namespace

// Members are initialised in declaration order: m_transformationSource gets its null first, then
// allocate receives its address, and m_recordedType reads the finished light last.
CLightSceneNode::CLightSceneNode(int id, const core::vector3d<float>& position, const video::SColorf& color,
                                 float radius)
    : ISceneNode(id, position), m_light(video::CLight::allocate(&m_transformationSource)),
      m_recordedType(m_light->Type)
{
    bindLight();
    m_light->Radius = radius;
    m_light->DiffuseColor = color;
    // A channel of 0 gives a specular value of 0.3, 0.5 gives 0.65 and 1 stays 1; alpha is treated
    // the same way.
    m_light->SpecularColor = video::SColorf(0.3f + 0.7f * color.r, 0.3f + 0.7f * color.g,
                                            0.3f + 0.7f * color.b, 0.3f + 0.7f * color.a);
    doLightRecalc();
}

CLightSceneNode::CLightSceneNode(bool)
    : ISceneNode(-1), m_light(video::CLight::allocate(&m_transformationSource)), m_recordedType(m_light->Type)
{
    bindLight();
    doLightRecalc();
}

CLightSceneNode::CLightSceneNode(const CLightSceneNode& source)
    : IReferenceCounted(), ISceneNode(-1), m_light(source.m_light->clone(&m_transformationSource)),
      m_recordedType(m_light->Type), m_box(source.m_box)
{
    bindLight();
    cloneMembers(const_cast<CLightSceneNode*>(&source));
}

CLightSceneNode::~CLightSceneNode()
{
    if (m_light && m_light->getReferenceCount() > 1 && m_transformationSource->External)
    {
        // Others still light with it: give it a matrix of its own holding the node's last one.
        const core::CMatrix4<float>* last = m_transformationSource->Matrix;
        // The matrix in use so far is a member of this node and ends with it; the new one belongs
        // to the source.
        m_transformationSource->External = false;
        m_transformationSource->Matrix = new core::CMatrix4<float>(last ? *last : core::IdentityMatrix);
    }
    m_light.reset();
}

// External tells whether the matrix belongs to someone else. Only a matrix of the source's own is
// deleted, so binding twice does not delete the node's member.
void CLightSceneNode::bindLight()
{
    if (!m_transformationSource->External)
        delete m_transformationSource->Matrix;
    m_transformationSource->External = true;
    m_transformationSource->Matrix = &m_absoluteTransformation;
}

void CLightSceneNode::doLightRecalc()
{
    switch (m_light->Type)
    {
    case video::ELT_POINT:
    case video::ELT_SPOT:
        if (m_light->Radius != UnboundedRadius)
        {
            // A radius of 4 gives r = 8, a box from -8 to 8 on each axis.
            const float r = m_light->Radius * m_light->Radius * 0.5f;
            m_box = core::aabbox3d<float>(-r, -r, -r, r, r, r);
            setAutomaticCulling(EAC_BOX);
        }
        else
        {
            setAutomaticCulling(EAC_OFF);
        }
        break;
    case video::ELT_DIRECTIONAL:
        m_box = core::aabbox3d<float>(0, 0, 0, 0, 0, 0);
        setAutomaticCulling(EAC_OFF);
        break;
    default:
        break;
    }
    // Recorded for unlisted types too, otherwise getBoundingBox would recalculate on every call.
    m_recordedType = m_light->Type;
    m_flags |= ESNF_BOX_CHANGED;
}

const core::aabbox3d<float>& CLightSceneNode::getBoundingBox() const
{
    // Only the type is compared; after a change of the radius alone, doLightRecalc has to be
    // called.
    if (m_light->Type != m_recordedType)
        const_cast<CLightSceneNode*>(this)->doLightRecalc();
    return m_box;
}

bool CLightSceneNode::onRegisterSceneNode()
{
    if (m_sceneManager)
        m_sceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_LIGHT, nullptr, INT_MAX);
    return true;
}

void CLightSceneNode::render(void*)
{
    if (!m_sceneManager)
        return;
    if (video::IVideoDriver* driver = m_sceneManager->getVideoDriver())
        driver->addDynamicLight(m_light);
}

ISceneNode* CLightSceneNode::clone()
{
    return new CLightSceneNode(*this);
}

void CLightSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    ISceneNode::serializeAttributes(out, options);
    out->push("Light");
    m_light->serializeAttributes(out, options);
    out->pop();
}

void CLightSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    ISceneNode::deserializeAttributes(in, options);
    in->push("Light");
    m_light->deserializeAttributes(in, options);
    in->pop();
}

} // namespace scene
} // namespace vitrel
