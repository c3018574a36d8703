/*
 * Holds an object's collision triangles in world space and hands out the indices of those a box or
 * segment may touch. Load reads and places the triangles, Init registers the component with the
 * collision manager and picks the node to follow, and Update re-places a dynamic mesh when that
 * node moves. Static meshes answer queries through an octree, dynamic ones through their bounding
 * box alone. The triangle vectors run in parallel, so one index means the same triangle in each
 * vector that is filled.
 */
#include "game/level/CCollisionComponent.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Printer.h"
#include "engine/scene/ISceneNode.h"
#include "engine/video/SColor.h"
#include "game/level/CCollisionManager.h"
#include "game/level/CLevel.h"
#include "game/level/CTriLooseOctTree.h"
#include "game/level/CZone.h"
#include "game/objects/CComponentCollision.h"
#include "game/objects/CComponentListenerArray.h"
#include "game/objects/CGameObject.h"
#include "game/objects/DebugRender.h"
#include "game/objects/IHealthListeners.h"
#include "engine/core/vitrelMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using vitrel::core::aabbox3d;
using vitrel::core::CMatrix4;
using vitrel::core::line3d;
using vitrel::os::Printer;

namespace
{

/// Bytes of one stored triangle: nine floats and the type byte.
constexpr int kTriangleBytes = 9 * 4 + 1;
/// The health component's id.
constexpr int kHealthComponentId = 17;
/// UID of the node a dynamic mesh follows when the owner's node has one below it.
constexpr const char* kCollisionNodeUid = "collision-node";

// One NaN or infinite component is enough to fail the whole point.
bool isFinite(const vitrel::core::vector3d<float>& v)
{
    return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z);
}

// The operand order sets the side the normal points to: A (0,0,0), B (1,0,0), C (0,1,0) gives
// (0,0,-1). Its length is twice the triangle's area, here 1.
vitrel::core::vector3d<float> facingNormal(const vitrel::core::triangle3d<float>& t)
{
    return (t.pointC - t.pointA).crossProduct(t.pointB - t.pointA);
}

/// The transform that places a mesh from its owner's rotation (Euler degrees), scale and position:
/// the rotation's columns scaled per axis, then the translation.
CMatrix4<float> placingTransform(const CGameObject& owner)
{
    const auto& r = owner.GetRotation();
    const auto& s = owner.GetScale();
    const auto& p = owner.GetPosition();
    const float cx = std::cos(r.X * vitrel::core::DEGTORAD), sx = std::sin(r.X * vitrel::core::DEGTORAD);
    const float cy = std::cos(r.Y * vitrel::core::DEGTORAD), sy = std::sin(r.Y * vitrel::core::DEGTORAD);
    const float cz = std::cos(r.Z * vitrel::core::DEGTORAD), sz = std::sin(r.Z * vitrel::core::DEGTORAD);
    CMatrix4<float> m(CMatrix4<float>::EM4CONST_NOTHING);
    // The rotation turns about X first, then Y, then Z. With only Z at 90 degrees, the first
    // column is (0,1,0), so a local point (1,0,0) with an X scale of 2 lands at (0,2,0) before the
    // translation.
    const float columns[3][3] = {{cy * cz, cy * sz, -sy},
                                 {cz * sx * sy - cx * sz, cx * cz + sz * sx * sy, sx * cy},
                                 {sx * sz + cz * cx * sy, sz * cx * sy - sx * cz, cx * cy}};
    const float scale[3] = {s.X, s.Y, s.Z};
    for (int c = 0; c < 3; ++c)
    {
        for (int row = 0; row < 3; ++row)
            m[static_cast<unsigned>(c * 4 + row)] = columns[c][row] * scale[c];
        m[static_cast<unsigned>(c * 4 + 3)] = 0.0f;
    }
    m[12] = p.X;
    m[13] = p.Y;
    m[14] = p.Z;
    m[15] = 1.0f;
    // The elements were written one by one, so the flag is cleared by hand; a matrix comparison
    // may go by the flag instead of the elements.
    m.setIdentityFlag(false);
    return m;
}

