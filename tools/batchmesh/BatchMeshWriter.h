#pragma once

// Writes batch-mesh file sets (a zip archive of "header.bin", "segments_table.bin",
// "batch_info.bin", "segments_info.bin", "batch_data.bin", optionally
// "segment_streaming_info.bin", and "materials.vdae") from a plain description, byte by byte at the
// format's offsets, in either byte order.

#include "tools/vdae/VdaeEffects.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace testsupport
{

/// One vertex stream of a batch's geometry; streams are given in ascending attribute order.
struct BatchStream
{
    std::uint16_t attribute = 0;
    std::uint16_t valueType = 6;
    std::uint16_t components = 3;
};

/// A segment record (49 bytes as stored).
struct BatchSegment
{
    std::uint32_t id = 0;
    std::array<float, 6> box{{-1, -1, -1, 1, 1, 1}};
    std::uint32_t indexStart = 0, indexEnd = 0, indexCapacityEnd = 0;
    std::uint8_t visible = 1;
    std::int16_t layer = 0;
    std::uint16_t vertexStart = 0, vertexEnd = 0, vertexCapacityEnd = 0;
};

/// One batch: its record, its segments and its mesh-buffer record.
struct BatchRecord
{
    std::vector<BatchSegment> segments;
    std::uint16_t staticCount = 0;
    std::uint16_t materialIndex = 0;
    /// One 30-entry map per pass of every technique of the material.
    std::vector<std::array<std::uint8_t, 30>> maps;

    std::uint8_t dynamicFlag = 0;
    std::vector<BatchStream> streams;
    /// 2 + 2t vectors of three floats (t: texture-coordinate streams); zeros when empty.
    std::vector<float> quantisation;
    std::uint32_t vertexCount = 0;
    /// The vertices in the packed layout (`layoutOffsets`), platform byte order.
    std::vector<std::uint8_t> vertexData;
    std::uint32_t primitiveType = 6;
    /// 0 u8, 1 u16, 2 u32, 255 none.
    std::uint32_t indexType = 1;
    std::vector<std::uint32_t> indices;
    std::uint32_t vertexStart = 0, vertexEnd = 0;
};

struct BatchMeshSet
{
    std::array<float, 6> staticBox{{-1, -1, -1, 1, 1, 1}};
    std::uint32_t dynamicBatchCount = 0;
    /// {batch, position} per segment id.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> table;
    std::uint32_t segmentStride = 44;
    std::vector<BatchRecord> batches;
};

/// Offsets of the streams in a vertex and the stride, by the packed layout: each stream starts at a
/// multiple of its value size; the stride is rounded to the first stream's value size.
std::vector<std::uint32_t> layoutOffsets(const std::vector<BatchStream>& streams, std::uint32_t& stride);
std::uint32_t valueTypeSize(std::uint16_t valueType);

/// The entries of the set by name; `bigEndian` reverses every multi-byte value (not the
/// streaming offsets). "materials.vdae" is added when `materials` is not empty.
std::map<std::string, std::vector<std::uint8_t>> batchMeshEntries(const BatchMeshSet& set, bool bigEndian,
                                                                  const std::vector<std::uint8_t>& materials,
                                                                  bool streamingInfo = false);
/// A zip archive of stored entries, in the order the set lists them.
std::vector<std::uint8_t> zipEntries(const std::map<std::string, std::vector<std::uint8_t>>& entries);
/// The archive of `batchMeshEntries`.
std::vector<std::uint8_t> writeBatchMeshSet(const BatchMeshSet& set, bool bigEndian,
                                            const std::vector<std::uint8_t>& materials,
                                            bool streamingInfo = false);
/// A ".vdae" resource whose material library holds `materials` over `effects`.
std::vector<std::uint8_t> batchMaterialsLibrary(const std::vector<VdaeEffect>& effects,
                                                const std::vector<VdaeMaterial>& materials);

} // namespace testsupport
