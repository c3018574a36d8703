/*
 * Writes geometries and bound materials as records of a resource image, and hands back the places
 * of what it wrote so that a caller can reach single records afterwards. A geometry leads to one
 * mesh, which holds either one interleaved vertex block or an array of separate streams, followed
 * in both cases by primitive groups and bounds. Raw vertex, index and input bytes go through one
 * packing helper and are then tied to their record by a reference. Places taken early are used
 * again after later allocations, so they have to stay valid while the writer grows.
 */
#include "tools/vdae/VdaeGeometry.h"

#include <algorithm>
#include <cstring>

namespace testsupport
{

namespace
{

// These sizes are both allocation sizes and array strides, so a field added to a record must stay
// within them. In the mesh the bounds already end exactly at 44: three floats from offset 32.
const std::uint32_t GeometrySize = 16;
const std::uint32_t MeshSize = 44;
const std::uint32_t InterleavedSize = 44;
const std::uint32_t StreamSize = 20;
const std::uint32_t GroupSize = 56;

std::uint32_t valueSize(std::uint32_t type)
{
    // Bytes per single component, not per vertex: types 0 and 1 take one, 2 and 3 take two, and
    // the others four.
    return type <= 1 ? 1 : type <= 3 ? 2 : 4;
}

/// Writes `bytes` into fresh data; their place (nothing for no bytes).
VdaePlace writeBytes(VdaeWriter& writer, const std::vector<std::uint8_t>& bytes)
{
    const VdaePlace at = writer.alloc(static_cast<std::uint32_t>(bytes.size()));
    // Packs four bytes to a word, lowest address in the lowest bits, so 01 02 03 04 becomes
    // 0x04030201. The inner bound stops at the end of the input, and absent bytes of the last word
    // stay zero.
    for (std::uint32_t i = 0; i < bytes.size(); i += 4)
    {
        std::uint32_t word = 0;
        for (std::uint32_t b = 0; b < 4 && i + b < bytes.size(); ++b)
            word |= std::uint32_t(bytes[i + b]) << (8 * b);
        writer.put32(at + i, word);
    }
    return at;
}

/// A counted array of 32-bit words at `countAt`.
void writeWords(VdaeWriter& writer, VdaePlace countAt, const std::vector<std::uint32_t>& words)
{
    const VdaePlace array = writer.array(countAt, static_cast<std::uint32_t>(words.size()), 4);
    for (std::uint32_t i = 0; i < words.size(); ++i)
        writer.put32(array + 4 * i, words[i]);
}

void putBytes(VdaeWriter& writer, VdaePlace at, const std::int8_t* values, int count)
{
    // Stream indices are bytes packed into the record's words.
    std::uint32_t word = 0;
    for (int i = 0; i < count; ++i)
        word |= std::uint32_t(static_cast<std::uint8_t>(values[i])) << (8 * i);
    writer.put32(at, word);
}

void writeGroup(VdaeWriter& writer, VdaePlace at, const VdaeGroup& group, VdaePlace& indexPlace)
{
    writer.put32(at, group.primitive);
    const std::int8_t head[4] = {group.position, group.normal, group.color0, group.color1};
    putBytes(writer, at + 12, head, 4);
    putBytes(writer, at + 16, group.texCoord, 4);
    putBytes(writer, at + 20, group.binormal, 4);
    putBytes(writer, at + 24, group.tangent, 4);
    // The two unused bytes are 0 and not -1, so a group without skinning writes 0x0000FFFF here.
    const std::int8_t skin[4] = {group.skinWeights, group.skinIndices, 0, 0};
    putBytes(writer, at + 28, skin, 4);
    std::uint32_t low = 0, high = 0;
    // min_element and max_element return the end iterator for an empty list, which must not be
    // dereferenced; such a group keeps the range 0 to 0.
    if (!group.indices.empty())
    {
        low = *std::min_element(group.indices.begin(), group.indices.end());
        high = *std::max_element(group.indices.begin(), group.indices.end());
    }
    if (group.explicitRange)
    {
        low = group.minIndex;
        high = group.maxIndex;
    }
    writer.put32(at + 32, low);
    writer.put32(at + 36, high);
    writer.put32(at + 40, static_cast<std::uint32_t>(group.indices.size()));
    // Leaves `indexPlace` as the caller made it and writes no index reference; the count of 0 is
    // already in place.
    if (group.indices.empty())
        return;
    // The width follows the maximum that was written, so an explicit range decides it too. A
    // maximum of 65535 still selects two bytes, 65536 selects four.
    const bool wide = high >= 0x10000;
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t index : group.indices)
    {
        // Lowest byte first: 258 becomes 02 01 as a 16-bit index, and 70000 becomes 70 11 01 00 as
        // a 32-bit one.
        for (std::uint32_t b = 0; b < (wide ? 4u : 2u); ++b)
            bytes.push_back(static_cast<std::uint8_t>(index >> (8 * b)));
    }
    indexPlace = writeBytes(writer, bytes);
    writer.ref(at + 44, indexPlace);
}

} // namespace