/// Moves the stream to its end and makes it fail, so that the object loader drops the object.
void failStream(CMemoryStream& stream)
{
    stream.SetPos(stream.GetSize());
    unsigned char probe = 0;
    // At the end no byte is left, so this read is what raises the error; the value is not used.
    stream.Read(probe);
}

} // namespace

CCollisionComponent::CCollisionComponent(CGameObject* owner) : IComponent(owner) {}

CCollisionComponent::~CCollisionComponent()
{
    // The index leaves −1 only when Init has registered the component, so one that never
    // registered skips this.
    if (m_collisionZoneIndex >= 0)
    {
        // While the level is torn down its manager goes before pooled objects die: then there is
        // nothing left to unregister from.
        CLevel* level = CLevel::GetLevel();
        if (CCollisionManager* manager = level ? level->GetCollisionManager() : nullptr)
            manager->RemoveCollisionObject(m_collisionZoneIndex, this);
    }
    delete m_octree;
    delete m_ownRecord;
}

const CComponentCollision* CCollisionComponent::GetRecord() const
{
    if (m_ownRecord != nullptr)
        return m_ownRecord;
    return dynamic_cast<const CComponentCollision*>(m_template);
}

bool CCollisionComponent::IsStatic() const
{
    const CComponentCollision* record = GetRecord();
    return record != nullptr && record->m_static;
}

// Reaches the component through the death listeners joined in Init. Only the flag changes: the
// mesh stays registered, and a later Init sets the flag from the record again.
void CCollisionComponent::OnEvent(int eventId, const void*)
{
    if (eventId == kDeathEvent)
        m_collisionEnabled = false;
}

void CCollisionComponent::Load(CMemoryStream* stream)
{
    // The box starts as a single point at the owner, also without a stream, so an empty mesh still
    // has a defined box and a filled one includes the owner's position.
    if (m_owner != nullptr)
        m_worldBox.reset(m_owner->GetPosition());
    if (stream == nullptr)
        return;

    auto* record = new CComponentCollision();
    if (!record->Load(stream))
    {
        // The reader has logged and failed the stream: the object is not made.
        delete record;
        return;
    }
    delete m_ownRecord;
    m_ownRecord = record;

    const int count = record->m_triangleCount;
    const std::int64_t left = static_cast<std::int64_t>(stream->GetSize()) - stream->GetPos();
    // Each triangle takes 37 bytes, so 3 triangles need 111 and are refused when 110 are left. The
    // product is taken in 64 bits because a damaged count such as 100,000,000 would give 3.7
    // billion, more than an int holds.
    if (count < 0 || static_cast<std::int64_t>(count) * kTriangleBytes > left)
    {
        Printer::logf(vitrel::ELL_ERROR,
                      "CCollisionComponent: %d triangles do not fit in the %lld bytes left of the record",
                      count, static_cast<long long>(left));
        failStream(*stream);
        return;
    }

    const bool isStatic = record->m_static;
    const CMatrix4<float> place =
        m_owner != nullptr ? placingTransform(*m_owner) : CMatrix4<float>(CMatrix4<float>::EM4CONST_IDENTITY);
    // Reserving comes after the size check, so a damaged count cannot ask for a huge allocation.
    m_worldTriangles.reserve(static_cast<std::size_t>(count));
    m_triangleInfos.reserve(static_cast<std::size_t>(count));
    // Local corners are kept only for a dynamic mesh, which is placed anew from them; a static one
    // is never moved after loading.
    if (!isStatic)
        m_localTriangles.reserve(static_cast<std::size_t>(count));
    int skipped = 0;
    for (int i = 0; i < count; ++i)
    {
        float v[9];
        for (float& f : v)
            f = stream->ReadFloat();
        const auto type = static_cast<unsigned char>(stream->ReadChar());
        const triangle3df local(vector3df(v[0], v[1], v[2]), vector3df(v[3], v[4], v[5]),
                                vector3df(v[6], v[7], v[8]));
        triangle3df world;
        place.transformVect(world.pointA, local.pointA);
        place.transformVect(world.pointB, local.pointB);
        place.transformVect(world.pointC, local.pointC);
        // A triangle with a non-finite corner would poison the bounds and the octree's depth.
        if (!isFinite(world.pointA) || !isFinite(world.pointB) || !isFinite(world.pointC))
        {
            // The triangle's bytes are already consumed, so the next one is read from the right
            // place. It is left out of every vector, which keeps their indices matched.
            ++skipped;
            continue;
        }
        if (!isStatic)
            m_localTriangles.push_back(local);
        m_worldTriangles.push_back(world);
        m_triangleInfos.push_back(SCollisionTriangleInfo{facingNormal(world), type});
        m_worldBox.addInternalPoint(world.pointA);
        m_worldBox.addInternalPoint(world.pointB);
        m_worldBox.addInternalPoint(world.pointC);
    }
    if (skipped > 0)
        Printer::logf(vitrel::ELL_WARNING,
                      "CCollisionComponent: %d of %d triangles have a corner that is not a finite number; "
                      "they are left out",
                      skipped, count);

    if (isStatic)
    {
        // Built after the loop, when the list is complete. The indices the tree returns are later
        // used on m_triangleInfos, so both must keep the same order.
        delete m_octree;
        m_octree = new CTriLooseOctTree();
        m_octree->SetTriangles(m_worldTriangles);
    }
}

