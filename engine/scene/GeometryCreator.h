#pragma once

#include "engine/core/dimension2d.h"
#include "engine/video/SColor.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{
class CImage;
class CMaterial;
class CMaterialVertexAttributeMap;
class IVideoDriver;
} // namespace video
namespace scene
{

class CMesh;

// Simple meshes built in code. Each returns a new mesh (the caller's only reference) whose 16-bit
// indexed triangle buffers carry a stream for every attribute of `vertexAttributeMask`; only
// Position, TexCoord0, Normal and Color0 are written. Buffers have no material (the hill plane
// takes its caller's). Inputs whose index loops would not fit the buffers give null with a log line.

/// A cube of edge `size` centred on the origin: 24 vertices, 36 indices.
boost::intrusive_ptr<CMesh> createCubeMesh(std::uint32_t vertexAttributeMask, video::IVideoDriver* driver,
                                           float size);
/// A UV sphere of `polyCountX` segments around and `polyCountY` from pole to pole (at least 2 each,
/// reduced so that indices stay within 16 bits).
boost::intrusive_ptr<CMesh> createSphereMesh(std::uint32_t vertexAttributeMask, video::IVideoDriver* driver,
                                             float radius, std::uint32_t polyCountX,
                                             std::uint32_t polyCountY);
/// A cylinder on the XZ plane from y 0 to `length`, its top shifted by `oblique` along x.
boost::intrusive_ptr<CMesh> createCylinderMesh(std::uint32_t vertexAttributeMask, video::IVideoDriver* driver,
                                               float radius, float length, std::uint32_t tesselation,
                                               const video::SColor& color, bool closeTop, float oblique);
/// A cylinder shaft with a cone head whose tip is at y = `height`: two buffers.
boost::intrusive_ptr<CMesh> createArrowMesh(std::uint32_t vertexAttributeMask, video::IVideoDriver* driver,
                                            std::uint32_t tesselationCylinder, std::uint32_t tesselationCone,
                                            float height, float cylinderHeight, float widthCylinder,
                                            float widthCone, video::SColor vtxColor0,
                                            video::SColor vtxColor1);
/// A plane of tiles on XZ centred on the origin, raised in sine hills.
boost::intrusive_ptr<CMesh> createHillPlaneMesh(
    std::uint32_t vertexAttributeMask, video::IVideoDriver* driver, const core::dimension2d<float>& tileSize,
    const core::dimension2d<std::uint32_t>& tileCount, const boost::intrusive_ptr<video::CMaterial>& material,
    const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map, float hillHeight,
    const core::dimension2d<float>& countHills, const core::dimension2d<float>& textureRepeatCount);
/// Terrains are not built from images here: always null.
boost::intrusive_ptr<CMesh> createTerrainMesh(const boost::intrusive_ptr<video::CImage>& texture,
                                              const boost::intrusive_ptr<video::CImage>& heightmap,
                                              const core::dimension2d<float>& stretchSize, float maxHeight,
                                              video::IVideoDriver* driver,
                                              const core::dimension2d<std::int32_t>& defaultVertexBlockSize,
                                              bool debugBorders);

} // namespace scene
} // namespace vitrel
