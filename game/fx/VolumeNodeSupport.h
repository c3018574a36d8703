#pragma once

#include "engine/core/matrix4.h"
#include "engine/core/triangle3d.h"
#include "engine/video/SColor.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <vector>

class CGameObject;

namespace vitrel
{
namespace scene
{
class CSceneManager;
class ISceneNode;
} // namespace scene
namespace video
{
class CMaterial;
class CVertexStreams;
class IBuffer;
class IVideoDriver;
} // namespace video
} // namespace vitrel

/// What the box, cylinder and plane volume nodes share: their vertex layout, the two shared
/// unlit materials, client-memory buffers, registration in the debug displays, drawing, triangle
/// collection and the push of the owner object's transform. Main thread only.
namespace VolumeNode
{

/// One vertex: position and colour (red, green, blue, alpha bytes), 16 bytes.
struct SVertex
{
    float position[3];
    vitrel::video::SColor color;
};
static_assert(sizeof(SVertex) == 16, "a volume vertex is 16 bytes");

/// Buffer usage kept in client memory without a graphics-library buffer object.
constexpr int ClientMemoryUsage = 4;

/// The level's debug displays (`CLevel::s_bDebugCol`, `CLevel::s_bDebugTrigger`): the collision
/// display shows the volumes, the trigger display the boxes of trigger objects.
bool IsCollisionDisplayOn();
bool IsTriggerDisplayOn();

/// The shared instances of "Unlit Non Textured" (opaque) and "Unlit Non Textured Blend"
/// (blended), made on first request.
void GetSharedMaterials(vitrel::video::IVideoDriver* driver,
                        boost::intrusive_ptr<vitrel::video::CMaterial>& opaque,
                        boost::intrusive_ptr<vitrel::video::CMaterial>& blended);

/// Position and colour streams over `vertexBuffer` (stride 16), with `vertexCount` vertices.
boost::intrusive_ptr<vitrel::video::CVertexStreams>
MakeStreams(const boost::intrusive_ptr<vitrel::video::IBuffer>& vertexBuffer, std::uint32_t vertexCount);

/// A client-memory buffer of `type` (0 vertex, 1 index) owning `size` zeroed bytes (none for 0).
boost::intrusive_ptr<vitrel::video::IBuffer> MakeBuffer(vitrel::video::IVideoDriver* driver, int type,
                                                        std::uint32_t size);
/// Gives `buffer` a new zeroed region of `size` bytes that it owns.
void ResetBuffer(const boost::intrusive_ptr<vitrel::video::IBuffer>& buffer, std::uint32_t size);

/// Registers each part that has indices: the opaque one with data 1, the blended one with data 2.
void RegisterParts(vitrel::scene::ISceneNode* node,
                   const boost::intrusive_ptr<vitrel::video::CMaterial>& opaque, int opaqueCount,
                   const boost::intrusive_ptr<vitrel::video::CMaterial>& blended, int blendedCount);

/// Makes `material` the driver's current one with its own technique (255 for none).
void SetPartMaterial(vitrel::video::IVideoDriver* driver,
                     const boost::intrusive_ptr<vitrel::video::CMaterial>& material);

/// Draws `indexCount` 16-bit indices of `indexBuffer` as triangles with the current material.
void DrawTriangles(vitrel::video::IVideoDriver* driver,
                   const boost::intrusive_ptr<vitrel::video::CVertexStreams>& streams,
                   const boost::intrusive_ptr<vitrel::video::IBuffer>& indexBuffer, int indexCount,
                   std::uint32_t vertexCount);

/// Sets the material and draws `indexCount` 16-bit indices of `indexBuffer` as triangles.
void DrawPart(vitrel::video::IVideoDriver* driver,
              const boost::intrusive_ptr<vitrel::video::CMaterial>& material,
              const boost::intrusive_ptr<vitrel::video::CVertexStreams>& streams,
              const boost::intrusive_ptr<vitrel::video::IBuffer>& indexBuffer, int indexCount,
              std::uint32_t vertexCount);

/// Appends the triangles of the first `indexCount` indices, each carried by `transform`, with
/// the corners in the reverse of the index order. Indices past the vertices are skipped.
void CollectTriangles(const vitrel::core::CMatrix4<float>& transform,
                      const boost::intrusive_ptr<vitrel::video::IBuffer>& vertexBuffer,
                      std::uint32_t vertexCount,
                      const boost::intrusive_ptr<vitrel::video::IBuffer>& indexBuffer, int indexCount,
                      std::vector<vitrel::core::triangle3d<float>>& out);

/// Gives `node` the owner's id, position, scale and rotation (Euler degrees made a quaternion).
void PushOwnerTransform(CGameObject* owner, vitrel::scene::ISceneNode* node);

/// Makes `node` (not null) the owner's scene node. The node the owner had is dropped, or, while
/// the owner still uses nodes of it, hung hidden under `node`.
void SetOwnerNode(CGameObject* owner, vitrel::scene::ISceneNode* node);

/// True when the colour is fully opaque.
inline bool IsOpaque(vitrel::video::SColor color)
{
    return color.getAlpha() == 255;
}

} // namespace VolumeNode