void CCollisionComponent::Init()
{
    // The flag is set at the end of the first Init, so repeated calls neither register the mesh
    // twice nor choose the node again.
    if (!m_flag)
    {
        CZone* zone = m_owner != nullptr ? dynamic_cast<CZone*>(m_owner->GetZone()) : nullptr;
        // An owner without a CZone falls back to collision zone 0.
        const int index = zone != nullptr ? zone->GetCollisionZoneIndex() : 0;
        CLevel* level = CLevel::GetLevel();
        if (CCollisionManager* manager = level ? level->GetCollisionManager() : nullptr)
        {
            if (index >= 0 && index < manager->GetCollisionZoneCount())
            {
                manager->AddCollisionObject(index, this);
                // Stored only after registering, as the destructor uses it to decide whether to
                // unregister and from which zone.
                m_collisionZoneIndex = index;
            }
            else
            {
                Printer::logf(vitrel::ELL_ERROR,
                              "CCollisionComponent: zone %d has no collision zone (index %d); the object's "
                              "mesh is not registered",
                              zone != nullptr ? zone->GetZoneId() : 0, index);
            }
        }
        InitDinamicCollision();
    }

    const CComponentCollision* record = GetRecord();
    m_collisionEnabled = record != nullptr && record->m_enabled;
    // Comes after the record's setting, so the template wins even if the record enables collision.
    if (m_owner != nullptr && m_owner->GetTemplateId() == kNoCollisionTemplateId)
        m_collisionEnabled = false;

    if (m_owner != nullptr)
        if (auto* health = dynamic_cast<IHealthListeners*>(m_owner->GetComponent(kHealthComponentId)))
            health->GetDeathListeners().AddComponent(this);

    // Follows the choice of node, so that a dynamic mesh takes up the node's transformation
    // without waiting for the first Update.
    UpdateDinamicCollision();
    m_flag = true;
}

void CCollisionComponent::Update(int)
{
    UpdateDinamicCollision();
}

// The flag decides first; without an owner it decides alone.
bool CCollisionComponent::IsCollisionEnabled() const
{
    if (!m_collisionEnabled)
        return false;
    return m_owner == nullptr || (m_owner->IsVisible() && m_owner->IsEnabled());
}

