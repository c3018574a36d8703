/*
 * Collects named byte blocks in memory and writes them out as one zip, optionally with a member
 * table behind it. Write builds the whole zip in a memory file before it touches the disk, then
 * reopens the written file to check its member count and calls AppendTable. AppendTable works from
 * the file on disk alone, so the zip must be complete and closed by then.
 */
#include "tools/soundpack/CSoundArchivePacker.h"

#include "engine/io/CMemoryWriteFile.h"
#include "engine/io/CZipWriter.h"
#include "extern/qoro/src/CZipReader.h"
#include "extern/qoro/src/ZipTableSerializer.h"

#include <cstdio>
#include <fstream>
#include <iterator>

void CSoundArchivePacker::Add(const std::string& name, const std::vector<uint8_t>& data)
{
    m_members.push_back({name, data});
}

bool CSoundArchivePacker::AddFile(const std::string& name, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return false;
    Add(name, data);
    return true;
}

bool CSoundArchivePacker::Write(const std::string& path, bool withTable) const
{
    vitrel::io::CMemoryWriteFile memory;
    {
        vitrel::io::CZipWriter zip(&memory);
        for (const Member& m : m_members)
            if (!zip.addNewFile(m.name.c_str(), m.data.data(), static_cast<unsigned>(m.data.size())))
                return false;
        if (!zip.close())
            return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const std::size_t size = memory.getBufferSize();
    const bool written = size == 0 || std::fwrite(memory.getBuffer(), 1, size, f) == size;
    // fclose runs even after a short write, so the handle is released and a failed flush also
    // counts as failure.
    if (std::fclose(f) != 0 || !written)
        return false;
    // An archive without members gets no table and still counts as written.
    if (!withTable || m_members.empty())
        return true;
    {
        qoro::CZipReader reader(path.c_str(), false, false);
        if (!reader.IsValid() || reader.getFileCount() != static_cast<int>(m_members.size()))
            return false;
    }
    return AppendTable(path);
}

bool CSoundArchivePacker::AppendTable(const std::string& path)
{
    // The table is the reader's own view of the archive: names as stored, in key order.
    qoro::CZipReader reader(path.c_str(), false, false);
    if (!reader.IsValid())
        return false;
    qoro::ZipTableSerializer serializer(path.c_str(), qoro::QORO_ZIP_STREAM_APPEND);
    if (serializer.GetStatus() != 1)
        return false;
    return reader.ExportHeader(serializer);
}
