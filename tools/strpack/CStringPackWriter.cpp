/*
 * Serialises a list of entries into two string packs and a name map, all built in memory as byte
 * strings. build splits the entries into texts, voices and names, and passes them to buildPack and
 * buildMap. Since the three lists keep the entry order, one index finds the same entry in each
 * output. writeFiles starts writing only after build has accepted everything, so a rejected entry
 * leaves existing files untouched.
 */
#include "tools/strpack/CStringPackWriter.h"

#include <cstdint>
#include <fstream>

namespace
{

// Writes the low byte first, whatever the host's byte order: 0x1234 becomes 34 12. Bits above the
// low 16 are dropped, so callers check the range beforehand.
void PutUInt16(std::string& out, unsigned value)
{
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>((value >> 8) & 0xff));
}

void PutUInt32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((value >> shift) & 0xff));
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the test flushes the buffer, so a late write error is seen as well. A failed
    // open also ends up here, because the stream stays in its failed state.
    out.close();
    if (!out)
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

void CStringPackWriter::add(const std::string& name, const std::string& text, const std::string& voice)
{
    m_entries.push_back({name, text, voice});
}

bool CStringPackWriter::buildPack(const std::vector<std::string>& strings, std::string& data,
                                  std::string& offsets, std::string& error)
{
    data.clear();
    offsets.clear();
    // The count is read as a signed 16-bit number, which ends at 32767.
    if (strings.size() > 32767)
    {
        error = "more than 32767 strings";
        return false;
    }
    PutUInt16(offsets, static_cast<unsigned>(strings.size()));
    for (std::size_t i = 0; i < strings.size(); ++i)
    {
        if (strings[i].find('\0') != std::string::npos)
        {
            error = "string " + std::to_string(i) + " holds a NUL byte";
            return false;
        }
        data += strings[i];
        data.push_back('\0');
        // The terminating NULs count towards the limit, and exactly 65535 bytes still pass. On
        // failure both outputs keep what was built so far.
        if (data.size() > 0xffff)
        {
            error = "the data passes 65535 bytes at string " + std::to_string(i);
            return false;
        }
        // This is the end of the string just added; the first string's start, 0, is never stored.
        // For "ab" and "" the data is 61 62 00 00 and the offsets file holds 2, 3, 4.
        PutUInt16(offsets, static_cast<unsigned>(data.size()));
    }
    return true;
}

bool CStringPackWriter::buildMap(const std::vector<std::string>& names, std::string& map, std::string& error)
{
    map.clear();
    if (names.size() > 32767)
    {
        error = "more than 32767 names";
        return false;
    }
    PutUInt16(map, static_cast<unsigned>(names.size()));
    for (const std::string& name : names)
    {
        if (name.size() > 255)
        {
            error = "the name '" + name.substr(0, 32) + "...' is longer than 255 bytes";
            return false;
        }
        // Names have a length in front and no NUL behind, so the single name "ab" gives 01 00 02
        // 00 00 00 61 62.
        PutUInt32(map, static_cast<std::uint32_t>(name.size()));
        map += name;
    }
    return true;
}

bool CStringPackWriter::build(std::string& textData, std::string& textOffsets, std::string& voiceData,
                              std::string& voiceOffsets, std::string& map, std::string& error) const
{
    std::vector<std::string> texts, voices, names;
    for (const SEntry& entry : m_entries)
    {
        texts.push_back(entry.text);
        voices.push_back(entry.voice);
        names.push_back(entry.name);
    }
    // The chain stops at the first failure, so error keeps that reason and the later outputs are
    // not built.
    return buildPack(texts, textData, textOffsets, error) &&
           buildPack(voices, voiceData, voiceOffsets, error) && buildMap(names, map, error);
}

bool CStringPackWriter::writeFiles(const std::string& prefix, const std::string& suffix,
                                   std::string& error) const
{
    std::string textData, textOffsets, voiceData, voiceOffsets, map;
    if (!build(textData, textOffsets, voiceData, voiceOffsets, map, error))
        return false;
    // Only the text files carry the suffix, so another run with the same prefix replaces the voice
    // files and the map. If a write fails, the files written before it stay on disk.
    return WriteWholeFile(prefix + suffix + ".bin", textData, error) &&
           WriteWholeFile(prefix + suffix + ".off", textOffsets, error) &&
           WriteWholeFile(prefix + "_VOICE.bin", voiceData, error) &&
           WriteWholeFile(prefix + "_VOICE.off", voiceOffsets, error) &&
           WriteWholeFile(prefix + "_map.bin", map, error);
}