void CCollisionComponent::InitDinamicCollision()
{
    // For a static mesh, or an owner without a scene node, m_collisionNode stays null and
    // UpdateDinamicCollision returns at once.
    if (IsStatic() || m_owner == nullptr)
        return;
    vitrel::scene::ISceneNode* node = m_owner->GetSceneNode();
    if (node == nullptr)
        return;
    vitrel::scene::ISceneNode* collisionNode = node->getSceneNodeFromUID(kCollisionNodeUid);
    m_collisionNode = collisionNode != nullptr ? collisionNode : node;
}

void CCollisionComponent::UpdateDinamicCollision()
{
    if (IsStatic() || m_collisionNode == nullptr)
        return;
    // Brings the node's absolute matrix up to date before it is compared; otherwise a move made
    // since the last refresh could be missed.
    m_collisionNode->updateAbsolutePosition();
    const CMatrix4<float>& transform = m_collisionNode->getAbsoluteTransformation();
    // Both flagged identity, or all sixteen elements equal: the mesh is where it was.
    if (transform == m_lastTransform)
        return;
    m_lastTransform = transform;
    // The box is started afresh at the node, not extended, or it would go on covering places the
    // mesh has left.
    m_worldBox.reset(m_collisionNode->getAbsolutePosition());
    for (std::size_t i = 0; i < m_localTriangles.size(); ++i)
    {
        triangle3df& world = m_worldTriangles[i];
        // Works from the local corners each time, so rounding errors do not build up over many
        // moves.
        transform.transformVect(world.pointA, m_localTriangles[i].pointA);
        transform.transformVect(world.pointB, m_localTriangles[i].pointB);
        transform.transformVect(world.pointC, m_localTriangles[i].pointC);
        m_worldBox.addInternalPoint(world.pointA);
        m_worldBox.addInternalPoint(world.pointB);
        m_worldBox.addInternalPoint(world.pointC);
        // The normal turns with the mesh and must be recomputed; the surface type stays as loaded.
        m_triangleInfos[i].normal = facingNormal(world);
    }
}

// The result is a list of candidates. A dynamic mesh has no finer index: once its box overlaps the
// query, all its triangles are returned, so the caller has to test each one itself.
void CCollisionComponent::SelectColTris(const aabbox3d<float>& box, std::vector<int>& out, bool visibleOnly)
{
    std::vector<int>().swap(out);
    if (IsStatic())
    {
        if (m_octree != nullptr)
            m_octree->GetIntersTriangles(box, out);
    }
    else if (m_worldBox.intersectsWithBox(box))
    {
        // Runs from the last index to the first: three triangles give 2, 1, 0.
        for (int i = static_cast<int>(m_worldTriangles.size()) - 1; i >= 0; --i)
            out.push_back(i);
    }
    // Filtering keeps the order of the rest. If triangles 0, 1 and 2 have types 4, 255 and 0, the
    // list 2, 1, 0 shrinks to just 0.
    if (visibleOnly)
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [this](int i)
                                 { return !m_triangleInfos[static_cast<std::size_t>(i)].IsVisible(); }),
                  out.end());
}

// Takes the same steps as the box query, with the segment tested against the octree or the world
// box.
void CCollisionComponent::SelectColTris(const line3d<float>& segment, std::vector<int>& out, bool visibleOnly)
{
    std::vector<int>().swap(out);
    if (IsStatic())
    {
        if (m_octree != nullptr)
            m_octree->GetIntersTriangles(segment, out);
    }
    else if (m_worldBox.intersectsWithLine(segment))
    {
        for (int i = static_cast<int>(m_worldTriangles.size()) - 1; i >= 0; --i)
            out.push_back(i);
    }
    if (visibleOnly)
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [this](int i)
                                 { return !m_triangleInfos[static_cast<std::size_t>(i)].IsVisible(); }),
                  out.end());
}

// Shows the mesh as last placed, even while collision is switched off, because no flag is tested
// here.
void CCollisionComponent::RenderDebug()
{
    // The world triangles in opaque green under the plain unlit material (built-in type 0).
    const vitrel::video::SColor green(0, 255, 0, 255);
    DebugRenderTriangles(m_worldTriangles.data(), m_worldTriangles.size(), green, 0);
}
