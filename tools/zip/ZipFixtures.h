#pragma once

#include "engine/io/CMemoryReadFile.h"
#include "engine/io/IReadFile.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

/// Small builders for archive fixtures: raw zip members with any header values, raw deflate data and
/// memory files over a byte string.
namespace archive_test
{

inline void Put16(std::string& out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

inline void Put32(std::string& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

/// The values of one local header; sizes default to the data's length.
struct SMember
{
    SMember(std::string memberName, std::string memberData, std::uint16_t memberMethod = 0)
        : name(std::move(memberName)), data(std::move(memberData)), method(memberMethod)
    {
    }

    std::string name;
    std::string data;
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::int64_t compressedSize = -1;
    std::int64_t uncompressedSize = -1;
    std::string extra;
    std::int64_t nameLength = -1;
};

/// One local header, its name, extra field and data.
inline std::string ZipMember(const SMember& m)
{
    std::string out;
    Put32(out, 0x04034B50u);
    Put16(out, 20);
    Put16(out, m.flags);
    Put16(out, m.method);
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, static_cast<std::uint32_t>(m.compressedSize < 0 ? m.data.size() : m.compressedSize));
    Put32(out, static_cast<std::uint32_t>(m.uncompressedSize < 0 ? m.data.size() : m.uncompressedSize));
    Put16(out, static_cast<std::uint32_t>(m.nameLength < 0 ? m.name.size() : m.nameLength));
    Put16(out, static_cast<std::uint32_t>(m.extra.size()));
    return out + m.name + m.extra + m.data;
}

/// `data` compressed as raw deflate (no zlib header), as zip members hold it.
inline std::string RawDeflate(const std::string& data, int level = 9)
{
    z_stream stream = {};
    deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, data.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

/// A memory read file owning a copy of `bytes` (one reference for the caller).
inline vitrel::io::IReadFile* MemoryFile(const std::string& bytes, const char* name = "mem.zip")
{
    void* block = ::operator new(bytes.size() + 1);
    std::memcpy(block, bytes.data(), bytes.size());
    return vitrel::io::createMemoryReadFile(block, static_cast<long>(bytes.size()), name, true);
}

/// Everything from the file's position to its end.
inline std::string ReadAll(vitrel::io::IReadFile* file)
{
    std::string content;
    char buffer[4096];
    int n;
    while ((n = file->read(buffer, sizeof buffer)) > 0)
        content.append(buffer, static_cast<std::size_t>(n));
    return content;
}

/// Some bytes that deflate well but not trivially.
inline std::string SampleText(std::size_t size, unsigned seed = 1)
{
    std::string text;
    std::uint32_t state = seed;
    while (text.size() < size)
    {
        state = state * 1103515245u + 12345u;
        static const char* const kWords[] = {"alpha ", "bravo ", "charlie ", "delta ", "echo\n", "\x01\xff"};
        text += kWords[(state >> 16) % 6];
    }
    text.resize(size);
    return text;
}

} // namespace archive_test
