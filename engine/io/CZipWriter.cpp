/*
 * Lays a zip archive out strictly front to back, without seeking: sizes and checksum are known
 * before a member's header is written, so nothing is patched afterwards. Adding a member writes
 * its header, name and raw bytes at once and keeps a record and a name in two parallel lists.
 * Closing replays those lists as the central directory, then appends the end record. A running
 * offset and directory size link the two phases, and one sticky failure flag decides what both
 * report.
 */
#include "engine/io/CZipWriter.h"

#include "engine/io/IWriteFile.h"
#include "engine/os/Printer.h"

#include <boost/crc.hpp>

namespace vitrel
{
namespace io
{

namespace
{

const std::uint32_t kMaxFieldValue = 0xFFFFu;
const int kLocalHeaderSize = 30;
const int kCentralHeaderSize = 46;

// Stores the low byte first whatever the host's byte order, and moves the caller's pointer on so
// that successive calls fill a header in sequence.
void Put16(unsigned char*& at, std::uint32_t value)
{
    *at++ = static_cast<unsigned char>(value);
    *at++ = static_cast<unsigned char>(value >> 8);
}

void Put32(unsigned char*& at, std::uint32_t value)
{
    Put16(at, value & 0xFFFFu);
    Put16(at, value >> 16);
}

} // namespace

CZipWriter::CZipWriter(IWriteFile* file) : m_file(file) {}

// The target must still be alive here, because closing may write the directory and flush it.
CZipWriter::~CZipWriter()
{
    close();
}

std::uint32_t CZipWriter::crc32(const void* data, std::size_t size)
{
    boost::crc_32_type crc;
    crc.process_bytes(data, size);
    return crc.checksum();
}

bool CZipWriter::write(const void* data, std::size_t size)
{
    // Without a target even an empty write counts as a failure, so such a writer never reports
    // success.
    if (!m_file)
    {
        m_failed = true;
        return false;
    }
    if (size == 0)
        return true;
    // Every write is made even after one fell short, so the archive holds all it can; the
    // failure stays recorded for the result.
    if (m_file->write(data, static_cast<unsigned int>(size)) != static_cast<int>(size))
    {
        if (!m_failed)
            os::Printer::log("Zip archive write failed", m_file->getFileName(), ELL_ERROR);
        m_failed = true;
        return false;
    }
    return true;
}

bool CZipWriter::addNewFile(const core::stringc& name, const void* data, unsigned int size)
{
    if (m_closed)
        return false;
    // The length and count fields are 16 bits wide and offsets 32 bits: refuse what would wrap.
    if (name.size() > kMaxFieldValue || m_records.size() >= kMaxFieldValue ||
        static_cast<std::uint64_t>(m_nextOffset) + kLocalHeaderSize + name.size() + size + m_directorySize +
                kCentralHeaderSize + name.size() + 22 >
            0xFFFFFFFFull)
    {
        os::Printer::log("Zip archive member refused: it does not fit the format", name.c_str(), ELL_ERROR);
        return false;
    }
    // Null data is accepted only for an empty member, whose CRC-32 is 0.
    if (size != 0 && data == nullptr)
        return false;

    SZIPCDFileHeader record;
    record.crc32 = crc32(data, size);
    record.compressedSize = size;
    record.uncompressedSize = size;
    record.fileNameLength = static_cast<std::uint16_t>(name.size());
    record.relativeOffsetOfLocalHeader = m_nextOffset;

    unsigned char header[kLocalHeaderSize];
    unsigned char* at = header;
    Put32(at, 0x04034B50u);
    Put16(at, 10);
    Put16(at, 0);
    // Method 0 means stored, which is why the compressed and uncompressed sizes below are equal.
    Put16(at, 0);
    Put16(at, 0);
    Put16(at, 0);
    Put32(at, record.crc32);
    Put32(at, size);
    Put32(at, size);
    Put16(at, record.fileNameLength);
    Put16(at, 0);

    // The bookkeeping advances by the planned sizes before any write is tried. For a 5-byte name
    // and 100 bytes of data the directory grows by 51 and the next offset by 135.
    m_records.push_back(record);
    m_names.push_back(name);
    m_directorySize += static_cast<std::uint32_t>(name.size()) + kCentralHeaderSize;
    m_nextOffset += kLocalHeaderSize + static_cast<std::uint32_t>(name.size()) + size;

    write(header, kLocalHeaderSize);
    write(name.data(), name.size());
    write(data, size);
    return !m_failed;
}

bool CZipWriter::close()
{
    if (m_closed)
        return !m_failed;
    // Set before writing, so the destructor's call after an explicit close adds no second
    // directory.
    m_closed = true;
    for (std::size_t i = 0; i < m_records.size(); ++i)
    {
        const SZIPCDFileHeader& record = m_records[i];
        unsigned char header[kCentralHeaderSize];
        unsigned char* at = header;
        Put32(at, 0x02014B50u);
        Put16(at, 10);
        Put16(at, 10);
        Put16(at, 0);
        Put16(at, 0);
        Put16(at, 0);
        Put16(at, 0);
        Put32(at, record.crc32);
        Put32(at, record.compressedSize);
        Put32(at, record.uncompressedSize);
        Put16(at, record.fileNameLength);
        Put16(at, 0);
        Put16(at, 0);
        Put16(at, 0);
        Put16(at, 0);
        Put32(at, 0);
        // Points at the member's local header, not at its data.
        Put32(at, record.relativeOffsetOfLocalHeader);
        write(header, kCentralHeaderSize);
        write(m_names[i].data(), m_names[i].size());
    }
    unsigned char end[22];
    unsigned char* at = end;
    Put32(at, 0x06054B50u);
    Put16(at, 0);
    Put16(at, 0);
    Put16(at, static_cast<std::uint32_t>(m_records.size()));
    Put16(at, static_cast<std::uint32_t>(m_records.size()));
    Put32(at, m_directorySize);
    // No member follows, so the next offset is where the central directory began.
    Put32(at, m_nextOffset);
    Put16(at, 0);
    write(end, sizeof end);
    if (m_file)
        m_file->flush();
    return !m_failed;
}

} // namespace io
} // namespace vitrel
