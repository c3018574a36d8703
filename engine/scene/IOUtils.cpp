/*
 * Writes vertex streams, index data and whole mesh buffers as binary records and reads them back,
 * reversing the bytes of each value when asked. A mesh buffer record is a flag byte, the vertex
 * part and the primitive part, so the parts must be read in that order from the file's current
 * position. Saving packs the used streams into one interleaved block through `SRecordWriter`;
 * loading goes through `SIn`, which checks lengths before reading and keeps the first error. The
 * forms with an `error` argument do the work; the shorter ones log that text.
 */
#include "engine/scene/IOUtils.h"

#include "engine/io/IReadFile.h"
#include "engine/io/IWriteFile.h"
#include "engine/os/Printer.h"
#include "engine/video/IVideoDriver.h"

#include <cstring>
#include <vector>

namespace vitrel
{
namespace io
{

namespace
{

using video::SVertexStream;
using ValueInspection = video::detail::SVertexAttributeTypeInspection;

// Integer division drops the remainder, so 13 with multiple 4 gives 16 / 4 * 4 = 16, and 12 stays
// 12. A multiple of 0 or 1 returns the value as it is, which also avoids dividing by zero.
std::uint32_t roundUp(std::uint32_t value, std::uint32_t multiple)
{
    return multiple > 1 ? (value + multiple - 1) / multiple * multiple : value;
}

// Bytes per index. The 0 for any other type doubles as "no index data" when saving and as the mark
// of an unknown type when loading.
std::uint32_t indexTypeSize(std::uint32_t type)
{
    switch (type)
    {
    case video::EIT_8BIT:
        return 1;
    case video::EIT_16BIT:
        return 2;
    case video::EIT_32BIT:
        return 4;
    default:
        return 0;
    }
}

/// Reads values of a record, bounded by the file's size, reversing them when asked.
struct SIn
{
    IReadFile* File;
    bool Swap;
    // A reference to the caller's string, which must outlive the reader.
    std::string& Error;

