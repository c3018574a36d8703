/*
 * Turns a plain description of batches into the named binary entries of a batch-mesh set and packs
 * them into a zip archive in memory. `batchMeshEntries` makes one pass over the batches and fills
 * several byte buffers side by side, so the batch records, segment records and streaming offsets
 * come out in the same order. The vertex layout comes from `layoutOffsets`, which callers also
 * need for packing their vertex data. `zipEntries` then fixes the order of the entries in the
 * archive. Input is not validated, so counts, ranges and buffer sizes must already agree.
 */
#include "tools/batchmesh/BatchMeshWriter.h"

#include "engine/io/CMemoryWriteFile.h"
#include "engine/io/CZipWriter.h"

#include <algorithm>
#include <cstring>

namespace testsupport
{

namespace
{

/// Bytes in file order, each value reversed when `swap`.
struct Bytes
{
    // Its size is also the current write position, which is how record starts and offsets are
    // found.
    std::vector<std::uint8_t> out;
    bool swap = false;

    void raw(const void* data, std::size_t size)
    {
        const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), p, p + size);
    }
    /// One value of `size` bytes.
    void value(const void* data, std::size_t size)
    {
        const std::size_t at = out.size();
        raw(data, size);
        // Reverses the value just appended, in place: 01 02 03 04 becomes 04 03 02 01. A single
        // byte stays as it is. `raw` and `tag` bypass this, so text and byte maps read the same in
        // either order.
        if (swap)
            for (std::size_t a = at, b = at + size - 1; a < b; ++a, --b)
                std::swap(out[a], out[b]);
    }
    void u8(std::uint8_t v) { out.push_back(v); }
    void u16(std::uint16_t v) { value(&v, 2); }
    void i16(std::int16_t v) { value(&v, 2); }
    void u32(std::uint32_t v) { value(&v, 4); }
    void f32(float v) { value(&v, 4); }
    void tag(const char* text) { raw(text, std::strlen(text)); }
};

// Bytes per index. Types outside 0 to 2, such as 255 for no indices, give 0, so no index data is
// written and the index offset does not advance.
std::uint32_t indexSize(std::uint32_t type)
{
    return type == 0 ? 1 : type == 1 ? 2 : type == 2 ? 4 : 0;
}

} // namespace

std::uint32_t valueTypeSize(std::uint16_t valueType)
{
    // An unknown type counts as one byte, never zero, because `layoutOffsets` divides by this
    // size.
    static const std::uint32_t sizes[] = {1, 1, 2, 2, 4, 4, 4};
    return valueType < 7 ? sizes[valueType] : 1;
}

std::vector<std::uint32_t> layoutOffsets(const std::vector<BatchStream>& streams, std::uint32_t& stride)
{
    std::vector<std::uint32_t> offsets;
    std::uint32_t o = 0;
    for (const BatchStream& s : streams)
    {
        const std::uint32_t size = valueTypeSize(s.valueType);
        // Rounds up to the next multiple of the value size. Three bytes followed by three floats:
        // the bytes start at 0 and end at 3, the floats move up to 4 and end at 16.
        o = (o + size - 1) / size * size;
        offsets.push_back(o);
        o += size * s.components;
    }
    // Three floats followed by three bytes end at 15, and the first stream's size of 4 rounds the
    // stride to 16. Without streams the divisor is 1 and the stride 0.
    const std::uint32_t first = streams.empty() ? 1 : valueTypeSize(streams[0].valueType);
    stride = (o + first - 1) / first * first;
    return offsets;
}

