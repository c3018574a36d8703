#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/SAllocator.h"
#include "engine/core/vitrelString.h"

#include <cstdint>
#include <vector>

namespace vitrel
{
namespace io
{

class IWriteFile;

/// The 46-byte central directory record of one member, as written.
struct SZIPCDFileHeader
{
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t fileNameLength = 0;
    std::uint32_t relativeOffsetOfLocalHeader = 0;
};

/// Writes a zip archive of stored members onto a write file that starts empty. Each member is written
/// when it is added; the central directory and the end record are written by `close`, which the
/// destructor calls. A write that the target does not take whole makes the archive fail: every
/// later write is still made, and `addNewFile` and `close` report false from then on.
class CZipWriter : public IReferenceCounted
{
public:
    /// `file` is not grabbed: the caller keeps it alive until the writer is gone.
    explicit CZipWriter(IWriteFile* file);
    /// Finishes the archive (`close`) unless that was done already.
    ~CZipWriter() override;

    /// Writes one stored member. False, with nothing written, for a name of 65536 bytes or more, a
    /// 65536th member or an archive that would pass 4 GiB; false too once a write to the target
    /// has fallen short (the member is still written).
    bool addNewFile(const core::stringc& name, const void* data, unsigned int size);
    /// Writes the central directory and the end record and flushes the target. True when every byte
    /// of the archive was taken; later calls write nothing and give the same answer.
    bool close();
    /// True once a write to the target has fallen short.
    bool hasFailed() const { return m_failed; }

    /// The CRC-32 of the zip format (reflected 0x04C11DB7, initial and final complement).
    static std::uint32_t crc32(const void* data, std::size_t size);

private:
    bool write(const void* data, std::size_t size);

    IWriteFile* m_file;
    std::uint32_t m_nextOffset = 0;
    std::uint32_t m_directorySize = 0;
    std::vector<SZIPCDFileHeader, core::SAllocator<SZIPCDFileHeader, 0>> m_records;
    std::vector<core::stringc, core::SAllocator<core::stringc, 0>> m_names;
    bool m_failed = false;
    bool m_closed = false;
};

} // namespace io
} // namespace vitrel
