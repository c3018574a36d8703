#include "game/combat/CBulletSceneNode.h"

#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IBuffer.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"

#include <climits>
#include <cmath>
#include <cstring>

using namespace vitrel;
using vector3df = core::vector3d<float>;

namespace
{

const float TexCoords[CBulletSceneNode::NUM_VERTICES][2] = {{1, 0}, {0, 0}, {0, 1}, {1, 1},
                                                            {1, 0}, {0, 0}, {0, 1}, {1, 1}};
const std::uint16_t Indices[CBulletSceneNode::NUM_INDICES] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};

vector3df cross(const vector3df& a, const vector3df& b)
{
    return vector3df(a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X);
}

/// `v` scaled to unit length; a zero vector stays zero. A tracer seen exactly along its axis has
/// zero side vectors and collapses to a line instead of dividing by zero.
vector3df unitOrZero(const vector3df& v)
{
    const float squared = v.X * v.X + v.Y * v.Y + v.Z * v.Z;
    if (!(squared > 0.0f) || !std::isfinite(squared))
        return vector3df(0.0f, 0.0f, 0.0f);
    return v / std::sqrt(squared);
}

void writePosition(std::uint8_t* vertices, int index, const vector3df& p)
{
    const float xyz[3] = {p.X, p.Y, p.Z};
    std::memcpy(vertices + index * CBulletSceneNode::VERTEX_SIZE, xyz, sizeof(xyz));
}

} // namespace

CBulletSceneNode::CBulletSceneNode(scene::ISceneNode* parentNode)
    : scene::ISceneNode(-1), boundingBox(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f), parent(parentNode)
{
    if (parent)
        parent->addChild(this);
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;
    if (driver)
        if (video::CMaterialRendererManager* renderers = driver->getMaterialRendererManager())
            material = renderers->createMaterialInstance(MATERIAL_TYPE);
    setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
    vertexStreams = video::CVertexStreams::allocate((1u << video::EVA_TEXCOORD0) | (1u << video::EVA_COLOR0));
    if (!driver || !vertexStreams)
        return;

    auto* vertices = new std::uint8_t[NUM_VERTICES * VERTEX_SIZE];
    for (int i = 0; i < NUM_VERTICES; ++i)
    {
        std::uint8_t* vertex = vertices + i * VERTEX_SIZE;
        std::memset(vertex, 0, 12);
        std::memcpy(vertex + 12, TexCoords[i], sizeof(TexCoords[i]));
        std::memset(vertex + 20, 255, 4);
    }
    vertexBuffer = driver->createBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, 0, nullptr, true);
    vertexBuffer->reset(NUM_VERTICES * VERTEX_SIZE, vertices, true);
    struct SLayout
    {
        video::E_VERTEX_ATTRIBUTE Attribute;
        std::uint32_t Offset;
        std::uint16_t ValueType;
        std::uint16_t Components;
    };
    const SLayout layout[3] = {{video::EVA_POSITION, 0, video::EVAVT_FLOAT, 3},
                               {video::EVA_TEXCOORD0, 12, video::EVAVT_FLOAT, 2},
                               {video::EVA_COLOR0, 20, video::EVAVT_UBYTE, 4}};
    for (const SLayout& entry : layout)
    {
        if (video::SVertexStream* stream = vertexStreams->getStream(entry.Attribute))
        {
            stream->Buffer = vertexBuffer;
            stream->Offset = entry.Offset;
            stream->ValueType = entry.ValueType;
            stream->ComponentCount = entry.Components;
            stream->Stride = VERTEX_SIZE;
            vertexStreams->updateHomogeneityInternal(false);
        }
    }
    vertexStreams->setVertexCount(NUM_VERTICES);

    auto* indices = new std::uint8_t[sizeof(Indices)];
    std::memcpy(indices, Indices, sizeof(Indices));
    indexBuffer = driver->createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY, 0, nullptr, true);
    indexBuffer->reset(sizeof(Indices), indices, true);
}

CBulletSceneNode::~CBulletSceneNode()
{
    material.reset();
    indexBuffer.reset();
    vertexBuffer.reset();
    vertexStreams.reset();
}

scene::E_SCENE_NODE_TYPE CBulletSceneNode::getType() const
{
    return static_cast<scene::E_SCENE_NODE_TYPE>(scene::makeSceneNodeTypeCode('v', 's', 'b', 'l'));
}

boost::intrusive_ptr<video::CMaterial> CBulletSceneNode::getMaterial(unsigned int) const
{
    return material;
}

const std::uint8_t* CBulletSceneNode::GetVertexData() const
{
    return vertexBuffer ? static_cast<const std::uint8_t*>(vertexBuffer->getData()) : nullptr;
}

void CBulletSceneNode::initNode(const boost::intrusive_ptr<video::ITexture>& texture, int halfWidthArg,
                                int lengthArg)
{
    if (material)
    {
        const std::uint16_t id = material->getMaterialRenderer()->getParameterID(video::ESPT_TEXTURE, 0);
        if (id != 0xFFFF)
            material->setParameter(id, 0u, texture);
    }
    halfWidth = static_cast<float>(halfWidthArg);
    length = static_cast<float>(lengthArg);
}

void CBulletSceneNode::setDirection(const vector3df& v)
{
    tracerVector = v;
    boundingBox = core::aabbox3d<float>(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    boundingBox.addInternalPoint(v);
    boundingBox.MinEdge -= vector3df(halfWidth, halfWidth, halfWidth);
    m_flags |= scene::ESNF_BOX_CHANGED;
}

bool CBulletSceneNode::onRegisterSceneNode()
{
    if (m_sceneManager)
        m_sceneManager->registerNodeForRendering(this, material, reinterpret_cast<void*>(1),
                                                 scene::ESNRP_AUTOMATIC, nullptr, INT_MAX);
    return scene::ISceneNode::onRegisterSceneNode();
}

void CBulletSceneNode::render(void*)
{
    if (!m_sceneManager)
        return;
    scene::ICameraSceneNode* camera = m_sceneManager->getActiveCamera();
    vector3df view = getAbsolutePosition();
    if (camera)
        view -= camera->getAbsolutePosition();
    view = unitOrZero(view);
    const vector3df& t = tracerVector;
    const vector3df a = unitOrZero(cross(view, t)) * -halfWidth;
    const vector3df b = unitOrZero(cross(a, t)) * -halfWidth;
    if (vertexBuffer)
    {
        auto* vertices = static_cast<std::uint8_t*>(vertexBuffer->getData());
        writePosition(vertices, 0, -t + a);
        writePosition(vertices, 1, -t - a);
        writePosition(vertices, 2, -a);
        writePosition(vertices, 3, a);
        writePosition(vertices, 4, -t + b);
        writePosition(vertices, 5, -t - b);
        writePosition(vertices, 6, -b);
        writePosition(vertices, 7, b);
    }
    video::IVideoDriver* driver = m_sceneManager->getVideoDriver();
    if (!driver || !vertexBuffer || !indexBuffer)
        return;
    driver->setTransform(video::ETS_WORLD, getAbsoluteTransformation());
    driver->setMaterial(material, material ? material->getTechnique() : 255, nullptr);
    const video::CPrimitiveStream primitives(indexBuffer, 0, NUM_INDICES, 0, NUM_VERTICES, video::EIT_16BIT,
                                             video::EPT_TRIANGLES);
    driver->draw(vertexStreams, primitives, nullptr, nullptr);
}