std::map<std::string, std::vector<std::uint8_t>> batchMeshEntries(const BatchMeshSet& set, bool bigEndian,
                                                                  const std::vector<std::uint8_t>& materials,
                                                                  bool streamingInfo)
{
    // The header's segment count is the length of the table, so the caller must keep the table in
    // step with the segments of the batches.
    std::uint32_t segmentTotal = static_cast<std::uint32_t>(set.table.size());
    Bytes header{{}, bigEndian};
    header.tag("BAT");
    // The byte order flag is a single byte ahead of the first multi-byte value, so a reader can
    // know the order before it needs it.
    header.u8(bigEndian ? 1 : 0);
    for (float f : set.staticBox)
        header.f32(f);
    header.u32(set.dynamicBatchCount);
    header.u32(static_cast<std::uint32_t>(set.batches.size()));
    header.u32(segmentTotal);
    header.u32(set.segmentStride);

    Bytes table{{}, bigEndian};
    for (const auto& entry : set.table)
    {
        table.u32(entry.first);
        table.u32(entry.second);
    }

    // The streaming offsets keep the platform's byte order even in a big-endian set.
    Bytes info{{}, bigEndian}, segments{{}, bigEndian}, data{{}, bigEndian}, streaming{{}, false};
    for (const BatchRecord& b : set.batches)
    {
        info.tag("ABAT");
        info.u16(static_cast<std::uint16_t>(b.segments.size()));
        info.u16(b.staticCount);
        // The length of the maps in bytes, not their number: two maps give 60.
        info.u16(static_cast<std::uint16_t>(30 * b.maps.size()));
        info.u16(b.materialIndex);
        for (const auto& map : b.maps)
            info.raw(map.data(), map.size());

        const std::uint32_t recordStart = static_cast<std::uint32_t>(data.out.size());
        data.u8(b.dynamicFlag);
        std::uint32_t stride = 0;
        const std::vector<std::uint32_t> offsets = layoutOffsets(b.streams, stride);
        data.u32(static_cast<std::uint32_t>(b.streams.size()));
        for (std::size_t i = 0; i < b.streams.size(); ++i)
        {
            data.u32(offsets[i]);
            data.u16(b.streams[i].attribute);
            data.u16(b.streams[i].valueType);
            data.u16(b.streams[i].components);
            data.u16(static_cast<std::uint16_t>(stride));
        }
        std::uint32_t texCoords = 0;
        for (const BatchStream& s : b.streams)
            if (s.attribute >= 1 && s.attribute <= 16)
                ++texCoords;
        std::vector<float> quantisation = b.quantisation;
        // Pads with zeros or cuts to the length the stream list implies. One texture-coordinate
        // stream gives 4 vectors, so 12 floats.
        quantisation.resize((2 + 2 * texCoords) * 3, 0.0f);
        for (float f : quantisation)
            data.f32(f);
        data.u32(b.vertexCount);
        // Bytes from after the flag up to the first vertex. One stream of three floats gives 4 +
        // 12 + 24 + 4 = 44.
        const std::uint32_t headerSize = static_cast<std::uint32_t>(data.out.size()) - recordStart - 1;
        for (std::uint32_t v = 0; v < b.vertexCount; ++v)
        {
            // `vertexData` must hold at least `vertexCount` times `stride` bytes, already laid out
            // with these offsets.
            const std::uint8_t* vertex = b.vertexData.data() + static_cast<std::size_t>(v) * stride;
            std::uint32_t written = 0;
            for (std::size_t i = 0; i < b.streams.size(); ++i)
            {
                const std::uint32_t size = valueTypeSize(b.streams[i].valueType);
                // Gaps between streams are written as zeros rather than copied, so stray bytes in
                // the caller's padding do not reach the file.
                for (; written < offsets[i]; ++written)
                    data.u8(0);
                for (std::uint32_t c = 0; c < b.streams[i].components; ++c)
                    data.value(vertex + offsets[i] + c * size, size);
                written += size * b.streams[i].components;
            }
            for (; written < stride; ++written)
                data.u8(0);
        }
        data.u32(b.primitiveType);
        data.u32(b.indexType);
        // Without indices the count is the length of the vertex range. For primitive type 6 the
        // next count is a third of it: 36 indices make 12 primitives.
        const std::uint32_t indexCount =
            b.indexType == 255 ? b.vertexEnd - b.vertexStart : static_cast<std::uint32_t>(b.indices.size());
        data.u32(indexCount);
        data.u32(b.primitiveType == 6 ? indexCount / 3 : indexCount);
        data.u32(b.vertexStart);
        data.u32(b.vertexEnd);
        const std::uint32_t size = indexSize(b.indexType);
        for (std::uint32_t index : b.indices)
        {
            if (size == 1)
                data.u8(static_cast<std::uint8_t>(index));
            else if (size == 2)
                data.u16(static_cast<std::uint16_t>(index));
            else if (size == 4)
                data.u32(index);
        }

        // Both offsets count from the start of the batch data entry. The 24 skips the six 32-bit
        // values between vertices and indices. With a header size of 44 and three vertices of 12
        // bytes, a record at 0 has its vertices at 45 and its indices at 105.
        std::uint32_t vertexOffset = recordStart + 1 + headerSize;
        std::uint32_t indexOffset = vertexOffset + 24 + b.vertexCount * stride;
        for (const BatchSegment& s : b.segments)
        {
            segments.u32(s.id);
            for (float f : s.box)
                segments.f32(f);
            segments.u32(s.indexStart);
            segments.u32(s.indexEnd);
            segments.u32(s.indexCapacityEnd);
            segments.u8(s.visible);
            segments.i16(s.layer);
            segments.u16(s.vertexStart);
            segments.u16(s.vertexEnd);
            segments.u16(s.vertexCapacityEnd);
            // The fields above take 49 bytes, yet the stride counts them as 44, so a stride of 48
            // adds four zeros and makes 53 stored bytes.
            for (std::uint32_t e = 44; e < set.segmentStride; ++e)
                segments.u8(0);
            streaming.u32(vertexOffset);
            streaming.u32(indexOffset);
            // Advances by the segment's used range, with the end exclusive, so the offsets fit
            // segments that follow one another without gaps.
            vertexOffset += (s.vertexEnd - s.vertexStart) * stride;
            indexOffset += (s.indexEnd - s.indexStart) * size;
        }
    }

    std::map<std::string, std::vector<std::uint8_t>> entries;
    entries["header.bin"] = header.out;
    entries["segments_table.bin"] = table.out;
    if (streamingInfo)
        entries["segment_streaming_info.bin"] = streaming.out;
    entries["batch_info.bin"] = info.out;
    entries["segments_info.bin"] = segments.out;
    entries["batch_data.bin"] = data.out;
    if (!materials.empty())
        entries["materials.vdae"] = materials;
    return entries;
}

