#pragma once

// Geometry of the mesh-style Collada particle systems: the index buffers holding one copy of a
// template mesh's indices per particle, and the built-in star mesh. (Billboards share the
// geometry of `PSBillboardGeometry`.)

#include "engine/video/IBuffer.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace scene
{
class CMeshBuffer;
}
namespace video
{
class IBuffer;
class IVideoDriver;
} // namespace video

namespace ps
{

/// The indices of a mesh-style system's template copies, and how many copies they hold.
struct SCopyIndices
{
    boost::intrusive_ptr<video::IBuffer> Buffer;
    std::int32_t Copies = 0;
};

/// Attribute mask of billboard vertices: Position, TexCoord0, Normal, Color0.
const std::uint32_t PS_BILLBOARD_ATTRIBUTES = 0x60003;
/// Attribute mask of the vertex memory of mesh-style particles: Position, TexCoord0, Normal.
const std::uint32_t PS_MESH_ATTRIBUTES = 0x20003;

/// The built-in star of mesh-style emitters: three unit squares through the origin in the XY, XZ
/// and YZ planes, each twice with opposite normals (24 vertices, 36 indices, mask 0x60003 with
/// positions and normals filled). Null when the driver makes no buffer.
boost::intrusive_ptr<scene::CMeshBuffer> createStarMesh(video::IVideoDriver* driver);

/// The most indices one copy-index buffer holds (what 65536 vertices of 6-index quads need).
const std::uint32_t PS_MAX_COPY_INDICES = 6u * 65536u;

/// The most copies of `templateMesh` whose vertices 16-bit indices can reach (65536 / its vertex
/// count; 0 for a template without vertices), and whose indices together stay within
/// `PS_MAX_COPY_INDICES`.
std::int32_t maxIndexedCopies(const scene::CMeshBuffer& templateMesh);

/// Makes `buffer` (created when null: index buffer, client memory, owned) hold copy q = 0 ..
/// `copies` − 1 of the template's indices, each plus q × the template's vertex count, when
/// `copies` is above `held`; `copies` is capped at `maxIndexedCopies` (logged). `held` becomes the
/// copies the buffer holds. The buffer only grows. False when nothing could be made.
bool growCopyIndexBuffer(video::IVideoDriver* driver, const scene::CMeshBuffer& templateMesh,
                         boost::intrusive_ptr<video::IBuffer>& buffer, std::int32_t& held,
                         std::int64_t copies);

} // namespace ps
} // namespace vitrel
