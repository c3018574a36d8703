/*
 * Draws a spinning glow quad whose corners are worked out in world space on the CPU. The
 * constructor fixes texture coordinates and colours and wraps the vertex array in a stream.
 * Registration queues the node unless the blocked test hides it, and rendering then projects the
 * node's position, rewrites positions and normals in that same array and issues one strip with the
 * depth comparison switched off. The array is thus shared between the node and its stream, so its
 * size and layout must stay as they are while the stream exists.
 */
#include "engine/collada/CCoronasSceneNode.h"
#include "engine/collada/RecordCheck.h"

#include "engine/collada/SEmitter.h"
#include "engine/io/IAttributes.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IVideoDriver.h"

#include <climits>
#include <cmath>

namespace vitrel
{
namespace collada
{

const scene::E_SCENE_NODE_TYPE CCoronasSceneNode::ESNT_COLLADA_CORONAS =
    static_cast<scene::E_SCENE_NODE_TYPE>(scene::makeSceneNodeTypeCode('c', 'r', 'n', 's'));

namespace
{

using vec3 = core::vector3d<float>;
using mat4 = core::CMatrix4<float>;

// Position 12, texture coordinate 8, normal 12 and colour 4 bytes, so no padding is allowed
// between members.
static_assert(sizeof(CCoronasSceneNode::SVertex) == 36, "corona vertices are 36 bytes");

vec3 transformed(const mat4& m, const vec3& v)
{
    vec3 out;
    m.transformVect(out, v);
    return out;
}

/// The inverse, or the identity when `m` cannot be inverted.
mat4 inverseOrIdentity(const mat4& m)
{
    mat4 inverse(mat4::EM4CONST_NOTHING);
    if (!m.getInverse(inverse))
        inverse.makeIdentity();
    return inverse;
}

} // namespace

CCoronasSceneNode::CCoronasSceneNode(const CColladaDatabase& database, video::IVideoDriver* driver,
                                     SCoronas& record, CRootSceneNode* root)
    : ISceneNode(-1, vec3(0, 0, 0), core::quaternion(), vec3(1, 1, 1)), m_spinRate(record.SpinRate),
      m_spinOffset(record.SpinOffset), m_reserved{record.Reserved[0], record.Reserved[1]},
      m_reservedFlag(record.ReservedFlag != 0), m_size(record.Width, record.Height),
      m_box(-1, -1, -1, 1, 1, 1), m_vertices{}, m_root(root), m_database(database)
{
    setName(res::text(record.Name));
    // Matches the corner order used when rendering: 0 is right-bottom, 1 right-top, 2 left-bottom,
    // 3 left-top, so U grows to the right and V grows downwards. Reordering one table without the
    // other mirrors or twists the image.
    static const float texCoords[4][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
    for (int i = 0; i < 4; ++i)
    {
        m_vertices[i].TexCoord[0] = texCoords[i][0];
        m_vertices[i].TexCoord[1] = texCoords[i][1];
        m_vertices[i].Colour = video::SColor(0xFFFFFFFFu);
    }
    m_streams = video::CVertexStreams::allocate(1, (1u << video::EVA_NORMAL) | (1u << video::EVA_COLOR0));
    if (driver && m_streams)
    {
        // Client memory over the node's own array: what every render writes is what is drawn.
        const boost::intrusive_ptr<video::IBuffer> buffer = driver->createBuffer(
            video::EBT_VERTEX, video::m_zor_UseVBOs ? video::EBU_DYNAMIC : video::EBU_CLIENT_MEMORY,
            sizeof(m_vertices), m_vertices, false);
        if (buffer)
            m_streams->setupStreams(buffer, m_streams->getAttributeMask());
    }
    if (m_streams)
        m_streams->setVertexCount(4);
}

CCoronasSceneNode::~CCoronasSceneNode()
{
    // The database handle is the last member and would be destroyed first. Resetting here releases
    // the streams and the material while the handle is still held.
    m_streams.reset();
    m_material.reset();
}

void CCoronasSceneNode::setSize(const core::dimension2d<float>& size)
{
    // Only an exact zero is replaced; a negative size is stored and mirrors the quad along that
    // axis.
    m_size.Width = size.Width == 0 ? 1.0f : size.Width;
    m_size.Height = size.Height == 0 ? 1.0f : size.Height;
}

void CCoronasSceneNode::setMaterial(const boost::intrusive_ptr<video::CMaterial>& material)
{
    m_material = material;
}

boost::intrusive_ptr<video::CMaterial> CCoronasSceneNode::getMaterial(unsigned int index) const
{
    return index == 0 ? m_material : nullptr;
}

bool CCoronasSceneNode::onRegisterSceneNode()
{
    scene::CSceneManager* manager = getSceneManager();
    if (!manager)
        return true;
    if (m_blockedTest)
    {
        // With no active camera the tested segment ends at a default-constructed vector. A blocked
        // corona is simply not queued; the return value is true either way.
        const scene::ICameraSceneNode* camera = manager->getActiveCamera();
        const vec3 end = camera ? camera->getAbsolutePosition() : vec3();
        if (m_blockedTest(core::line3d<float>(getAbsolutePosition(), end)))
            return true;
    }
    // The data value 1 is only a non-null mark that tells render to draw. It is never
    // dereferenced.
    manager->registerNodeForRendering(this, m_material, reinterpret_cast<void*>(1), scene::ESNRP_AUTOMATIC,
                                      nullptr, INT_MAX);
    return true;
}

void CCoronasSceneNode::render(void* data)
{
    scene::CSceneManager* manager = getSceneManager();
    const scene::ICameraSceneNode* camera = manager ? manager->getActiveCamera() : nullptr;
    video::IVideoDriver* driver = manager ? manager->getVideoDriver() : nullptr;
    if (!camera || !driver)
        return;
    const mat4& P = driver->getTransform(video::ETS_PROJECTION);
    const mat4& V = driver->getTransform(video::ETS_VIEW);
    const mat4 Pi = inverseOrIdentity(P);
    const mat4 Vi = inverseOrIdentity(V);
    const vec3 cameraPosition = camera->getAbsolutePosition();
    // Points from the target back towards the camera, so subtracting it later moves a point
    // forwards into the view.
    vec3 n = cameraPosition - camera->getTarget();
    n.normalize();

    // Unprojecting the origin and one step along each screen axis, then subtracting the origin,
    // cancels the offset the inverses add and leaves the screen's right and up as world
    // directions.
    const vec3 o = transformed(Vi, transformed(Pi, vec3(0, 0, 0)));
    vec3 right = transformed(Vi, transformed(Pi, vec3(1, 0, 0))) - o;
    right.normalize();
    vec3 up = transformed(Vi, transformed(Pi, vec3(0, 1, 0))) - o;
    up.normalize();

    const vec3 position = getAbsolutePosition();
    const vec3 g = transformed(P, transformed(V, position));
    // A corona in the camera's plane has no place on the screen: nothing this frame.
    if (g.Z == 0)
        return;
    // The perspective divide is done by hand here, which is why a zero depth had to return first.
    // For g = (3, 1, 6) the point handed to the inverse projection is (1, 0.33, 0). The result,
    // taken to world space, is pushed one unit forwards by subtracting n.
    const vec3 a = transformed(Pi, vec3(2 * g.X / g.Z, 2 * g.Y / g.Z, 0));
    const vec3 centre = transformed(Vi, a) - n;

    // The subtraction runs in double precision, so a corona far from the world origin keeps an
    // exact distance until the final narrowing to float.
    const core::vector3d<double> d(static_cast<double>(position.X) - cameraPosition.X,
                                   static_cast<double>(position.Y) - cameraPosition.Y,
                                   static_cast<double>(position.Z) - cameraPosition.Z);
    const float distance = static_cast<float>(d.getLength());
    // The angle is in radians. A rate of 1 gives a full turn per 100 units of distance: with
    // offset 0 and distance 25 the angle is about 1.571, a quarter turn.
    const float theta = m_spinOffset + (0.0628318563f * m_spinRate) * distance;
    // Flipping the axis for a negative angle cancels the sign of the sine below, so angles of -1
    // and 1 produce the same rotation.
    const vec3 k = theta >= 0 ? n : -n;
    const float s = std::sin(theta / 2);
    const float X = k.X * s, Y = k.Y * s, Z = k.Z * s, W = std::cos(theta / 2);
    mat4 Q;
    float* q = Q.pointer();
    // Standard expansion of the unit quaternion (X, Y, Z, W) into the 3x3 rotation part. It holds
    // only because n was normalised; the other entries are left as constructed.
    q[0] = 1 - 2 * Y * Y - 2 * Z * Z;
    q[1] = 2 * X * Y + 2 * Z * W;
    q[2] = 2 * X * Z - 2 * Y * W;
    q[4] = 2 * X * Y - 2 * Z * W;
    q[5] = 1 - 2 * X * X - 2 * Z * Z;
    q[6] = 2 * Y * Z + 2 * X * W;
    q[8] = 2 * X * Z + 2 * Y * W;
    q[9] = 2 * Y * Z - 2 * X * W;
    q[10] = 1 - 2 * X * X - 2 * Y * Y;
    vec3 Rv, Uv;
    // The offsets run from the centre to an edge, so the quad spans four times the size: a width
    // of 0.5 gives offsets of 1 and a quad 2 units wide.
    Q.rotateVect(Rv, right * (2 * m_size.Width));
    Q.rotateVect(Uv, up * (2 * m_size.Height));

    m_vertices[0].Position = centre + Rv - Uv;
    m_vertices[1].Position = centre + Rv + Uv;
    m_vertices[2].Position = centre - Rv - Uv;
    m_vertices[3].Position = centre - Rv + Uv;
    for (SVertex& vertex : m_vertices)
        vertex.Normal = n;
    // The check comes after the vertices are updated, so a call with null data still refreshes
    // what getVertices returns.
    if (!data || !m_streams)
        return;
    const video::E_COMPARE_FUNC depth = driver->getDepthFunc();
    // The corners are already in world space, so the world transform must be the identity or the
    // node's placement would be applied twice.
    driver->setTransform(video::ETS_WORLD, mat4());
    driver->setMaterial(m_material, m_material ? m_material->getTechnique() : 255, nullptr);
    driver->setDepthFunc(video::ECF_ALWAYS);
    const video::CPrimitiveStream strip(nullptr, 0, 4, 0, 4, video::EIT_NONE, video::EPT_TRIANGLE_STRIP);
    driver->draw(m_streams, strip, nullptr, nullptr);
    // Puts back the comparison read before the draw, so later draws do not inherit the always-pass
    // setting.
    driver->setDepthFunc(depth);
}

void CCoronasSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addFloat("Width", m_size.Width);
    out->addFloat("Height", m_size.Height);
    out->addColor("VColor", m_vertices[0].Colour);
}

void CCoronasSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    if (!in)
        return;
    m_size.Width = in->getFloat("Width");
    m_size.Height = in->getFloat("Height");
    m_vertices[0].Colour = in->getColor("VColor");
    // Passing the member to its own setter is harmless, since each component is read and written
    // on its own. It turns a stored 0 into 1.
    setSize(m_size);
}

} // namespace collada
} // namespace vitrel