std::vector<std::uint8_t> zipEntries(const std::map<std::string, std::vector<std::uint8_t>>& entries)
{
    static const char* const order[] = {"header.bin",     "segments_table.bin", "segment_streaming_info.bin",
                                        "batch_info.bin", "segments_info.bin",  "batch_data.bin",
                                        "materials.vdae"};
    // Declared outside the block so that it outlives the zip writer, which is closed and destroyed
    // before the buffer is copied out.
    vitrel::io::CMemoryWriteFile file;
    {
        vitrel::io::CZipWriter zip(&file);
        std::vector<std::string> written;
        for (const char* name : order)
        {
            const auto found = entries.find(name);
            if (found == entries.end())
                continue;
            zip.addNewFile(name, found->second.data(), static_cast<unsigned int>(found->second.size()));
            written.push_back(name);
        }
        // Entries with names outside the fixed list are not lost: they follow in the map's name
        // order.
        for (const auto& entry : entries)
            if (std::find(written.begin(), written.end(), entry.first) == written.end())
                zip.addNewFile(entry.first.c_str(), entry.second.data(),
                               static_cast<unsigned int>(entry.second.size()));
        zip.close();
    }
    return std::vector<std::uint8_t>(file.getBuffer(), file.getBuffer() + file.getBufferSize());
}

std::vector<std::uint8_t> writeBatchMeshSet(const BatchMeshSet& set, bool bigEndian,
                                            const std::vector<std::uint8_t>& materials, bool streamingInfo)
{
    return zipEntries(batchMeshEntries(set, bigEndian, materials, streamingInfo));
}

std::vector<std::uint8_t> batchMaterialsLibrary(const std::vector<VdaeEffect>& effects,
                                                const std::vector<VdaeMaterial>& materials)
{
    // Effects and materials go into one writer, and the bytes are built once both are in.
    VdaeWriter w;
    w.refStr(w.root(), "0,0,0,777");
    writeEffects(w, effects);
    writeMaterials(w, materials);
    return w.build();
}

} // namespace testsupport
