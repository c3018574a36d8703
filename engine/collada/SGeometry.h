#pragma once

#include "engine/collada/ObjectSlot.h"
#include "engine/collada/RelPtr.h"

#include <cstddef>
#include <cstdint>

// Geometry and controller records of a loaded resource image, read in place.

namespace vitrel
{
namespace scene
{
class CMeshBuffer;
}
namespace video
{
class IBuffer;
}

namespace collada
{

struct SMesh;
struct SSkin;

/// The vertex data of a mesh whose attributes are interleaved in one block (44 bytes). Stream k
/// is entry k of each array; the arrays are counted like every array of the image.
struct SInterleavedVertices
{
    /// Bytes of one vertex (below 65536).
    std::uint32_t Stride;
    /// Byte offset of each stream within a vertex.
    res::vector<std::uint32_t> Offsets;
    /// `video::E_VERTEX_ATTRIBUTE_VALUE_TYPE` of each stream.
    res::vector<std::uint32_t> ValueTypes;
    res::vector<std::uint32_t> ComponentCounts;
    /// Per stream null, or six floats: scale x, y, z, then offset x, y, z.
    res::vector<res::RelPtr<float>> Dequantisation;
    /// Stride × vertex count bytes.
    res::RelPtr<std::uint8_t> Data;
    /// The vertex buffer made from the data, shared by every group (run time).
    res::ObjectSlot<video::IBuffer> Buffer;
};

/// One attribute stream of a mesh whose attributes lie apart (20 bytes).
struct SVertexStreamRecord
{
    std::uint32_t ValueType;
    std::uint32_t ComponentCount;
    /// Values in the data; the Position stream's count ÷ 3 is the mesh's vertex count.
    std::uint32_t ValueCount;
    res::RelPtr<std::uint8_t> Data;
    /// The vertex buffer made from this stream (run time).
    res::ObjectSlot<video::IBuffer> Buffer;
};

/// One primitive group of a mesh, drawn as one mesh buffer (56 bytes). Stream indices are
/// signed bytes; a negative index marks the attribute absent.
struct SMeshBuffer
{
    enum E_PRIMITIVE : std::uint32_t
    {
        EP_TRIANGLES = 0,
        EP_TRIANGLE_STRIP,
        EP_LINES,
        EP_LINE_STRIP,
        EP_LINE_LOOP,
        EP_COUNT
    };

    std::uint32_t Primitive;
    std::uint32_t m_cell4[2];
    std::int8_t Position;
    std::int8_t Normal;
    std::int8_t Color0;
    std::int8_t Color1;
    /// The first negative entry ends each of these lists.
    std::int8_t TexCoord[4];
    std::int8_t Binormal[4];
    std::int8_t Tangent[4];
    std::int8_t SkinWeights;
    std::int8_t SkinIndices;
    std::uint8_t m_pad30[2];
    /// Smallest and largest vertex index the group uses; indices are 16-bit when the largest is
    /// below 65536, else 32-bit.
    std::uint32_t MinIndex;
    std::uint32_t MaxIndex;
    std::uint32_t IndexCount;
    res::RelPtr<std::uint8_t> Indices;
    /// The index buffer made from the data (run time).
    res::ObjectSlot<video::IBuffer> IndexBuffer;
    /// The mesh buffer shared by every mesh of the geometry that shares buffers (run time).
    res::ObjectSlot<scene::CMeshBuffer> MeshBuffer;

    bool is32Bit() const { return MaxIndex >= 0x10000u; }
    std::uint32_t getIndexBytes() const { return is32Bit() ? 4u : 2u; }
};

/// The mesh data of a geometry (44 bytes).
struct SMesh
{
    /// Non-zero: every attribute lies in one interleaved block.
    std::uint32_t Interleaved;
    /// Interleaved: the vertex count; apart: the number of stream records.
    std::uint32_t Count;
    /// `SInterleavedVertices` or an array of `SVertexStreamRecord`.
    res::RelPtr<void> Vertices;
    std::int32_t GroupCount;
    res::RelPtr<SMeshBuffer> Groups;
    float Min[3];
    float Max[3];