std::vector<std::uint8_t> floatBytes(const std::vector<float>& values)
{
    std::vector<std::uint8_t> bytes(values.size() * 4);
    // An empty vector may return a null `data()`, which memcpy must not be given even for zero
    // bytes.
    if (!values.empty())
        std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

VdaePlace writeBoundMaterial(VdaeWriter& writer, std::uint32_t materialIndex,
                             const std::vector<std::vector<VdaeTechniqueInputs>>& lists)
{
    // The record is not linked to anything here; the caller has to place a reference to the
    // returned place.
    const VdaePlace record = writer.alloc(60);
    writer.put32(record + 8, materialIndex);
    // There is room for four families, at offsets 20, 28, 36 and 44, so further lists are ignored.
    // An empty list still writes its count of 0.
    for (std::uint32_t family = 0; family < lists.size() && family < 4; ++family)
    {
        const std::vector<VdaeTechniqueInputs>& list = lists[family];
        const VdaePlace entries =
            writer.array(record + 20 + 8 * family, static_cast<std::uint32_t>(list.size()), 12);
        for (std::uint32_t e = 0; e < list.size(); ++e)
        {
            const VdaePlace entry = entries + 12 * e;
            writer.refStr(entry, list[e].technique);
            const VdaePlace passes =
                writer.array(entry + 4, static_cast<std::uint32_t>(list[e].passes.size()), 12);
            for (std::uint32_t j = 0; j < list[e].passes.size(); ++j)
            {
                const VdaePassInputs& pass = list[e].passes[j];
                const VdaePlace at = passes + 12 * j;
                // A pair is two bytes, so six bytes give a count of 3 and an odd last byte is not
                // counted. An explicit count is written as it is, even when it differs from the
                // stored bytes.
                const std::uint32_t count = pass.count >= 0
                                                ? static_cast<std::uint32_t>(pass.count)
                                                : static_cast<std::uint32_t>(pass.pairs.size() / 2);
                writer.put32(at + 4, count);
                if (!pass.pairs.empty())
                    writer.ref(at + 8, writeBytes(writer, pass.pairs));
            }
        }
    }
    return record;
}

std::vector<VdaeGeometryPlaces> writeGeometries(VdaeWriter& writer,
                                                const std::vector<VdaeGeometry>& geometries)
{
    std::vector<VdaeGeometryPlaces> places;
    const VdaePlace library =
        writer.array(writer.root() + 100, static_cast<std::uint32_t>(geometries.size()), GeometrySize);
    for (std::uint32_t g = 0; g < geometries.size(); ++g)
    {
        const VdaeGeometry& geometry = geometries[g];
        VdaeGeometryPlaces p;
        p.geometry = library + g * GeometrySize;
        writer.refStr(p.geometry, geometry.id);
        writer.put32(p.geometry + 8, geometry.external);
        p.mesh = writer.alloc(MeshSize);
        writer.ref(p.geometry + 12, p.mesh);
        // This word tells a reader how to take the next two: vertex count and block reference when
        // it is 1, stream count and stream array when it is 0.
        writer.put32(p.mesh, geometry.interleaved ? 1 : 0);
        if (geometry.interleaved)
        {
            writer.put32(p.mesh + 4, geometry.vertexCount);
            p.vertices = writer.alloc(InterleavedSize);
            writer.ref(p.mesh + 8, p.vertices);
            writer.put32(p.vertices, geometry.stride);
            // The block describes its streams in parallel arrays instead of records: entry k of
            // offsets, types, components and dequantisation belongs to stream k. The streams' own
            // `data` and `valueCount` play no part in this layout.
            std::vector<std::uint32_t> offsets, types, components;
            for (const VdaeStream& s : geometry.streams)
            {
                offsets.push_back(s.offset);
                types.push_back(s.valueType);
                components.push_back(s.components);
            }
            writeWords(writer, p.vertices + 4, offsets);
            writeWords(writer, p.vertices + 12, types);
            writeWords(writer, p.vertices + 20, components);
            const VdaePlace records =
                writer.array(p.vertices + 28, static_cast<std::uint32_t>(geometry.streams.size()), 4);
            for (std::uint32_t k = 0; k < geometry.streams.size(); ++k)
            {
                const VdaeStream& s = geometry.streams[k];
                // Skipping leaves the cell without a reference but keeps the position, so the
                // remaining entries still line up with their streams.
                if (!s.dequantised)
                    continue;
                const VdaePlace values = writer.alloc(24);
                for (int v = 0; v < 6; ++v)
                    writer.putFloat(values + 4 * v, s.dequantisation[v]);
                writer.ref(records + 4 * k, values);
            }
            if (!geometry.vertexData.empty())
            {
                p.vertexData = writeBytes(writer, geometry.vertexData);
                writer.ref(p.vertices + 36, p.vertexData);
            }
        }
        else
        {
            const VdaePlace streams =
                writer.array(p.mesh + 4, static_cast<std::uint32_t>(geometry.streams.size()), StreamSize);
            // Without an interleaved block, `vertices` is the stream array, and `vertexData` keeps
            // its default value.
            p.vertices = streams;
            for (std::uint32_t k = 0; k < geometry.streams.size(); ++k)
            {
                const VdaeStream& s = geometry.streams[k];
                const VdaePlace at = streams + k * StreamSize;
                writer.put32(at, s.valueType);
                writer.put32(at + 4, s.components);
                // Counts single components, not vertices: 24 bytes of type 6 give 24 / 4 = 6
                // values, which is two vertices of three components. Offset and dequantisation are
                // not used in this layout.
                const std::uint32_t count =
                    s.valueCount ? s.valueCount
                                 : static_cast<std::uint32_t>(s.data.size() / valueSize(s.valueType));
                writer.put32(at + 8, count);
                if (!s.data.empty())
                    writer.ref(at + 12, writeBytes(writer, s.data));
            }
        }
        const VdaePlace groups =
            writer.array(p.mesh + 12, static_cast<std::uint32_t>(geometry.groups.size()), GroupSize);
        for (std::uint32_t i = 0; i < geometry.groups.size(); ++i)
        {
            // Declared anew for each group so that one without indices gets a default place and
            // not that of the group before.
            VdaePlace indexPlace;
            writeGroup(writer, groups + i * GroupSize, geometry.groups[i], indexPlace);
            p.groups.push_back(groups + i * GroupSize);
            // Added even for a group without indices, so that `indexData[i]` always belongs to
            // `groups[i]`.
            p.indexData.push_back(indexPlace);
        }
        writer.putFloats(p.mesh + 20, {geometry.min[0], geometry.min[1], geometry.min[2]});
        writer.putFloats(p.mesh + 32, {geometry.max[0], geometry.max[1], geometry.max[2]});
        places.push_back(p);
    }
    return places;
}

} // namespace testsupport
