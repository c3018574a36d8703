#pragma once

#include "engine/core/vector3d.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace core
{
template <class T>
class CMatrix4;
} // namespace core
namespace video
{
class CMaterial;
class CVertexStreams;
class IBuffer;
class IVideoDriver;
} // namespace video
} // namespace vitrel

/// The geometry of the ray nodes (bullet tracers, laser beams): two quads of eight vertices in one
/// client-memory vertex buffer, each vertex a position (3 floats), a texture coordinate (2 floats)
/// and a colour (4 bytes), and twelve 16-bit indices. The nodes rewrite the positions in place
/// before each draw.
namespace RayQuads
{

constexpr int NUM_VERTICES = 8;
constexpr int NUM_INDICES = 12;
constexpr int VERTEX_SIZE = 24;

/// Allocates `streams`, then, with a driver and streams, the vertex buffer (positions 0,
/// `texCoords`, colours white) bound to them and the index buffer holding `indices`. Without a
/// driver or streams the buffers stay null.
void Create(vitrel::video::IVideoDriver* driver, const float (&texCoords)[NUM_VERTICES][2],
            const std::uint16_t (&indices)[NUM_INDICES],
            boost::intrusive_ptr<vitrel::video::CVertexStreams>& streams,
            boost::intrusive_ptr<vitrel::video::IBuffer>& vertexBuffer,
            boost::intrusive_ptr<vitrel::video::IBuffer>& indexBuffer);

/// Writes the position of vertex `index` into the vertex data `vertices`.
void WritePosition(std::uint8_t* vertices, int index, const vitrel::core::vector3d<float>& position);

/// Draws both quads with `material` (technique 255 without one) at `world`.
void Draw(vitrel::video::IVideoDriver* driver, const vitrel::core::CMatrix4<float>& world,
          const boost::intrusive_ptr<vitrel::video::CMaterial>& material,
          const boost::intrusive_ptr<vitrel::video::CVertexStreams>& streams,
          const boost::intrusive_ptr<vitrel::video::IBuffer>& indexBuffer);

} // namespace RayQuads
