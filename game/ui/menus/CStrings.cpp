#include "game/ui/menus/CStrings.h"

#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"

#include <cstring>
#include <new>
#include <vector>

using vitrel::io::IReadFile;
using vitrel::os::Printer;

namespace
{

const char* FileName(const IReadFile* file)
{
    return file && file->getFileName() ? file->getFileName() : "(none)";
}

// Reads exactly `size` bytes; false on a short read or an error.
bool ReadExact(IReadFile* file, void* buffer, unsigned int size)
{
    return size == 0 || (file && file->read(buffer, size) == static_cast<int>(size));
}

bool ReadInt16(IReadFile* file, std::int16_t& value)
{
    unsigned char bytes[2];
    if (!ReadExact(file, bytes, 2))
        return false;
    value = static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

bool ReadUInt32(IReadFile* file, std::uint32_t& value)
{
    unsigned char bytes[4];
    if (!ReadExact(file, bytes, 4))
        return false;
    value = static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
            (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
    return true;
}

// Loads one pack (texts or voices) into the given fields. On failure the fields are left empty,
// so every lookup of that pack gives "".
int LoadPack(const char* what, IReadFile* data, IReadFile* offsets, char*& outData,
             std::uint32_t*& outOffsets, int& outCount, std::uint32_t& outSize)
{
    delete[] outData;
    delete[] outOffsets;
    outData = nullptr;
    outOffsets = nullptr;
    outCount = 0;
    outSize = 0;

    std::int16_t count = 0;
    if (!data || !offsets || !ReadInt16(offsets, count))
    {
        Printer::logf(vitrel::ELL_ERROR, "The %s offsets file %s has no count", what, FileName(offsets));
        return -1;
    }
    if (count < 0)
    {
        Printer::logf(vitrel::ELL_ERROR, "The %s offsets file %s has the negative count %d", what,
                      FileName(offsets), count);
        return -1;
    }
    const long size = data->getSize();
    if (size <= 0)
    {
        Printer::logf(vitrel::ELL_ERROR, "The %s data file %s is empty", what, FileName(data));
        return -1;
    }
    std::vector<unsigned char> entries(static_cast<std::size_t>(count) * 2);
    if (!ReadExact(offsets, entries.data(), static_cast<unsigned int>(entries.size())))
    {
        Printer::logf(vitrel::ELL_ERROR, "The %s offsets file %s ends before its %d entries", what,
                      FileName(offsets), count);
        return -1;
    }

    // One byte more than the data, always NUL: a text can never be read past the data's end.
    char* bytes = new (std::nothrow) char[static_cast<std::size_t>(size) + 1];
    std::uint32_t* table = new (std::nothrow) std::uint32_t[count > 0 ? count : 1];
    if (!bytes || !table)
    {
        delete[] bytes;
        delete[] table;
        Printer::logf(vitrel::ELL_ERROR, "No memory for the %s pack %s (%ld bytes)", what, FileName(data),
                      size);
        return -1;
    }
    bytes[size] = 0;
    // String 0 starts at 0; entry k is where string k + 1 starts. The last entry (the end of the
    // data) is not needed. A string said to start at or past the end of the data reads as the
    // empty text; every other string of the pack keeps its text.
    int outside = 0;
    for (int i = 0; i < count; ++i)
    {
        table[i] =
            i == 0 ? 0u : static_cast<std::uint32_t>(entries[(i - 1) * 2] | (entries[(i - 1) * 2 + 1] << 8));
        if (table[i] >= static_cast<std::uint32_t>(size))
        {
            if (outside++ == 0)
                Printer::logf(vitrel::ELL_ERROR,
                              "The %s offsets file %s puts string %d at %u, past the %ld bytes of data: "
                              "it reads empty",
                              what, FileName(offsets), i, table[i], size);
            table[i] = static_cast<std::uint32_t>(size);
        }
    }
    if (!data->seek(0) || !ReadExact(data, bytes, static_cast<unsigned int>(size)))
    {
        Printer::logf(vitrel::ELL_ERROR, "The %s data file %s could not be read whole", what, FileName(data));
        delete[] bytes;
        delete[] table;
        return -1;
    }
    // The last text then ends at the end of the data.
    if (bytes[size - 1] != 0)
        Printer::logf(vitrel::ELL_ERROR, "The %s data file %s does not end with a NUL byte", what,
                      FileName(data));
    outData = bytes;
    outOffsets = table;
    outCount = count;
    outSize = static_cast<std::uint32_t>(size);
    return 0;
}

} // namespace

CStrings::~CStrings()
{
    FreeMemory();
}

int CStrings::LoadStringPack(IReadFile* data, IReadFile* offsets)
{
    return LoadPack("string", data, offsets, m_strData, m_strOffsets, m_strCount, m_strSize);
}

int CStrings::LoadVoicePack(IReadFile* data, IReadFile* offsets)
{
    return LoadPack("voice", data, offsets, m_voiceData, m_voiceOffsets, m_voiceCount, m_voiceSize);
}

int CStrings::LoadStringMap(IReadFile* map)
{
    m_nameToId.clear();
    std::int16_t count = 0;
    if (!ReadInt16(map, count))
    {
        Printer::logf(vitrel::ELL_ERROR, "The name map %s has no count", FileName(map));
        return -1;
    }
    if (count < 0)
    {
        Printer::logf(vitrel::ELL_ERROR, "The name map %s has the negative count %d", FileName(map), count);
        return -1;
    }
    char name[256];
    for (int id = 0; id < count; ++id)
    {
        std::uint32_t length = 0;
        if (!ReadUInt32(map, length))
        {
            Printer::logf(vitrel::ELL_ERROR, "The name map %s ends inside record %d of %d", FileName(map), id,
                          count);
            return -1;
        }
        if (length > 255)
        {
            Printer::logf(vitrel::ELL_ERROR, "The name map %s gives record %d the length %u (at most 255)",
                          FileName(map), id, length);
            return -1;
        }
        if (!ReadExact(map, name, length))
        {
            Printer::logf(vitrel::ELL_ERROR, "The name map %s ends inside record %d of %d", FileName(map), id,
                          count);
            return -1;
        }
        name[length] = 0;
        // Names are looked up as C strings, so a name holding a NUL is known by its first part.
        m_nameToId[std::string(name)] = id;
    }
    return 0;
}

void CStrings::FreeMemory()
{
    delete[] m_strData;
    delete[] m_strOffsets;
    delete[] m_voiceData;
    delete[] m_voiceOffsets;
    m_strData = nullptr;
    m_strOffsets = nullptr;
    m_voiceData = nullptr;
    m_voiceOffsets = nullptr;
    m_strCount = 0;
    m_voiceCount = 0;
    m_strSize = 0;
    m_voiceSize = 0;
    m_nameToId.clear();
}

int CStrings::GetStringIdFromName(const char* name) const
{
    if (!name)
        return -1;
    const auto found = m_nameToId.find(name);
    return found == m_nameToId.end() ? -1 : found->second;
}

const char* CStrings::GetString(int id) const
{
    if (id < 0 || id >= m_strCount || !m_strData)
        return "";
    return m_strData + m_strOffsets[id];
}

const char* CStrings::GetVoice(int id) const
{
    if (id < 0 || id >= m_voiceCount || !m_voiceData)
        return "";
    return m_voiceData + m_voiceOffsets[id];
}
