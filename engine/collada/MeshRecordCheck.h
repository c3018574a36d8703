#pragma once

#include "engine/video/EVertexAttributes.h"

#include <cstdint>

namespace vitrel
{
namespace res
{
class File;
}

namespace collada
{

struct SGeometry;
struct SMesh;
struct SMeshBuffer;

/// One vertex attribute of a primitive group and the mesh stream that feeds it.
struct SMeshAttribute
{
    video::E_VERTEX_ATTRIBUTE Attribute;
    std::uint32_t Stream;
};

/// Most attributes a group can name: Position, four texture coordinates, normal, two colours,
/// four tangents, four binormals, skin weights and indices.
constexpr std::uint32_t MaxMeshAttributes = 18;

/// The attributes `group` names, in ascending attribute order (the order the vertex streams
/// take them): Position, TexCoord0–3 up to the first absent one, Normal, Color0, Color1 when
/// present, Tangent0–3 and Binormal0–3 each up to the first absent one, SkinWeights and
/// SkinIndices when present. Returns the count and sets `mask` to their attribute bits.
std::uint32_t collectMeshAttributes(const SMeshBuffer& group, SMeshAttribute* out, std::uint32_t& mask);

/// The vertex count of `mesh`: the interleaved block's count, or the Position stream's value
/// count ÷ 3 for a mesh whose streams lie apart (`position` is the group's Position stream).
std::uint32_t getMeshVertexCount(const SMesh& mesh, std::uint32_t position);

/// True when `size` bytes from `memory` lie in the image or an on-demand block of `file`.
bool liesInFile(const res::File& file, const void* memory, std::uint64_t size);

/// True when the mesh record of `geometry` and its group array lie in `file`; else logs why,
/// naming the file and the geometry.
bool checkMesh(const res::File& file, const SGeometry& geometry);

/// True when primitive group `group` of `geometry`'s mesh (which passed `checkMesh`) can be
/// built into a mesh buffer: a known primitive code, streams that exist with value types 0–6,
/// 1–4 components and values within the vertex, vertex and index data inside the file, streams
/// long enough for the vertex count and every index below it. The indices are scanned once per
/// group and loaded file: a group whose index buffer was already made passed before. Else logs
/// one error naming the file, the geometry and the group.
bool checkMeshGroup(const res::File& file, const SGeometry& geometry, std::uint32_t group);

} // namespace collada
} // namespace vitrel