    SInterleavedVertices* getInterleaved() const
    {
        return Interleaved ? Vertices.as<SInterleavedVertices>() : nullptr;
    }
    SVertexStreamRecord* getStreams() const
    {
        return Interleaved ? nullptr : Vertices.as<SVertexStreamRecord>();
    }
    std::uint32_t getGroupCount() const
    {
        return GroupCount > 0 ? static_cast<std::uint32_t>(GroupCount) : 0u;
    }
};

/// A geometry of the geometries library (16 bytes).
struct SGeometry
{
    res::String Id;
    std::uint32_t m_cell4;
    /// Non-zero: the record carries no mesh of this file.
    std::uint32_t External;
    res::RelPtr<SMesh> Mesh;
};

/// A morph controller's record: its targets and their default weights.
struct SMorph
{
    enum : std::int32_t
    {
        /// The base weight is 1 minus the sum of the target weights.
        EMM_NORMALIZED = 0
    };

    /// "#" and the id of the base geometry or controller.
    res::String Source;
    /// `EMM_NORMALIZED`, or any other value: relative (the targets are added to the base).
    std::int32_t Method;
    std::uint32_t m_cell8[2];
    std::uint32_t TargetCount;
    /// In the file geometry indices; after post-load processing references to the geometries.
    res::RelPtr<res::RelPtr<SGeometry>> Targets;
    std::uint32_t m_cell24;
    /// One default weight per target.
    res::RelPtr<float> Weights;
};

/// A controller of the controllers library (12 bytes); its id is its second word.
struct SController
{
    enum E_KIND : std::uint32_t
    {
        EK_SKIN = 0,
        EK_MORPH = 1
    };

    SSkin* getSkin() const { return Kind == EK_SKIN ? Record.as<SSkin>() : nullptr; }
    SMorph* getMorph() const { return Kind == EK_MORPH ? Record.as<SMorph>() : nullptr; }

    std::uint32_t Kind;
    res::String Id;
    res::RelPtr<void> Record;
};

static_assert(sizeof(SInterleavedVertices) == 44 && offsetof(SInterleavedVertices, Offsets) == 4 &&
                  offsetof(SInterleavedVertices, ValueTypes) == 12 &&
                  offsetof(SInterleavedVertices, ComponentCounts) == 20 &&
                  offsetof(SInterleavedVertices, Dequantisation) == 28 &&
                  offsetof(SInterleavedVertices, Data) == 36 && offsetof(SInterleavedVertices, Buffer) == 40,
              "SInterleavedVertices layout");
static_assert(sizeof(SVertexStreamRecord) == 20 && offsetof(SVertexStreamRecord, ValueCount) == 8 &&
                  offsetof(SVertexStreamRecord, Data) == 12 && offsetof(SVertexStreamRecord, Buffer) == 16,
              "SVertexStreamRecord layout");
static_assert(sizeof(SMeshBuffer) == 56 && offsetof(SMeshBuffer, Position) == 12 &&
                  offsetof(SMeshBuffer, TexCoord) == 16 && offsetof(SMeshBuffer, Binormal) == 20 &&
                  offsetof(SMeshBuffer, Tangent) == 24 && offsetof(SMeshBuffer, SkinWeights) == 28 &&
                  offsetof(SMeshBuffer, MinIndex) == 32 && offsetof(SMeshBuffer, IndexCount) == 40 &&
                  offsetof(SMeshBuffer, Indices) == 44 && offsetof(SMeshBuffer, IndexBuffer) == 48 &&
                  offsetof(SMeshBuffer, MeshBuffer) == 52,
              "SMeshBuffer layout");
static_assert(sizeof(SMesh) == 44 && offsetof(SMesh, GroupCount) == 12 && offsetof(SMesh, Groups) == 16 &&
                  offsetof(SMesh, Min) == 20 && offsetof(SMesh, Max) == 32,
              "SMesh layout");
static_assert(sizeof(SGeometry) == 16 && offsetof(SGeometry, External) == 8 &&
                  offsetof(SGeometry, Mesh) == 12,
              "SGeometry layout");
static_assert(sizeof(SMorph) == 32 && offsetof(SMorph, TargetCount) == 16 &&
                  offsetof(SMorph, Targets) == 20 && offsetof(SMorph, Weights) == 28,
              "SMorph layout");
static_assert(sizeof(SController) == 12 && offsetof(SController, Id) == 4 &&
                  offsetof(SController, Record) == 8,
              "SController layout");

} // namespace collada
} // namespace vitrel
