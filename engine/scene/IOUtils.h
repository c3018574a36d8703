#pragma once

// Byte records of mesh buffers (vertex streams and primitive stream), in either byte order, as
// the batch-mesh file set stores them.

#include "engine/video/CMeshBuffer.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexStreams.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vitrel
{
namespace video
{
class IVideoDriver;
}
namespace io
{

class IReadFile;
class IWriteFile;

/// The six words of a primitive-stream block, in file order.
struct SPrimitiveStreamDesc
{
    std::uint32_t PrimitiveType = 0;
    std::uint32_t IndexType = 0;
    std::uint32_t IndexCount = 0;
    std::uint32_t PrimitiveCount = 0;
    std::uint32_t VertexStart = 0;
    std::uint32_t VertexEnd = 0;
};

/// Reverses each of `count` values of `size` bytes in place; single bytes stay.
void swapValues(std::uint8_t* data, std::uint32_t size, std::uint32_t count);

/// Collects the bytes of a record in file order, each value byte-reversed when `Swap`.
struct SRecordWriter
{
    std::vector<std::uint8_t> Bytes;
    bool Swap = false;

    template <class T>
    void put(T value)
    {
        std::uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        if (Swap)
            swapValues(raw, sizeof(T), 1);
        Bytes.insert(Bytes.end(), raw, raw + sizeof(T));
    }
    /// `count` values of `size` bytes.
    void putValues(const void* data, std::uint32_t size, std::uint32_t count);
    /// Zero bytes up to a multiple of `multiple` counted from byte `from`.
    void pad(std::size_t from, std::uint32_t multiple);
    /// Writes everything to `file`; false when the file does not take it whole.
    bool flush(IWriteFile* file) const;
};

/// Bytes of the primitive-stream block before its index data.
constexpr std::uint32_t PrimitiveStreamHeaderSize = 24;
/// The most stream headers a record may hold: one per vertex attribute.
constexpr std::uint32_t MaxStreamHeaders = 30;

/// The stride of the packed layout of the streams that have a buffer: each stream's values start
/// at a multiple of their value size, and the stride is rounded up to the value size of the first
/// such stream. 0 when no stream has a buffer.
std::uint32_t getVertexStreamsStride(const boost::intrusive_ptr<const video::CVertexStreams>& streams);

/// Writes the primitive-stream block; returns 24.
std::uint32_t save(const video::CPrimitiveStream& primitives, IWriteFile* file, bool swap);
/// Writes the vertex-stream block; returns its header size (everything before the vertex data).
std::uint32_t save(const boost::intrusive_ptr<const video::CVertexStreams>& streams, IWriteFile* file,
                   bool swap);
/// Writes the dynamic flag, the vertex-stream block and the primitive-stream block. Stores where
/// the vertex data starts (header size + 1) and 24 through the pointers that are not null; returns 24.
std::uint32_t save(const boost::intrusive_ptr<const scene::CMeshBuffer>& meshBuffer, IWriteFile* file,
                   bool swap, std::uint32_t* vertexDataOffset, std::uint32_t* indexHeaderSize);

/// Readers. Each starts at the file's position and leaves it behind what it read. Every count,
/// type, layout and size is checked against the rest of the file before anything is built; a
/// record that fails gives null (an empty stream for `loadPS`) and a log line naming the reason.
boost::intrusive_ptr<video::CVertexStreams> loadVS(IReadFile* file, bool swap, video::IVideoDriver* driver);
video::CPrimitiveStream loadPS(IReadFile* file, bool swap, video::IVideoDriver* driver);
boost::intrusive_ptr<scene::CMeshBuffer> loadMB(IReadFile* file, bool swap, video::IVideoDriver* driver);
/// Reads a record's layout (streams without buffers, vertex count 0) and its primitive-stream
/// header, and moves past its data.
boost::intrusive_ptr<video::CVertexStreams> loadHeadersAndSkipData(IReadFile* file,
                                                                   SPrimitiveStreamDesc& desc, bool swap);

/// The checked forms behind the readers: on failure `error` says why and nothing is logged.
boost::intrusive_ptr<video::CVertexStreams> loadVS(IReadFile* file, bool swap, video::IVideoDriver* driver,
                                                   std::string& error);
bool loadPS(IReadFile* file, bool swap, video::IVideoDriver* driver, video::CPrimitiveStream& out,
            std::string& error);
boost::intrusive_ptr<scene::CMeshBuffer> loadMB(IReadFile* file, bool swap, video::IVideoDriver* driver,
                                                std::string& error);

} // namespace io
} // namespace vitrel
