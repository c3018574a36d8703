#include "game/fx/CLaserRaySceneNode.h"

#include "engine/collada/CColladaDatabase.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IBuffer.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"
#include "game/fx/CGlobalRootSceneNode.h"
#include "game/fx/CVeshSceneManager.h"

#include <climits>
#include <cmath>
#include <cstring>

using namespace vitrel;

namespace
{

const float TexCoords[CLaserRaySceneNode::NUM_VERTICES][2] = {{0.5f, 0.0f}, {0.0f, 0.0f}, {0.0f, 1.0f},
                                                              {0.5f, 1.0f}, {1.0f, 0.0f}, {0.5f, 0.0f},
                                                              {0.5f, 1.0f}, {1.0f, 1.0f}};
const std::uint16_t Indices[CLaserRaySceneNode::NUM_INDICES] = {0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6};

core::vector3d<float> cross(const core::vector3d<float>& a, const core::vector3d<float>& b)
{
    return core::vector3d<float>(a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X);
}

/// `v` divided by its length, unless its squared length is exactly 0.
core::vector3d<float> unitOrSame(const core::vector3d<float>& v)
{
    const float squared = v.X * v.X + v.Y * v.Y + v.Z * v.Z;
    return squared == 0.0f ? v : v / std::sqrt(squared);
}

void writePosition(std::uint8_t* vertices, int index, const core::vector3d<float>& p)
{
    const float xyz[3] = {p.X, p.Y, p.Z};
    std::memcpy(vertices + index * CLaserRaySceneNode::VERTEX_SIZE, xyz, sizeof(xyz));
}

} // namespace

CLaserRaySceneNode::CLaserRaySceneNode(scene::ISceneNode* parent)
    : scene::ISceneNode(-1), m_box(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f), m_parentArgument(parent)
{
    if (parent)
        parent->addChild(this);
    else if (g_sceneManager)
        g_sceneManager->getGlobalRoot()->addChild(this);
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getVideoDriver() : nullptr;

    if (driver)
    {
        const collada::CColladaDatabase database("SimpleAdditive.vdae",
                                                 &collada::CColladaDatabase::DefaultFactory);
        if (database.getResFile())
        {
            boost::intrusive_ptr<video::CMaterialRenderer> renderer =
                database.constructEffect(driver, "SimpleAdditive-fx", nullptr);
            if (renderer)
            {
                m_material = video::CMaterial::allocate(renderer, nullptr, 0);
                m_diffuseMapParameter = renderer->getParameterID("DiffuseMap", 0);
            }
        }
    }

    auto* vertices = new std::uint8_t[NUM_VERTICES * VERTEX_SIZE];
    for (int i = 0; i < NUM_VERTICES; ++i)
    {
        std::uint8_t* vertex = vertices + i * VERTEX_SIZE;
        const float position[3] = {0.0f, 0.0f, 0.0f};
        std::memcpy(vertex, position, sizeof(position));
        std::memcpy(vertex + 12, TexCoords[i], sizeof(TexCoords[i]));
        std::memset(vertex + 20, 255, 4);
    }
    m_streams = video::CVertexStreams::allocate((1u << video::EVA_TEXCOORD0) | (1u << video::EVA_COLOR0));
    if (!driver || !m_streams)
    {
        delete[] vertices;
        setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
        return;
    }
    m_vertexBuffer = driver->createBuffer(video::EBT_VERTEX, video::EBU_CLIENT_MEMORY, 0, nullptr, true);
    m_vertexBuffer->reset(NUM_VERTICES * VERTEX_SIZE, vertices, true);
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
        if (video::SVertexStream* stream = m_streams->getStream(entry.Attribute))
        {
            stream->Buffer = m_vertexBuffer;
            stream->Offset = entry.Offset;
            stream->ValueType = entry.ValueType;
            stream->ComponentCount = entry.Components;
            stream->Stride = VERTEX_SIZE;
            m_streams->updateHomogeneityInternal(false);
        }
    }
    m_streams->setVertexCount(NUM_VERTICES);

    auto* indices = new std::uint8_t[sizeof(Indices)];
    std::memcpy(indices, Indices, sizeof(Indices));
    m_indexBuffer = driver->createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY, 0, nullptr, true);
    m_indexBuffer->reset(sizeof(Indices), indices, true);
    setAutomaticCulling(scene::EAC_FRUSTUM_BOX);
}

CLaserRaySceneNode::~CLaserRaySceneNode()
{
    m_indexBuffer.reset();
    m_vertexBuffer.reset();
    m_streams.reset();
    m_material.reset();
}

scene::E_SCENE_NODE_TYPE CLaserRaySceneNode::getType() const
{
    return static_cast<scene::E_SCENE_NODE_TYPE>(scene::makeSceneNodeTypeCode('v', 'l', 'r', 'y'));
}

