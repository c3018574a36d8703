#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace vitrel
{
namespace io
{
class IReadFile;
}
} // namespace vitrel

/// The game's store of localised text: a string pack (texts by string id), a voice pack (the
/// voice sound of each id) and a name map (symbolic name to id), loaded from little-endian data
/// files. Main thread.
class CStrings
{
public:
    CStrings() = default;
    ~CStrings();
    CStrings(const CStrings&) = delete;
    CStrings& operator=(const CStrings&) = delete;

    /// 0 on success, -1 (with a log line) on a failed or malformed load.
    int LoadStringPack(vitrel::io::IReadFile* data, vitrel::io::IReadFile* offsets);
    int LoadVoicePack(vitrel::io::IReadFile* data, vitrel::io::IReadFile* offsets);
    /// 0, or -1 with a log line when the map is malformed (names read before stay).
    int LoadStringMap(vitrel::io::IReadFile* map);
    void FreeMemory();
    /// The id of `name`, or -1.
    int GetStringIdFromName(const char* name) const;

    /// The text of a string id; "" outside 0..count-1 or when no pack is loaded.
    const char* GetString(int id) const;
    /// The voice entry of a string id; "" outside 0..count-1 or when no pack is loaded.
    const char* GetVoice(int id) const;
    int GetStringCount() const { return m_strCount; }
    int GetVoiceCount() const { return m_voiceCount; }

private:
    char* m_strData = nullptr;
    std::uint32_t* m_strOffsets = nullptr;
    char* m_voiceData = nullptr;
    std::uint32_t* m_voiceOffsets = nullptr;
    std::map<std::string, int> m_nameToId;
    int m_strCount = 0;
    int m_voiceCount = 0;
    std::uint32_t m_strSize = 0;
    std::uint32_t m_voiceSize = 0;
};
