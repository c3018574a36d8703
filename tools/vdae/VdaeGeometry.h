#pragma once

// Geometry records of resource images: the geometries library with each geometry's mesh, its
// vertex streams (interleaved in one block, or apart) and its primitive groups, written at the
// format's offsets.

#include "tools/vdae/VdaeWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{

/// One vertex stream: its layout and, for a stream of its own, its data.
struct VdaeStream
{
    std::uint32_t valueType = 6;
    std::uint32_t components = 3;
    /// Interleaved: byte offset within a vertex.
    std::uint32_t offset = 0;
    /// Apart: the value count written (components × vertices when 0).
    std::uint32_t valueCount = 0;
    /// Apart: the stream's bytes.
    std::vector<std::uint8_t> data;
    /// Interleaved: a dequantisation record (scale x, y, z, offset x, y, z) when set.
    bool dequantised = false;
    float dequantisation[6] = {1, 1, 1, 0, 0, 0};
};

/// One primitive group. Stream indices are −1 when absent.
struct VdaeGroup
{
    std::uint32_t primitive = 0;
    std::int8_t position = 0;
    std::int8_t normal = -1;
    std::int8_t color0 = -1;
    std::int8_t color1 = -1;
    std::int8_t texCoord[4] = {-1, -1, -1, -1};
    std::int8_t binormal[4] = {-1, -1, -1, -1};
    std::int8_t tangent[4] = {-1, -1, -1, -1};
    std::int8_t skinWeights = -1;
    std::int8_t skinIndices = -1;
    /// Written as 16-bit values when the largest is below 65536, else as 32-bit values.
    std::vector<std::uint32_t> indices;
    /// Smallest and largest index; taken from `indices` unless `explicitRange`.
    bool explicitRange = false;
    std::uint32_t minIndex = 0;
    std::uint32_t maxIndex = 0;
};

/// A geometry and its mesh.
struct VdaeGeometry
{
    std::string id;
    /// The record's "no mesh of this file" word.
    std::uint32_t external = 0;
    bool interleaved = true;
    /// Interleaved: vertex count and stride, and the block's bytes.
    std::uint32_t vertexCount = 0;
    std::uint32_t stride = 12;
    std::vector<std::uint8_t> vertexData;
    std::vector<VdaeStream> streams;
    std::vector<VdaeGroup> groups;
    float min[3] = {0, 0, 0};
    float max[3] = {0, 0, 0};
};

/// Where a written geometry's records lie.
struct VdaeGeometryPlaces
{
    VdaePlace geometry;
    VdaePlace mesh;
    /// The interleaved block record, or the array of stream records.
    VdaePlace vertices;
    /// The vertex data of an interleaved block.
    VdaePlace vertexData;
    std::vector<VdaePlace> groups;
    std::vector<VdaePlace> indexData;
};

/// The vertex inputs of one pass of a bound material: pairs {shader attribute, stream attribute}.
struct VdaePassInputs
{
    std::vector<std::uint8_t> pairs;
    /// The pair count written; −1 writes pairs.size() / 2.
    std::int64_t count = -1;
};

/// The vertex inputs of one technique of a bound material.
struct VdaeTechniqueInputs
{
    std::string technique;
    std::vector<VdaePassInputs> passes;
};

/// A bound-material record (60 bytes) naming material `materialIndex` of this file, with the
/// vertex-input list of each driver family `lists[i]` at offset 20 + 8 i.
VdaePlace writeBoundMaterial(VdaeWriter& writer, std::uint32_t materialIndex,
                             const std::vector<std::vector<VdaeTechniqueInputs>>& lists);

/// Writes `geometries` as the root's geometries library (root words 100 and 104).
std::vector<VdaeGeometryPlaces> writeGeometries(VdaeWriter& writer,
                                                const std::vector<VdaeGeometry>& geometries);

/// The bytes of `values` as 32-bit floats.
std::vector<std::uint8_t> floatBytes(const std::vector<float>& values);

} // namespace testsupport