    std::uint64_t remaining() const
    {
        const long size = File->getSize();
        const long pos = File->getPos();
        // A position at or past the end gives 0; subtracting without the test would turn a
        // negative difference into a huge unsigned count.
        return size > pos ? static_cast<std::uint64_t>(size - pos) : 0;
    }
    // Keeps the first reason, since a later failure is often just a result of it. Returning false
    // lets a caller write `return in.fail(...)`.
    bool fail(const char* what)
    {
        if (Error.empty())
            Error = what;
        return false;
    }
    bool bytes(void* out, std::uint32_t count, const char* what)
    {
        // The size test comes first, so a count larger than the rest of the file fails without
        // moving the read position.
        if (count > remaining() || File->read(out, count) != static_cast<int>(count))
            return fail(what);
        return true;
    }
    template <class T>
    bool get(T& value, const char* what)
    {
        // The bytes are reversed in a raw array and copied into `value` afterwards, so a float is
        // never handled while its bytes are in the wrong order. On failure `value` keeps what it
        // had.
        std::uint8_t raw[sizeof(T)];
        if (!bytes(raw, sizeof(T), what))
            return false;
        if (Swap)
            swapValues(raw, sizeof(T), 1);
        std::memcpy(&value, raw, sizeof(T));
        return true;
    }
};

struct SStreamHeader
{
    // A stored header takes 12 bytes, 4 for the offset and 2 for each of the other four fields,
    // read one by one in this order.
    std::uint32_t Offset;
    std::uint16_t Attribute;
    std::uint16_t ValueType;
    std::uint16_t ComponentCount;
    std::uint16_t Stride;
};

/// Reads and checks the stream headers and the quantisation vectors; the new streams have no
/// buffers yet. `stride` receives the common stride.
boost::intrusive_ptr<video::CVertexStreams> readLayout(SIn& in, std::vector<SStreamHeader>& headers)
{
    std::uint32_t count = 0;
    if (!in.get(count, "stream count missing"))
        return nullptr;
    if (count == 0 || count > MaxStreamHeaders)
    {
        in.fail("stream count outside 1 to 30");
        return nullptr;
    }
    // Checked before the headers are read: 30 headers, the largest count let through, need 360
    // bytes.
    if (static_cast<std::uint64_t>(count) * 12 > in.remaining())
    {
        in.fail("stream headers past the data");
        return nullptr;
    }
    headers.resize(count);
    std::uint32_t mask = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        SStreamHeader& h = headers[i];
        if (!in.get(h.Offset, "stream header") || !in.get(h.Attribute, "stream header") ||
            !in.get(h.ValueType, "stream header") || !in.get(h.ComponentCount, "stream header") ||
            !in.get(h.Stride, "stream header"))
            return nullptr;
        // Header i describes the i-th stream of the set allocated for the mask, so the attributes
        // must ascend; the set always holds the position, so it must be listed.
        if (h.Attribute >= video::EVA_COUNT)
        {
            in.fail("stream attribute outside the attribute table");
            return nullptr;
        }
        if (i > 0 && h.Attribute <= headers[i - 1].Attribute)
        {
            in.fail("stream attributes repeated or not ascending");
            return nullptr;
        }
        if (h.ValueType >= video::EVAVT_COUNT)
        {
            in.fail("stream value type outside 0 to 6");
            return nullptr;
        }
        if (h.ComponentCount < 1 || h.ComponentCount > 4)
        {
            in.fail("stream component count outside 1 to 4");
            return nullptr;
        }
        // Summed in 64 bits so that a large offset cannot wrap round and pass: 0xFFFFFFFC + 12
        // would come to 8 in 32 bits. Four one-byte components at offset 12 end at 16 and fit a
        // stride of 16.
        const std::uint64_t end =
            static_cast<std::uint64_t>(h.Offset) + h.ComponentCount * ValueInspection::valueSize(h.ValueType);
        if (end > h.Stride)
        {
            in.fail("stream offset and element size past the stride");
            return nullptr;
        }
        if (h.Stride != headers[0].Stride)
        {
            in.fail("streams of different strides");
            return nullptr;
        }
        mask |= 1u << h.Attribute;
    }
    // Bit 0 is the position. As attributes ascend, passing this test also means that `headers[0]`
    // is the position header, which the flag code below relies on.
    if (!(mask & 1u))
    {
        in.fail("no position stream");
        return nullptr;
    }
    boost::intrusive_ptr<video::CVertexStreams> streams = video::CVertexStreams::allocate(mask);
    // Two vectors, plus two for each texture coordinate set, with three floats in each. One set
    // gives 4 vectors, so 12 floats or 48 bytes.
    const std::uint32_t vectors = 2u + 2u * streams->getTexCoordCount();
    std::vector<float> values(static_cast<std::size_t>(vectors) * 3);
    for (float& v : values)
        if (!in.get(v, "quantisation vectors missing"))
            return nullptr;
    std::memcpy(static_cast<void*>(streams->getDequantisationTable()), values.data(),
                values.size() * sizeof(float));
    // Flag 0x4 records that positions are not stored as floats. It is cleared first because the
    // allocated set brings its own flags, and the file's value type has to decide.
    std::uint16_t flags = streams->getFlags();
    flags = static_cast<std::uint16_t>(flags & ~0x4u);
    if (headers[0].ValueType != video::EVAVT_FLOAT)
        flags |= 0x4u;
    const SVertexStream* slots = streams->getStreams();
    // Texture coordinate set k is looked for in slot k + 1, right after the position, and owns bit
    // 3 + k: set 0 uses 0x8, set 1 uses 0x10. The bit is set when that slot holds a texture
    // coordinate of a non-float type.
    for (std::uint32_t k = 0; k < streams->getTexCoordCount() && k + 1 < count; ++k)
    {
        const std::uint16_t bit = static_cast<std::uint16_t>(1u << (3 + k));
        flags = static_cast<std::uint16_t>(flags & ~bit);
        if (slots[k + 1].Attribute >= video::EVA_TEXCOORD0 &&
            slots[k + 1].Attribute <= video::EVA_TEXCOORD15 && headers[k + 1].ValueType != video::EVAVT_FLOAT)
            flags |= bit;
    }
    streams->setFlags(flags);
    return streams;
}

// Points each stream at the same interleaved buffer, with its own offset and the common stride.
// Slots and headers pair up by index, which holds because `readLayout` allocated the set from the
// same ascending attributes. A null buffer leaves a layout without data.
void applyLayout(video::CVertexStreams& streams, const std::vector<SStreamHeader>& headers,
                 const boost::intrusive_ptr<video::IBuffer>& buffer)
{
    SVertexStream* slots = streams.getStreams();
    for (std::size_t i = 0; i < headers.size(); ++i)
    {
        slots[i].Buffer = buffer;
        slots[i].Offset = headers[i].Offset;
        slots[i].ValueType = headers[i].ValueType;
        slots[i].ComponentCount = headers[i].ComponentCount;
        slots[i].Stride = headers[i].Stride;
    }
    // Comes after the loop because it has to see the final slots, not half-changed ones.
    streams.updateHomogeneityInternal(false);
}

/// A buffer owning a new zeroed block of `size` bytes. Vertex data gets graphics-library storage
/// when the engine uses vertex buffer objects; index data always stays in client memory.
boost::intrusive_ptr<video::IBuffer> newBuffer(video::IVideoDriver* driver, video::E_BUFFER_TYPE type,
                                               std::uint32_t size)
{
    const video::E_BUFFER_USAGE usage =
        type == video::EBT_VERTEX && video::m_zor_UseVBOs ? video::EBU_DYNAMIC : video::EBU_CLIENT_MEMORY;
    // The trailing parentheses zero the block. An empty buffer still gets one byte, so it has a
    // block of its own to own.
    std::uint8_t* data = new std::uint8_t[size > 0 ? size : 1]();
    return driver->createBuffer(type, usage, size, data, true);
}

} // namespace

// Reverses the bytes inside each value and leaves the order of the values alone: with size 2 and
// count 2, bytes 1 2 3 4 become 2 1 4 3. Running it twice restores the input, so saving and
// loading share it.
void swapValues(std::uint8_t* data, std::uint32_t size, std::uint32_t count)
{
    // One-byte values have nothing to reverse, and with size 0 the `size - 1` below would wrap to
    // a huge index.
    if (size < 2)
        return;
    for (std::uint32_t i = 0; i < count; ++i, data += size)
        for (std::uint32_t a = 0, b = size - 1; a < b; ++a, --b)
        {
            const std::uint8_t t = data[a];
            data[a] = data[b];
            data[b] = t;
        }
}

void SRecordWriter::putValues(const void* data, std::uint32_t size, std::uint32_t count)
{
    // Remembered as an index, not a pointer, because the insert may move the storage. The swap
    // then works on the copy, and the caller's data stays as it was.
    const std::size_t at = Bytes.size();
    const std::uint8_t* p = static_cast<const std::uint8_t*>(data);
    Bytes.insert(Bytes.end(), p, p + static_cast<std::size_t>(size) * count);
    if (Swap)
        swapValues(Bytes.data() + at, size, count);
}

// Appends zeros until the distance from `from` is a multiple of `multiple`: 15 bytes with multiple
// 4 get one zero. Measuring from `from` keeps the alignment independent of the header length
// before it.
void SRecordWriter::pad(std::size_t from, std::uint32_t multiple)
{
    const std::size_t used = Bytes.size() - from;
    if (multiple > 1 && used % multiple != 0)
        Bytes.resize(Bytes.size() + (multiple - used % multiple), 0);
}

// An empty record counts as written without touching the file; otherwise a short write gives
// false.
bool SRecordWriter::flush(IWriteFile* file) const
{
    return Bytes.empty() || file->write(Bytes.data(), static_cast<unsigned int>(Bytes.size())) ==
                                static_cast<int>(Bytes.size());
}

// The stride the streams would have when packed together, not the one they have in memory. Streams
// without a buffer take no room, and a null set or one without buffers gives 0. `save` lays out
// its offsets by the same steps, so the two must change together.
std::uint32_t getVertexStreamsStride(const boost::intrusive_ptr<const video::CVertexStreams>& streams)
{
    if (!streams)
        return 0;
    std::uint32_t o = 0;
    std::uint32_t firstSize = 0;
    for (const SVertexStream* s = streams->getStreams(); s != streams->getStreamsEnd(); ++s)
    {
        if (!s->Buffer)
            continue;
        const std::uint32_t size = ValueInspection::valueSize(s->ValueType);
        // The end of the vertex is rounded to the value size of the first used stream, because
        // that stream starts the next vertex. Three floats and three single bytes end at 15, so
        // the stride is 16.
        if (firstSize == 0)
            firstSize = size > 0 ? size : 1;
        o = roundUp(o, size) + size * s->ComponentCount;
    }
    return firstSize == 0 ? 0 : roundUp(o, firstSize);
}

// Writes six 32-bit words and then the indices, in the order `loadPS` reads them. The record is
// built in memory first, so it reaches the file in one write.
std::uint32_t save(const video::CPrimitiveStream& primitives, IWriteFile* file, bool swap)
{
    SRecordWriter out{{}, swap};
    out.put<std::uint32_t>(primitives.PrimitiveType);
    out.put<std::uint32_t>(primitives.IndexType);
    out.put<std::uint32_t>(primitives.IndexCount);
    out.put<std::uint32_t>(primitives.getPrimitiveCount());
    out.put<std::uint32_t>(primitives.VertexStart);
    out.put<std::uint32_t>(primitives.VertexEnd);
    const std::uint32_t size = indexTypeSize(primitives.IndexType);
    if (primitives.IndexBuffer && size > 0)
    {
        const video::IBuffer& buffer = *primitives.IndexBuffer;
        const std::uint64_t bytes = static_cast<std::uint64_t>(primitives.IndexCount) * size;
        const void* data = buffer.map(video::EBRMA_CLIENT);
        // The offset is added in 64 bits: 6 two-byte indices at offset 100 need a buffer of at
        // least 112 bytes. If the buffer is too small or cannot be mapped, zeros of the same
        // length are written, so the record still matches its index count.
        if (data && primitives.Offset + bytes <= buffer.getSize())
        {
            out.putValues(static_cast<const std::uint8_t*>(data) + primitives.Offset, size,
                          primitives.IndexCount);
        }
        else
        {
            os::Printer::log("saving a primitive stream: index data outside its buffer, zeros written",
                             ELL_ERROR);
            out.Bytes.resize(out.Bytes.size() + bytes, 0);
        }
        if (data)
            buffer.unmap();
    }
    out.flush(file);
    return PrimitiveStreamHeaderSize;
}

// Writes the stream count, the headers, the quantisation floats, the vertex count and then the
// vertices. Streams without a buffer are left out. `streams` must not be null, since it is used at
// once.
std::uint32_t save(const boost::intrusive_ptr<const video::CVertexStreams>& streams, IWriteFile* file,
                   bool swap)
{
    SRecordWriter out{{}, swap};
    std::vector<const SVertexStream*> used;
    std::vector<std::uint32_t> offsets;
    std::uint32_t o = 0;
    for (const SVertexStream* s = streams->getStreams(); s != streams->getStreamsEnd(); ++s)
    {
        if (!s->Buffer)
            continue;
        const std::uint32_t size = ValueInspection::valueSize(s->ValueType);
        // The header has to carry the offset in the packed vertex, not the stream's offset in its
        // own buffer, as the data is interleaved anew below.
        o = roundUp(o, size);
        offsets.push_back(o);
        o += size * s->ComponentCount;
        used.push_back(s);
    }
    const std::uint32_t stride = getVertexStreamsStride(streams);
    out.put<std::uint32_t>(static_cast<std::uint32_t>(used.size()));
    for (std::size_t i = 0; i < used.size(); ++i)
    {
        out.put<std::uint32_t>(offsets[i]);
        out.put<std::uint16_t>(used[i]->Attribute);
        out.put<std::uint16_t>(used[i]->ValueType);
        out.put<std::uint16_t>(used[i]->ComponentCount);
        out.put<std::uint16_t>(static_cast<std::uint16_t>(stride));
    }
    const std::uint32_t t = streams->getTexCoordCount();
    const float* table = reinterpret_cast<const float*>(streams->getDequantisationTable());
    for (std::uint32_t i = 0; i < (2 + 2 * t) * 3; ++i)
        out.put<float>(table[i]);
    const std::uint32_t vertices = streams->getVertexCount();
    out.put<std::uint32_t>(vertices);
    // Taken before any vertex is added, so it is the distance from the stream count to the vertex
    // data. One stream and no texture coordinates give 4 + 12 + 24 + 4 = 44.
    const std::uint32_t headerSize = static_cast<std::uint32_t>(out.Bytes.size());

    std::vector<const std::uint8_t*> sources(used.size(), nullptr);
    // A stream whose buffer does not hold all the vertices stays unmapped, and its null source
    // makes the loop below write zeros in its place.
    for (std::size_t i = 0; i < used.size(); ++i)
        if (used[i]->covers(0, vertices))
            sources[i] = static_cast<const std::uint8_t*>(
                static_cast<const video::IBuffer&>(*used[i]->Buffer).map(video::EBRMA_CLIENT));
    const std::size_t dataStart = out.Bytes.size();
    // Vertex by vertex, one element of each stream in turn, read with the stream's own offset and
    // stride.
    for (std::uint32_t v = 0; v < vertices; ++v)
        for (std::size_t i = 0; i < used.size(); ++i)
        {
            const SVertexStream& s = *used[i];
            const std::uint32_t size = ValueInspection::valueSize(s.ValueType);
            // Fills the gap before an element, including the one between vertices: after a 15-byte
            // vertex, the four-byte floats of the next one start at 16.
            out.pad(dataStart, size);
            if (sources[i])
                out.putValues(sources[i] + s.Offset + static_cast<std::size_t>(v) * s.Stride, size,
                              s.ComponentCount);
            else
                out.Bytes.resize(out.Bytes.size() + static_cast<std::size_t>(size) * s.ComponentCount, 0);
        }
    // No element follows the last vertex to bring its padding, so it is added here; the loader
    // expects vertex count times stride bytes.
    out.pad(dataStart, stride);
    // Unmaps exactly the streams mapped above, one call for each successful map.
    for (std::size_t i = 0; i < used.size(); ++i)
        if (sources[i])
            used[i]->Buffer->unmap();
    out.flush(file);
    return headerSize;
}

// Writes the per-segment bounds flag, the vertex part and the primitive part, the order `loadMB`
// expects. Either output pointer may be null.
std::uint32_t save(const boost::intrusive_ptr<const scene::CMeshBuffer>& meshBuffer, IWriteFile* file,
                   bool swap, std::uint32_t* vertexDataOffset, std::uint32_t* indexHeaderSize)
{
    const std::uint8_t flag = meshBuffer->hasPerSegmentBounds() ? 1 : 0;
    file->write(&flag, 1);
    const std::uint32_t headerSize = save(meshBuffer->getVertexStreams(), file, swap);
    save(meshBuffer->getPrimitiveStream(), file, swap);
    // Counted from the start of the record, hence one more for the flag byte: a vertex header of
    // 44 bytes puts the data at 45.
    if (vertexDataOffset)
        *vertexDataOffset = headerSize + 1;
    if (indexHeaderSize)
        *indexHeaderSize = PrimitiveStreamHeaderSize;
    return PrimitiveStreamHeaderSize;
}

// Reads the layout, then the vertices into one new buffer that the streams share. On failure it
// returns null with the reason in `error`, and the file stays wherever reading stopped.
boost::intrusive_ptr<video::CVertexStreams> loadVS(IReadFile* file, bool swap, video::IVideoDriver* driver,
                                                   std::string& error)
{
    SIn in{file, swap, error};
    std::vector<SStreamHeader> headers;
    boost::intrusive_ptr<video::CVertexStreams> streams = readLayout(in, headers);
    if (!streams)
        return nullptr;
    std::uint32_t vertices = 0;
    if (!in.get(vertices, "vertex count missing"))
        return nullptr;
    const std::uint32_t stride = headers[0].Stride;
    const std::uint64_t bytes = static_cast<std::uint64_t>(vertices) * stride;
    // The second test matters because buffer sizes are 32-bit: the product of a 32-bit count and a
    // 16-bit stride can exceed them, and the casts below would cut it.
    if (bytes > in.remaining() || bytes > 0xFFFFFFFFu)
    {
        in.fail("vertex data past the end of the entry");
        return nullptr;
    }
    boost::intrusive_ptr<video::IBuffer> buffer =
        newBuffer(driver, video::EBT_VERTEX, static_cast<std::uint32_t>(bytes));
    if (!buffer)
    {
        in.fail("no vertex buffer");
        return nullptr;
    }
    std::uint8_t* data = static_cast<std::uint8_t*>(buffer->map(video::EBMA_CLIENT_WRITE));
    if (!data && bytes > 0)
    {
        in.fail("vertex buffer not mappable");
        return nullptr;
    }
    const bool read = in.bytes(data, static_cast<std::uint32_t>(bytes), "vertex data truncated");
    // Swapping needs the layout, since the value size differs between streams; a plain pass over
    // the block would mix them up. It goes vertex by vertex through the headers and leaves padding
    // bytes alone.
    if (read && swap)
        for (std::uint32_t v = 0; v < vertices; ++v)
            for (const SStreamHeader& h : headers)
                swapValues(data + static_cast<std::size_t>(v) * stride + h.Offset,
                           ValueInspection::valueSize(h.ValueType), h.ComponentCount);
    // Unmapped before the result is looked at, so a failed read does not leave the buffer mapped.
    if (data)
        buffer->unmap();
    if (!read)
        return nullptr;
    applyLayout(*streams, headers, buffer);
    streams->setVertexCount(vertices);
    return streams;
}

// Reads what the primitive `save` writes. `out` is assigned only on success, so a failed call
// leaves it unchanged.
bool loadPS(IReadFile* file, bool swap, video::IVideoDriver* driver, video::CPrimitiveStream& out,
            std::string& error)
{
    SIn in{file, swap, error};
    std::uint32_t words[6];
    for (std::uint32_t& w : words)
        if (!in.get(w, "primitive stream header truncated"))
            return false;
    // Only the low 16 bits count as the primitive type: 0x00010004 is read as 4. The stored
    // primitive count, `words[3]`, is not used here.
    const std::uint16_t primitiveType = static_cast<std::uint16_t>(words[0] & 0xFFFF);
    const std::uint32_t indexType = words[1];
    const std::uint32_t indexCount = words[2];
    const std::uint32_t vertexStart = words[4];
    const std::uint32_t vertexEnd = words[5];
    if (primitiveType >= video::EPT_COUNT)
        return in.fail("primitive type outside 0 to 8");
    if (vertexEnd < vertexStart)
        return in.fail("vertex end below vertex start");
    // Without indices the count is taken from the vertex range, not from the file: vertices 10 to
    // 22 give 12. No index data follows the header in this case.
    if (indexType == video::EIT_NONE)
    {
        out = video::CPrimitiveStream(nullptr, 0, vertexEnd - vertexStart, vertexStart, vertexEnd,
                                      video::EIT_NONE, static_cast<video::E_PRIMITIVE_TYPE>(primitiveType));
        return true;
    }
    const std::uint32_t size = indexTypeSize(indexType);
    if (size == 0)
        return in.fail("index type not 0, 1, 2 or 255");
    const std::uint64_t bytes = static_cast<std::uint64_t>(indexCount) * size;
    if (bytes > in.remaining())
        return in.fail("index data past the end of the entry");
    boost::intrusive_ptr<video::IBuffer> buffer =
        newBuffer(driver, video::EBT_INDEX, static_cast<std::uint32_t>(bytes));
    if (!buffer)
        return in.fail("no index buffer");
    std::uint8_t* data = static_cast<std::uint8_t*>(buffer->map(video::EBMA_CLIENT_WRITE));
    if (!data && bytes > 0)
        return in.fail("index buffer not mappable");
    const bool read = in.bytes(data, static_cast<std::uint32_t>(bytes), "index data truncated");
    if (read && swap)
        swapValues(data, size, indexCount);
    if (data)
        buffer->unmap();
    if (!read)
        return false;
    out = video::CPrimitiveStream(buffer, 0, indexCount, vertexStart, vertexEnd,
                                  static_cast<video::E_INDEX_TYPE>(indexType),
                                  static_cast<video::E_PRIMITIVE_TYPE>(primitiveType));
    return true;
}

// Reads the parts in file order and then checks them against each other, which neither part can do
// alone because the primitive part does not know the vertex count.
boost::intrusive_ptr<scene::CMeshBuffer> loadMB(IReadFile* file, bool swap, video::IVideoDriver* driver,
                                                std::string& error)
{
    std::uint8_t flag = 0;
    if (file->getPos() >= file->getSize() || file->read(&flag, 1) != 1)
    {
        error = "mesh buffer record missing";
        return nullptr;
    }
    boost::intrusive_ptr<video::CVertexStreams> streams = loadVS(file, swap, driver, error);
    if (!streams)
        return nullptr;
    video::CPrimitiveStream primitives;
    if (!loadPS(file, swap, driver, primitives, error))
        return nullptr;
    const std::uint32_t vertices = streams->getVertexCount();
    // `VertexEnd` is one past the last vertex, so it may equal the count.
    if (primitives.VertexEnd > vertices)
    {
        error = "primitive vertex range past the vertex count";
        return nullptr;
    }
    // Every index must name a vertex of the record: drawing reads the vertices it names.
    if (primitives.IndexBuffer && primitives.IndexCount > 0)
    {
        video::SMapBufferRead map(primitives.IndexBuffer, video::EBRMA_CLIENT);
        const std::uint8_t* p = static_cast<const std::uint8_t*>(map.Pointer);
        for (std::uint32_t i = 0; p && i < primitives.IndexCount; ++i)
        {
            // The indices are already in native byte order here, since `loadPS` has swapped them.
            // The wider ones are copied out with `memcpy`, which asks for no alignment, and the
            // last branch can assume 32 bits because `loadPS` lets no other type through with a
            // buffer.
            std::uint32_t index = 0;
            if (primitives.IndexType == video::EIT_8BIT)
                index = p[i];
            else if (primitives.IndexType == video::EIT_16BIT)
            {
                std::uint16_t v;
                std::memcpy(&v, p + 2 * static_cast<std::size_t>(i), 2);
                index = v;
            }
            else
                std::memcpy(&index, p + 4 * static_cast<std::size_t>(i), 4);
            if (index >= vertices)
            {
                error = "index past the vertex count";
                return nullptr;
            }
        }
    }
    // The false argument makes the pointer take over the new object's reference instead of adding
    // another, which would keep the object alive for good.
    return boost::intrusive_ptr<scene::CMeshBuffer>(new scene::CMeshBuffer(streams, primitives, flag != 0),
                                                    false);
}

boost::intrusive_ptr<video::CVertexStreams> loadVS(IReadFile* file, bool swap, video::IVideoDriver* driver)
{
    std::string error;
    boost::intrusive_ptr<video::CVertexStreams> streams = loadVS(file, swap, driver, error);
    if (!streams)
        os::Printer::log("loading vertex streams", error.c_str(), ELL_ERROR);
    return streams;
}

// Failure gives an empty, non-indexed triangle stream. A caller that has to tell this from an
// empty record needs the form returning bool.
video::CPrimitiveStream loadPS(IReadFile* file, bool swap, video::IVideoDriver* driver)
{
    std::string error;
    video::CPrimitiveStream out;
    if (!loadPS(file, swap, driver, out, error))
    {
        os::Printer::log("loading a primitive stream", error.c_str(), ELL_ERROR);
        return video::CPrimitiveStream(nullptr, 0, 0, 0, 0, video::EIT_NONE, video::EPT_TRIANGLES);
    }
    return out;
}

boost::intrusive_ptr<scene::CMeshBuffer> loadMB(IReadFile* file, bool swap, video::IVideoDriver* driver)
{
    std::string error;
    boost::intrusive_ptr<scene::CMeshBuffer> buffer = loadMB(file, swap, driver, error);
    if (!buffer)
        os::Printer::log("loading a mesh buffer", error.c_str(), ELL_ERROR);
    return buffer;
}

// Walks a mesh buffer record as `loadMB` does but steps over the vertex and index data, so nothing
// is allocated for them. On success the file stands just past the record; on failure the reason is
// logged and the result is null.
boost::intrusive_ptr<video::CVertexStreams> loadHeadersAndSkipData(IReadFile* file,
                                                                   SPrimitiveStreamDesc& desc, bool swap)
{
    std::string error;
    SIn in{file, swap, error};
    std::uint8_t flag = 0;
    std::vector<SStreamHeader> headers;
    boost::intrusive_ptr<video::CVertexStreams> streams;
    std::uint32_t vertices = 0;
    std::uint32_t words[6];
    bool ok = in.bytes(&flag, 1, "mesh buffer record missing");
    if (ok)
        streams = readLayout(in, headers);
    ok = ok && streams && in.get(vertices, "vertex count missing");
    if (ok)
    {
        const std::uint64_t bytes = static_cast<std::uint64_t>(vertices) * headers[0].Stride;
        // The length is compared with what is left before seeking, so a bad count is reported here
        // and not by a later read.
        ok = bytes <= in.remaining() ? file->seek(static_cast<long>(bytes), true)
                                     : in.fail("vertex data past the end of the entry");
    }
    for (std::uint32_t i = 0; ok && i < 6; ++i)
        ok = in.get(words[i], "primitive stream header truncated");
    if (ok)
    {
        // Filled before the index type is checked, so `desc` means something only when the result
        // is not null.
        desc = {words[0], words[1], words[2], words[3], words[4], words[5]};
        const std::uint32_t size = indexTypeSize(desc.IndexType);
        if (size == 0 && desc.IndexType != video::EIT_NONE)
            ok = in.fail("index type not 0, 1, 2 or 255");
        const std::uint64_t bytes = static_cast<std::uint64_t>(desc.IndexCount) * size;
        if (ok && bytes > 0)
            ok = bytes <= in.remaining() ? file->seek(static_cast<long>(bytes), true)
                                         : in.fail("index data past the end of the entry");
    }
    if (!ok)
    {
        os::Printer::log("reading mesh buffer headers", error.c_str(), ELL_ERROR);
        return nullptr;
    }
    // The null buffer gives the streams their offsets, types and stride without any data behind
    // them.
    applyLayout(*streams, headers, nullptr);
    return streams;
}

} // namespace io
} // namespace vitrel
