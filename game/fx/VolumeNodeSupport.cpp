/*
 * Helpers for scene nodes that draw coloured triangles in an opaque and a blended part.
 * GetSharedMaterials, MakeStreams and MakeBuffer supply the materials, the vertex layout and
 * zeroed buffers; RegisterParts queues the node once for each part that is not empty, and DrawPart
 * sets a material and draws one part. CollectTriangles reads such buffers back as transformed
 * triangles, while PushOwnerTransform and SetOwnerNode tie a node to its game object. The helpers
 * keep no state of their own between calls.
 */
#include "game/fx/VolumeNodeSupport.h"

#include "engine/core/quaternion.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ISceneNode.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IBuffer.h"
#include "engine/video/IVideoDriver.h"
#include "game/level/CLevel.h"
#include "game/objects/CGameObject.h"

#include <algorithm>
#include <climits>

using namespace vitrel;

namespace VolumeNode
{

namespace
{

boost::intrusive_ptr<video::CMaterial> SharedInstance(video::CMaterialRendererManager& renderers,
                                                      std::uint32_t type)
{
    std::uint16_t id = renderers.getBuiltInRendererId(type);
    // The id 0xFFFF means that no renderer of this type exists yet; one is created just in that
    // case, so an existing renderer is reused.
    if (id == 0xFFFF)
        id = renderers.createMaterialRenderer(type);
    return renderers.getMaterialInstance(id, true);
}

} // namespace

bool IsCollisionDisplayOn()
{
    return CLevel::s_bDebugCol;
}

bool IsTriggerDisplayOn()
{
    return CLevel::s_bDebugTrigger;
}

void GetSharedMaterials(video::IVideoDriver* driver, boost::intrusive_ptr<video::CMaterial>& opaque,
                        boost::intrusive_ptr<video::CMaterial>& blended)
{
    video::CMaterialRendererManager* renderers = driver ? driver->getMaterialRendererManager() : nullptr;
    // Without a driver or a renderer manager both pointers keep what they held before the call.
    if (!renderers)
        return;
    opaque = SharedInstance(*renderers, 0);
    blended = SharedInstance(*renderers, 1);
}

boost::intrusive_ptr<video::CVertexStreams>
MakeStreams(const boost::intrusive_ptr<video::IBuffer>& vertexBuffer, std::uint32_t vertexCount)
{
    boost::intrusive_ptr<video::CVertexStreams> streams =
        video::CVertexStreams::allocate(static_cast<std::uint8_t>(0), 1u << video::EVA_COLOR0);
    if (!streams)
        return streams;
    if (video::SVertexStream* position = streams->getStream(video::EVA_POSITION))
    {
        position->Buffer = vertexBuffer;
        position->Offset = 0;
        position->ValueType = video::EVAVT_FLOAT;
        position->ComponentCount = 3;
        position->Stride = sizeof(SVertex);
        streams->updateHomogeneityInternal(false);
    }
    if (video::SVertexStream* colour = streams->getStream(video::EVA_COLOR0))
    {
        colour->Buffer = vertexBuffer;
        // The colour follows the three position floats (3 × 4 = 12 bytes), so this offset has to
        // match the member order of SVertex.
        colour->Offset = 12;
        colour->ValueType = video::EVAVT_UBYTE;
        colour->ComponentCount = 4;
        colour->Stride = sizeof(SVertex);
        streams->updateHomogeneityInternal(false);
    }
    streams->setVertexCount(vertexCount);
    return streams;
}

// Type 0 makes a vertex buffer and any other value an index buffer. `size` is in bytes; the
// contents start as zeros, and size 0 passes null data.
boost::intrusive_ptr<video::IBuffer> MakeBuffer(video::IVideoDriver* driver, int type, std::uint32_t size)
{
    if (!driver)
        return nullptr;
    std::uint8_t* data = size > 0 ? new std::uint8_t[size]() : nullptr;
    return driver->createBuffer(type == 0 ? video::EBT_VERTEX : video::EBT_INDEX,
                                static_cast<video::E_BUFFER_USAGE>(ClientMemoryUsage), size, data, true);
}

void ResetBuffer(const boost::intrusive_ptr<video::IBuffer>& buffer, std::uint32_t size)
{
    // The old contents are not carried over: the buffer gets a fresh zeroed array, so its vertices
    // or indices must be written again before they are drawn or collected.
    if (buffer)
        buffer->reset(size, size > 0 ? new std::uint8_t[size]() : nullptr, true);
}

void RegisterParts(scene::ISceneNode* node, const boost::intrusive_ptr<video::CMaterial>& opaque,
                   int opaqueCount, const boost::intrusive_ptr<video::CMaterial>& blended, int blendedCount)
{
    scene::CSceneManager* manager = node->getSceneManager();
    if (!manager)
        return;
    // The pointer values 1 and 2 are tags that tell the two registrations apart, not addresses,
    // and must never be dereferenced.
    if (opaqueCount > 0)
        manager->registerNodeForRendering(node, opaque, reinterpret_cast<void*>(1), scene::ESNRP_AUTOMATIC,
                                          nullptr, INT_MAX);
    if (blendedCount > 0)
        manager->registerNodeForRendering(node, blended, reinterpret_cast<void*>(2), scene::ESNRP_AUTOMATIC,
                                          nullptr, INT_MAX);
}

void SetPartMaterial(video::IVideoDriver* driver, const boost::intrusive_ptr<video::CMaterial>& material)
{
    driver->setMaterial(material, material ? material->getTechnique() : 255, nullptr);
}

// Draws with whatever material the driver has set, so a caller that does not go through DrawPart
// calls SetPartMaterial first. Indices are 16-bit and cannot reach a vertex above 65535.
void DrawTriangles(video::IVideoDriver* driver, const boost::intrusive_ptr<video::CVertexStreams>& streams,
                   const boost::intrusive_ptr<video::IBuffer>& indexBuffer, int indexCount,
                   std::uint32_t vertexCount)
{
    if (!driver || !streams || indexCount <= 0)
        return;
    const video::CPrimitiveStream primitives(indexBuffer, 0, static_cast<std::uint32_t>(indexCount), 0,
                                             vertexCount, video::EIT_16BIT, video::EPT_TRIANGLES);
    driver->draw(streams, primitives, nullptr, nullptr);
}

void DrawPart(video::IVideoDriver* driver, const boost::intrusive_ptr<video::CMaterial>& material,
              const boost::intrusive_ptr<video::CVertexStreams>& streams,
              const boost::intrusive_ptr<video::IBuffer>& indexBuffer, int indexCount,
              std::uint32_t vertexCount)
{
    // DrawTriangles makes the same check, but SetPartMaterial uses the driver unchecked, and an
    // empty part should not change the driver's material.
    if (!driver || !streams || indexCount <= 0)
        return;
    SetPartMaterial(driver, material);
    DrawTriangles(driver, streams, indexBuffer, indexCount, vertexCount);
}

// Appends to `out` without clearing it, so several parts can be gathered into one list.
void CollectTriangles(const core::CMatrix4<float>& transform,
                      const boost::intrusive_ptr<video::IBuffer>& vertexBuffer, std::uint32_t vertexCount,
                      const boost::intrusive_ptr<video::IBuffer>& indexBuffer, int indexCount,
                      std::vector<core::triangle3d<float>>& out)
{
    if (indexCount <= 0)
        return;
    video::SMapBufferRead vertices(vertexBuffer, video::EBRMA_CLIENT);
    video::SMapBufferRead indices(indexBuffer, video::EBRMA_CLIENT);
    if (!vertices.Pointer || !indices.Pointer)
        return;
    const auto* v = static_cast<const SVertex*>(vertices.Pointer);
    const auto* index = static_cast<const std::uint16_t*>(indices.Pointer);
    // Both counts are cut to what the buffers hold, with getSize in bytes. For an indexCount of 12
    // and an index buffer of 20 bytes, `available` is 10: the loop runs at 0, 3 and 6, and the
    // tenth index is ignored because 9 + 3 exceeds 10.
    vertexCount = std::min<std::uint32_t>(vertexCount, vertexBuffer->getSize() / sizeof(SVertex));
    const int available = static_cast<int>(
        std::min<std::uint32_t>(static_cast<std::uint32_t>(indexCount), indexBuffer->getSize() / 2));
    auto point = [&](std::uint16_t i)
    {
        core::vector3d<float> p(v[i].position[0], v[i].position[1], v[i].position[2]);
        transform.transformVect(p);
        return p;
    };
    for (int i = 0; i + 3 <= available; i += 3)
    {
        const std::uint16_t i0 = index[i];
        const std::uint16_t i1 = index[i + 1];
        const std::uint16_t i2 = index[i + 2];
        // An index out of range drops just this triangle; without the test, `point` would read
        // past the vertex data.
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        // The corners go in reverse order, which flips the winding: indices 4, 5, 6 give the
        // triangle 6, 5, 4, and a normal worked out from the corner order points the other way.
        out.emplace_back(point(i2), point(i1), point(i0));
    }
}

// Copies the owner's current values and sets up no link, so call it again after the owner moves,
// turns or is scaled.
void PushOwnerTransform(CGameObject* owner, scene::ISceneNode* node)
{
    if (!owner || !node)
        return;
    node->setID(owner->GetId());
    node->setPosition(owner->GetPosition());
    node->setScale(owner->GetScale());
    core::CMatrix4<float> rotation;
    // The owner's rotation is in degrees and the matrix takes radians, so 90 becomes about 1.571;
    // the matrix is then converted to the quaternion given to the node.
    rotation.setRotationRadians(owner->GetRotation() * vitrel::core::DEGTORAD);
    core::quaternion q(rotation);
    node->setRotation(q);
}

void SetOwnerNode(CGameObject* owner, scene::ISceneNode* node)
{
    if (!owner || !node)
        return;
    scene::ISceneNode* old = owner->GetSceneNode();
    // When the owner already has this node the block must be skipped, or the node would be removed
    // and dropped just before being stored again.
    if (old && old != node)
    {
        old->remove();
        // The owner may still point into its old scene (level-of-detail nodes, the nodes of its
        // material lists) and updates them every frame. Such a scene is kept, hidden under the new
        // node, and goes with it; one the owner no longer uses is freed now.
        if (!owner->GetLodNodes().empty() || !owner->GetMaterials().empty() ||
            !owner->GetMaterialNodes().empty())
        {
            old->setVisible(false);
            node->addChild(old);
        }
        // Gives up one reference whether or not the old node was kept. It stays last in the block
        // because the node must still be held while it is hidden and moved under its new parent.
        old->drop();
    }
    owner->SetSceneNode(node);
}

} // namespace VolumeNode