boost::intrusive_ptr<video::CMaterial> CLaserRaySceneNode::getMaterial(unsigned int) const
{
    return m_material;
}

const std::uint8_t* CLaserRaySceneNode::GetVertexData() const
{
    return m_vertexBuffer ? static_cast<const std::uint8_t*>(m_vertexBuffer->getData()) : nullptr;
}

void CLaserRaySceneNode::SetColor(const video::SColor& colour)
{
    if (!m_vertexBuffer)
        return;
    auto* vertices = static_cast<std::uint8_t*>(m_vertexBuffer->getData());
    for (int i = 0; i < NUM_VERTICES; ++i)
        std::memcpy(vertices + i * VERTEX_SIZE + 20, &colour, 4);
}

void CLaserRaySceneNode::SetTexture(const boost::intrusive_ptr<video::ITexture>& texture)
{
    if (m_material)
        m_material->setParameter(static_cast<std::uint16_t>(m_diffuseMapParameter), 0u, texture);
}

void CLaserRaySceneNode::UpdateBox(const core::vector3d<float>& end, int margin)
{
    m_box = core::aabbox3d<float>(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    m_box.addInternalPoint(end);
    const float m = static_cast<float>(margin);
    m_box.MinEdge -= core::vector3d<float>(m, m, m);
    m_box.MaxEdge += core::vector3d<float>(m, m, m);
    m_flags |= scene::ESNF_BOX_CHANGED;
}

bool CLaserRaySceneNode::onRegisterSceneNode()
{
    if (m_sceneManager)
        m_sceneManager->registerNodeForRendering(this, m_material, reinterpret_cast<void*>(1),
                                                 scene::ESNRP_AUTOMATIC, nullptr, INT_MAX);
    return scene::ISceneNode::onRegisterSceneNode();
}

void CLaserRaySceneNode::render(void*)
{
    scene::ICameraSceneNode* camera = m_sceneManager ? m_sceneManager->getActiveCamera() : nullptr;
    // Without an end point or a camera the beam has no place and no facing.
    if (!m_endPoint || !camera || !m_vertexBuffer)
        return;
    const core::CMatrix4<float>& m = getAbsoluteTransformation();
    const core::vector3d<float> axisX(m[0], m[1], m[2]);
    const core::vector3d<float> axisY(m[4], m[5], m[6]);
    const core::vector3d<float> axisZ(m[8], m[9], m[10]);
    const core::vector3d<float> t(m[12], m[13], m[14]);
    auto toNode = [&](const core::vector3d<float>& p)
    {
        const core::vector3d<float> r = p - t;
        return core::vector3d<float>(r.dotProduct(axisX), r.dotProduct(axisY), r.dotProduct(axisZ));
    };
    const core::vector3d<float> e = toNode(*m_endPoint);
    m_localEnd = e;
    const core::vector3d<float> d = unitOrSame(-toNode(camera->getAbsolutePosition()));
    const core::vector3d<float> w = unitOrSame(cross(d, e));

    auto* vertices = static_cast<std::uint8_t*>(m_vertexBuffer->getData());
    const core::vector3d<float> s = w * m_halfWidth;
    writePosition(vertices, 0, s);
    writePosition(vertices, 1, -s);
    writePosition(vertices, 2, e - s);
    writePosition(vertices, 3, e + s);
    if (m_secondQuadOffset >= 0.0f)
    {
        const core::vector3d<float> k = w * m_secondQuadHalfWidth;
        const core::vector3d<float> u = unitOrSame(e);
        const core::vector3d<float> nearPoint = u * m_secondQuadOffset;
        const core::vector3d<float> farPoint = u * (m_secondQuadOffset + m_secondQuadLength);
        writePosition(vertices, 4, nearPoint + k);
        writePosition(vertices, 5, nearPoint - k);
        writePosition(vertices, 6, farPoint - k);
        writePosition(vertices, 7, farPoint + k);
    }
    else
    {
        for (int i = 4; i < NUM_VERTICES; ++i)
            writePosition(vertices, i, core::vector3d<float>(0.0f, 0.0f, 0.0f));
    }

    video::IVideoDriver* driver = m_sceneManager->getVideoDriver();
    if (!driver)
        return;
    driver->setTransform(video::ETS_WORLD, m);
    driver->setMaterial(m_material, m_material ? m_material->getTechnique() : 255, nullptr);
    const video::CPrimitiveStream primitives(m_indexBuffer, 0, NUM_INDICES, 0, NUM_VERTICES, video::EIT_16BIT,
                                             video::EPT_TRIANGLES);
    driver->draw(m_streams, primitives, nullptr, nullptr);
}
