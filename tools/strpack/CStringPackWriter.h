#pragma once

#include <string>
#include <vector>

/// Writes the game's localised text files, little-endian: a pack (texts or voice names) as a data
/// file of NUL-terminated strings back to back and an offsets file (int16 count, then one uint16
/// per string: where the next string starts, the last being the end of the data), and a name map
/// (int16 count, then per name a uint32 length and the name's bytes; a record's position is the
/// string id of its name).
class CStringPackWriter
{
public:
    /// One entry: the symbolic name, the text and the voice sound name ("" or "-..." for none).
    struct SEntry
    {
        std::string name;
        std::string text;
        std::string voice;
    };

    void add(const std::string& name, const std::string& text, const std::string& voice = std::string());
    const std::vector<SEntry>& entries() const { return m_entries; }

    /// The data and offsets files of a pack of `strings`. False, with the reason in `error`, for more
    /// than 32767 strings, a string holding a NUL, or data whose offsets do not fit 16 bits.
    static bool buildPack(const std::vector<std::string>& strings, std::string& data, std::string& offsets,
                          std::string& error);
    /// The name map of `names`. False for more than 32767 names or a name longer than 255 bytes.
    static bool buildMap(const std::vector<std::string>& names, std::string& map, std::string& error);

    /// The five files of this pack: texts, voices and names of the entries in order.
    bool build(std::string& textData, std::string& textOffsets, std::string& voiceData,
               std::string& voiceOffsets, std::string& map, std::string& error) const;
    /// Writes "<prefix><suffix>.bin", "<prefix><suffix>.off", "<prefix>_VOICE.bin",
    /// "<prefix>_VOICE.off" and "<prefix>_map.bin" (the suffix is a language's, e.g. "_EN").
    bool writeFiles(const std::string& prefix, const std::string& suffix, std::string& error) const;

private:
    std::vector<SEntry> m_entries;
};
