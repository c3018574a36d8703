#pragma once

// Writes object template libraries ("gol.bin") and per-instance object data. Header-only so that
// the tests and tools that use it need no other library.

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{

/// Record bytes in the library's encodings, all big-endian: int and float (4 bytes), flag and byte
/// (1), string (16-bit length and the bytes), colour (four bytes red, green, blue, alpha), vector
/// (three floats) and list counts (int).
class GolBytes
{
public:
    GolBytes& Int(std::int32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            m_data.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> shift));
        return *this;
    }
    GolBytes& Short(std::int16_t value)
    {
        m_data.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8));
        m_data.push_back(static_cast<std::uint8_t>(value));
        return *this;
    }
    GolBytes& Float(float value)
    {
        std::int32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return Int(bits);
    }
    GolBytes& Flag(bool value) { return Byte(value ? 1 : 0); }
    GolBytes& Byte(std::uint8_t value)
    {
        m_data.push_back(value);
        return *this;
    }
    GolBytes& Str(const std::string& text)
    {
        Short(static_cast<std::int16_t>(text.size()));
        m_data.insert(m_data.end(), text.begin(), text.end());
        return *this;
    }
    GolBytes& Color(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a)
    {
        return Byte(r).Byte(g).Byte(b).Byte(a);
    }
    GolBytes& Vec3(float x, float y, float z) { return Float(x).Float(y).Float(z); }
    /// A list's element count.
    GolBytes& Count(std::int32_t count) { return Int(count); }
    GolBytes& Append(const GolBytes& other)
    {
        m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
        return *this;
    }

    const std::vector<std::uint8_t>& Data() const { return m_data; }
    std::size_t Size() const { return m_data.size(); }

private:
    std::vector<std::uint8_t> m_data;
};

/// One component of a template: its type, whether it is fixed, and its record's bytes.
struct GolComponent
{
    std::int16_t type = 0;
    bool fixed = true;
    GolBytes record;
};

struct GolTemplate
{
    std::int32_t id = 0;
    std::string name;
    std::vector<std::int32_t> references;
    /// In list order; the records follow the list in this order.
    std::vector<GolComponent> components;
};

/// Assembles a library: the header (magic, version, count), the offset table, then each
/// template's block in the order added.
class GolLibraryWriter
{
public:
    static constexpr std::int16_t kMagic = 0x474F;
    static constexpr std::int16_t kVersion = 3;

    GolLibraryWriter& Add(GolTemplate entry)
    {
        m_templates.push_back(std::move(entry));
        return *this;
    }

    /// One template's block as it stands at its offset.
    static GolBytes Block(const GolTemplate& entry)
    {
        GolBytes block;
        block.Int(entry.id).Int(static_cast<std::int32_t>(entry.references.size()));
        for (std::int32_t reference : entry.references)
            block.Int(reference);
        block.Short(static_cast<std::int16_t>(entry.components.size())).Str(entry.name);
        for (const GolComponent& component : entry.components)
            block.Short(component.type).Short(component.fixed ? 1 : 0);
        for (const GolComponent& component : entry.components)
            block.Append(component.record);
        return block;
    }

    /// The offsets the blocks get in `Write`.
    std::vector<std::int32_t> Offsets() const
    {
        std::vector<std::int32_t> offsets;
        std::int32_t position = 8 + 4 * static_cast<std::int32_t>(m_templates.size());
        for (const GolTemplate& entry : m_templates)
        {
            offsets.push_back(position);
            position += static_cast<std::int32_t>(Block(entry).Size());
        }
        return offsets;
    }

    std::vector<std::uint8_t> Write(std::int16_t magic = kMagic, std::int16_t version = kVersion) const
    {
        GolBytes file;
        file.Short(magic).Short(version).Int(static_cast<std::int32_t>(m_templates.size()));
        for (std::int32_t offset : Offsets())
            file.Int(offset);
        for (const GolTemplate& entry : m_templates)
            file.Append(Block(entry));
        return file.Data();
    }

private:
    std::vector<GolTemplate> m_templates;
};

} // namespace testsupport
