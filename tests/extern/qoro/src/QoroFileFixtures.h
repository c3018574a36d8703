#pragma once

// Temporary folders, small files and stored-zip writers for the audio file system and stream tests.
#include "tools/TempFolder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace qoro_test
{

/// A fresh folder under the system's temporary folder, removed with its files at the end.
class TempDir
{
public:
    TempDir()
    {
        testsupport::TempPattern pattern{"qorofs"};
        const char* made = mkdtemp(pattern);
        m_path = made ? std::string(made) + "/" : std::string();
    }
    ~TempDir()
    {
        if (!m_path.empty())
            std::system(("rm -rf '" + m_path + "'").c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The folder, ending with '/'.
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + name; }

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        const std::string path = File(name);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f)
        {
            if (!bytes.empty())
                std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return path;
    }

    std::string Write(const std::string& name, const std::string& text) const
    {
        return Write(name, std::vector<uint8_t>(text.begin(), text.end()));
    }

    std::vector<uint8_t> Read(const std::string& name) const
    {
        std::vector<uint8_t> bytes;
        FILE* f = std::fopen(File(name).c_str(), "rb");
        if (!f)
            return bytes;
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
        return bytes;
    }

private:
    std::string m_path;
};

/// Bytes 0, 1, 2, ... (mod 251) so that every offset is recognisable.
inline std::vector<uint8_t> Pattern(std::size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i % 251);
    return bytes;
}

/// Writes zip local headers (stored unless a method is given), with no central directory needed
/// by the reader.
class ZipWriter
{
public:
    struct Member
    {
        std::string name;
        std::vector<uint8_t> data;
        uint16_t method = 0;
        bool alternateSignature = false;
    };

    void Add(const std::string& name, const std::vector<uint8_t>& data, uint16_t method = 0,
             bool alternateSignature = false)
    {
        m_members.push_back({name, data, method, alternateSignature});
    }

    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out;
        for (const Member& m : m_members)
        {
            if (m.alternateSignature)
                Append32(out, 0x05044C51u);
            else
                Append32(out, 0x04034B50u);
            Append16(out, 10);       // version needed
            Append16(out, 0);        // flags
            Append16(out, m.method); // compression
            Append32(out, 0);        // time and date
            Append32(out, 0);        // crc (not checked by the reader)
            Append32(out, static_cast<uint32_t>(m.data.size()));
            Append32(out, static_cast<uint32_t>(m.data.size()));
            Append16(out, static_cast<uint16_t>(m.name.size()));
            Append16(out, 4); // extra field, skipped by the reader
            out.insert(out.end(), m.name.begin(), m.name.end());
            Append32(out, 0xDEADBEEFu);
            out.insert(out.end(), m.data.begin(), m.data.end());
        }
        return out;
    }

private:
    static void Append16(std::vector<uint8_t>& out, uint16_t v)
    {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    }
    static void Append32(std::vector<uint8_t>& out, uint32_t v)
    {
        Append16(out, static_cast<uint16_t>(v));
        Append16(out, static_cast<uint16_t>(v >> 16));
    }

    std::vector<Member> m_members;
};

} // namespace qoro_test
