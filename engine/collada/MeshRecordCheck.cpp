/*
 * Decides whether the mesh records of a geometry loaded from a resource file can be built into
 * draw data, by proving that the memory they refer to lies in that file and that their indices and
 * strides agree. checkMesh covers the mesh record and the lists hanging directly off it.
 * checkMeshGroup then follows one group into its streams and indices, and reads the mesh without
 * testing it again, so it must run only after checkMesh has accepted the same geometry. Both stop
 * at the first failure, log one error and return false. Each memory test ends in liesInFile, which
 * looks a pointer up in the resource arena.
 */
#include "engine/collada/MeshRecordCheck.h"

#include "engine/collada/Arena.h"
#include "engine/collada/File.h"
#include "engine/collada/SGeometry.h"
#include "engine/os/Printer.h"

#include <algorithm>
#include <cstring>

namespace vitrel
{
namespace collada
{

namespace
{

using video::E_VERTEX_ATTRIBUTE;
using Inspection = video::detail::SVertexAttributeTypeInspection;

// The stream is stored unsigned, so a negative one would turn into a huge index; callers test the
// sign first, except for the position in collectMeshAttributes. The attribute must be below 32 to
// fit the mask.
void add(SMeshAttribute* out, std::uint32_t& count, std::uint32_t& mask, std::uint32_t attribute,
         std::int8_t stream)
{
    out[count].Attribute = static_cast<E_VERTEX_ATTRIBUTE>(attribute);
    out[count].Stream = static_cast<std::uint32_t>(stream);
    ++count;
    mask |= 1u << attribute;
}

/// Appends the attributes of `list` from `first` on, up to the first absent one.
void addList(SMeshAttribute* out, std::uint32_t& count, std::uint32_t& mask, std::uint32_t first,
             const std::int8_t* list)
{
    // A gap ends the list: with streams {2, -1, 3, -1} only the first entry is added and stream 3
    // is ignored.
    for (std::uint32_t i = 0; i < 4 && list[i] >= 0; ++i)
        add(out, count, mask, first + i, list[i]);
}

// Subtracting instead of adding offset and size keeps the test free of overflow for any input.
// With start 100 and length 50, offset 120 leaves 30 bytes: a size of 30 passes and 31 fails.
bool inRange(std::uint32_t offset, std::uint64_t size, std::uint32_t start, std::uint64_t length)
{
    return offset >= start && offset - start <= length && size <= length - (offset - start);
}

// Stands in for a null string, which must not reach a %s in the log calls.
const char* text(const res::String& string)
{
    const char* value = string.c_str();
    return value ? value : "";
}

/// Logs why a group cannot be built.
bool refuse(const res::File& file, const SGeometry& geometry, std::uint32_t group, const char* why)
{
    os::Printer::logf(ELL_ERROR, "Mesh group %u of geometry [%s] in file [%s] not built: %s", group,
                      text(geometry.Id), file.getName(), why);
    return false;
}

/// Checks stream `k` of an interleaved block; null when usable, else why not.
const char* checkInterleavedStream(const res::File& file, const SInterleavedVertices& block, std::uint32_t k)
{
    // The three tables carry their own lengths, so the index has to be inside each before any is
    // read.
    if (k >= block.Offsets.size() || k >= block.ValueTypes.size() || k >= block.ComponentCounts.size())
        return "stream index outside the block";
    const std::uint32_t type = block.ValueTypes[k];
    const std::uint32_t components = block.ComponentCounts[k];
    if (type >= video::EVAVT_COUNT)
        return "unknown value type";
    if (components < 1 || components > 4)
        return "component count outside 1 to 4";
    // The value must end within one stride. With a stride of 32, two 4-byte components at offset
    // 24 end at 32 and pass, while at offset 28 they end at 36 and are refused. Together with the
    // check of stride times vertex count in checkMeshGroup, this keeps the value of the last
    // vertex inside the file too.
    if (std::uint64_t(block.Offsets[k]) + components * Inspection::valueSize(type) > block.Stride)
        return "stream value outside the vertex";
    // Dequantisation is optional: a table too short for this stream, or a null entry in it,
    // passes. An entry that is present must have six floats in the file.
    if (k < block.Dequantisation.size() && block.Dequantisation[k] &&
        !liesInFile(file, block.Dequantisation[k].get(), 6 * sizeof(float)))
        return "dequantisation record outside the file";
    return nullptr;
}

/// Checks stream `k` of a mesh whose streams lie apart; null when usable, else why not.
const char* checkSeparateStream(const res::File& file, const SMesh& mesh, std::uint32_t k,
                                std::uint32_t vertexCount)
{
    if (k >= mesh.Count)
        return "stream index outside the stream list";
    const SVertexStreamRecord& stream = mesh.getStreams()[k];
    if (stream.ValueType >= video::EVAVT_COUNT)
        return "unknown value type";
    if (stream.ComponentCount < 1 || stream.ComponentCount > 4)
        return "component count outside 1 to 4";
    // Widened to 64 bits before multiplying, so a large vertex count cannot wrap to a small
    // product and pass the length test.
    const std::uint64_t values = std::uint64_t(vertexCount) * stream.ComponentCount;
    if (stream.ValueCount < values)
        return "stream shorter than the vertex count";
    if (!liesInFile(file, stream.Data.get(), values * Inspection::valueSize(stream.ValueType)))
        return "stream data outside the file";
    return nullptr;
}

/// Why an index of the group is unusable: one at or past the vertex count, or one outside the
/// group's lowest-to-highest range (draws and batching take only that range of vertices); null
/// when every index is usable.
template <class T>
const char* checkIndices(const std::uint8_t* data, std::uint32_t count, std::uint32_t limit,
                         std::uint32_t lowest, std::uint32_t highest)
{
    for (std::uint32_t i = 0; i < count; ++i)
    {
        T index;
        // Copied out because the data is a plain byte pointer with no promise of alignment for T.
        std::memcpy(&index, data + i * sizeof(T), sizeof(T));
        if (index >= limit)
            return "index beyond the vertex count";
        // With a range of 10 to 20 and 100 vertices, index 25 exists but is still refused here.
        if (index < lowest || index > highest)
            return "index outside the group's lowest to highest index";
    }
    return nullptr;
}

} // namespace

// Position is added whatever its sign, so a caller that uses the streams must refuse a negative
// one first, as checkMeshGroup does. The array needs room for 18 entries: position, four each of
// texture coordinates, tangents and binormals, and five single attributes.
std::uint32_t collectMeshAttributes(const SMeshBuffer& group, SMeshAttribute* out, std::uint32_t& mask)
{
    std::uint32_t count = 0;
    mask = 0;
    add(out, count, mask, video::EVA_POSITION, group.Position);
    addList(out, count, mask, video::EVA_TEXCOORD0, group.TexCoord);
    if (group.Normal >= 0)
        add(out, count, mask, video::EVA_NORMAL, group.Normal);
    if (group.Color0 >= 0)
        add(out, count, mask, video::EVA_COLOR0, group.Color0);
    if (group.Color1 >= 0)
        add(out, count, mask, video::EVA_COLOR1, group.Color1);
    addList(out, count, mask, video::EVA_TANGENT0, group.Tangent);
    addList(out, count, mask, video::EVA_BINORMAL0, group.Binormal);
    if (group.SkinWeights >= 0)
        add(out, count, mask, video::EVA_SKIN_WEIGHTS, group.SkinWeights);
    if (group.SkinIndices >= 0)
        add(out, count, mask, video::EVA_SKIN_INDICES, group.SkinIndices);
    return count;
}

// Count means vertices in an interleaved mesh but streams in a separate one. There the vertices
// come from the position stream, at three values each: 3000 values give 1000 vertices. An index
// past the stream list gives 0.
std::uint32_t getMeshVertexCount(const SMesh& mesh, std::uint32_t position)
{
    if (mesh.Interleaved)
        return mesh.Count;
    return position < mesh.Count ? mesh.getStreams()[position].ValueCount / 3 : 0;
}

bool liesInFile(const res::File& file, const void* memory, std::uint64_t size)
{
    // An empty range passes even with a null pointer, so a true result does not allow reading
    // through the pointer unless the size was above 0.
    if (size == 0)
        return true;
    if (!memory || !res::Arena::Base)
        return false;
    res::Arena& arena = res::Arena::Instance();
    const std::uint32_t offset = arena.offsetOf(memory);
    if (!offset)
        return false;
    if (file.getImageOffset() && inRange(offset, size, file.getImageOffset(), file.getImageSize()))
        return true;
    // Blocks in buffers of their own are arena ranges of their own; blocks read in one piece share
    // the range that begins with block 0.
    const std::uint32_t blocks =
        file.areBlocksSeparate() ? file.getBlockCount() : std::min(file.getBlockCount(), 1u);
    // The memory must fit whole in a single range; one that starts in one block and ends in
    // another is refused.
    for (std::uint32_t k = 0; k < blocks; ++k)
    {
        const std::uint32_t start = file.getBlockOffset(k);
        if (start && inRange(offset, size, start, arena.sizeOf(start)))
            return true;
    }
    return false;
}

bool checkMesh(const res::File& file, const SGeometry& geometry)
{
    // The order of the tests matters: each one reads only fields that an earlier test has shown to
    // lie in the file. A negative group count is caught before it can be widened into a size.
    const SMesh* mesh = geometry.Mesh.get();
    const char* why = nullptr;
    if (!mesh)
        why = "no mesh record";
    else if (!liesInFile(file, mesh, sizeof(SMesh)))
        why = "mesh record outside the file";
    else if (mesh->GroupCount < 0 || !liesInFile(file, mesh->Groups.get(),
                                                 std::uint64_t(mesh->getGroupCount()) * sizeof(SMeshBuffer)))
        why = "group list outside the file";
    else if (mesh->Interleaved && !liesInFile(file, mesh->getInterleaved(), sizeof(SInterleavedVertices)))
        why = "interleaved vertex record outside the file";
    else if (!mesh->Interleaved &&
             !liesInFile(file, mesh->getStreams(), std::uint64_t(mesh->Count) * sizeof(SVertexStreamRecord)))
        why = "stream list outside the file";
    if (!why)
        return true;
    os::Printer::logf(ELL_ERROR, "Mesh of geometry [%s] in file [%s] not built: %s", text(geometry.Id),
                      file.getName(), why);
    return false;
}

// The group index is not tested here; it must be below the mesh's group count, whose records
// checkMesh has bounded.
bool checkMeshGroup(const res::File& file, const SGeometry& geometry, std::uint32_t group)
{
    const SMesh& mesh = *geometry.Mesh.get();
    SMeshBuffer& record = mesh.Groups.get()[group];
    if (record.Primitive >= SMeshBuffer::EP_COUNT)
        return refuse(file, geometry, group, "unknown primitive code");
    if (record.Position < 0)
        return refuse(file, geometry, group, "no position stream");

    const SInterleavedVertices* block = mesh.getInterleaved();
    if (block)
    {
        // The tables themselves must lie in the file before checkInterleavedStream reads their
        // elements.
        const std::uint32_t* arrays[3] = {block->Offsets.data(), block->ValueTypes.data(),
                                          block->ComponentCounts.data()};
        const std::uint32_t counts[3] = {block->Offsets.size(), block->ValueTypes.size(),
                                         block->ComponentCounts.size()};
        for (int a = 0; a < 3; ++a)
        {
            if (!liesInFile(file, arrays[a], std::uint64_t(counts[a]) * 4))
                return refuse(file, geometry, group, "stream table outside the file");
        }
        if (!liesInFile(file, block->Dequantisation.data(), std::uint64_t(block->Dequantisation.size()) * 4))
            return refuse(file, geometry, group, "dequantisation table outside the file");
        if (block->Stride == 0 || block->Stride >= 0x10000)
            return refuse(file, geometry, group, "vertex stride outside 1 to 65535");
        if (!liesInFile(file, block->Data.get(), std::uint64_t(block->Stride) * mesh.Count))
            return refuse(file, geometry, group, "vertex data outside the file");
    }

    const std::uint32_t position = static_cast<std::uint32_t>(record.Position);
    if (!block && position >= mesh.Count)
        return refuse(file, geometry, group, "stream index outside the stream list");
    // Separate streams are all measured against the count taken from the position stream, so a
    // two-component stream beside 1000 positions needs at least 2000 values.
    const std::uint32_t vertexCount = getMeshVertexCount(mesh, position);

    SMeshAttribute attributes[MaxMeshAttributes];
    std::uint32_t mask = 0;
    const std::uint32_t attributeCount = collectMeshAttributes(record, attributes, mask);
    for (std::uint32_t a = 0; a < attributeCount; ++a)
    {
        const char* why = block ? checkInterleavedStream(file, *block, attributes[a].Stream)
                                : checkSeparateStream(file, mesh, attributes[a].Stream, vertexCount);
        if (why)
            return refuse(file, geometry, group, why);
    }

    // The range also bounds the vertices of an unindexed group.
    if (record.MinIndex > record.MaxIndex || record.MaxIndex >= vertexCount)
        return refuse(file, geometry, group, "index range outside the vertices");
    // Unindexed groups are done here. A mesh without vertices never gets this far, because any
    // highest index is at or past a count of 0.
    if (record.IndexCount == 0)
        return true;
    // In 32 bits, 0x80000000 two-byte indices would wrap to a size of 0, which liesInFile accepts.
    const std::uint64_t indexBytes = std::uint64_t(record.IndexCount) * record.getIndexBytes();
    if (!liesInFile(file, record.Indices.get(), indexBytes))
        return refuse(file, geometry, group, "index data outside the file");
    // A group whose index buffer exists passed this scan when the buffer was made.
    if (file.getObject(record.IndexBuffer))
        return true;
    const char* why = record.is32Bit()
                          ? checkIndices<std::uint32_t>(record.Indices.get(), record.IndexCount, vertexCount,
                                                        record.MinIndex, record.MaxIndex)
                          : checkIndices<std::uint16_t>(record.Indices.get(), record.IndexCount, vertexCount,
                                                        record.MinIndex, record.MaxIndex);
    return why ? refuse(file, geometry, group, why) : true;
}

} // namespace collada
} // namespace vitrel
