#pragma once

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{
class CMaterial;
class CPrimitiveStream;
class IVideoDriver;
} // namespace video
namespace scene
{
class CMeshBuffer;
}

namespace core
{

/// Copies elements 0 to min(both array sizes) − 1 of parameter `srcId` of `src` into parameter
/// `dstId` of `dst` through the typed setters (a setter refuses another type, and only a changed
/// value marks `dst` dirty). ubyte, float2x2 and float3x3 values are not copied. Returns true.
bool copyParameter(video::CMaterial& dst, std::uint16_t dstId, const video::CMaterial& src,
                   std::uint16_t srcId);

/// Copies the material-bound parameters of pass 0 of both materials' current techniques, slot by
/// slot of the destination pass's shader (vertex stage, then fragment stage); slots bound to
/// global parameters on either side are skipped.
void copyMaterialParameters(video::CMaterial& dst, const video::CMaterial& src);
/// The same over pass 0 of the given techniques.
void copyMaterialParameters(video::CMaterial& dst, std::uint8_t dstTechnique, const video::CMaterial& src,
                            std::uint8_t srcTechnique);

/// Whether parameter `aId` of `a` and `bId` of `b` hold equal values: same array size and value
/// type, and every element equal (colorf within 1e-6 per component, samplers and lights by object,
/// matrices when both are flagged identity or all elements are equal).
bool compareParameter(const video::CMaterial& a, std::uint16_t aId, const video::CMaterial& b,
                      std::uint16_t bId);

/// Writes primitives [firstPrimitive, endPrimitive) of `src` (all vertices of a non-indexed source)
/// as a 16-bit triangle list into `dst`'s index buffer from triangle `dstFirstTriangle` on, each
/// index raised by `vertexOffset` with 16-bit wrap-around. Quads and quad strips get one
/// degenerate triangle per primitive, so the room reserved for them holds nothing drawable.
/// Returns false, writing nothing, when a read or write would leave either index buffer.
bool overridePrimitiveStream(const video::CPrimitiveStream& src, std::uint32_t firstPrimitive,
                             std::uint32_t endPrimitive, video::CPrimitiveStream& dst,
                             std::uint32_t dstFirstTriangle, int vertexOffset);

/// A copy of `meshBuffer` whose float texture coordinates, float normals and (with
/// `quantizePositions`) float positions are stored as 16-bit integers (normals as 8-bit without
/// `shortNormals`) with a per-axis scale and centre in the streams' dequantisation table. Streams
/// of one source buffer are interleaved into one new buffer; the indices are shared. Null, with a
/// log line, when a source stream does not hold all the vertices.
boost::intrusive_ptr<scene::CMeshBuffer> createQuantizedBuffer(const scene::CMeshBuffer& meshBuffer,
                                                               bool shortNormals, bool quantizePositions,
                                                               video::IVideoDriver* driver);

} // namespace core
} // namespace vitrel
