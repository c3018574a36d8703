/*
 * Feeds byte vectors to the resource file loader in place of files on disk. A main file goes
 * through loadStreamed, and the files it names are answered by the installed ExternalFiles object,
 * which loads them from its own bytes and keeps them. That object therefore has to exist before
 * the main file is loaded and outlive every use of the files it returned.
 */
#pragma once

#include "engine/collada/File.h"
#include "engine/collada/FileReader.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vitrel
{
namespace test
{

/// A reader over bytes; it may report a size other than what it holds (a file that lies).
class BytesReader : public res::FileReader
{
public:
    // Any negative size means the real one, so a test can claim 0 bytes but not a negative count.
    // The bytes are held by reference and must outlive the reader.
    BytesReader(const std::vector<std::uint8_t>& bytes, std::string name, long reportedSize = -1)
        : m_bytes(bytes), m_name(std::move(name)),
          m_reported(reportedSize < 0 ? static_cast<long>(bytes.size()) : reportedSize)
    {
    }
    long tell() override { return m_position; }
    unsigned int read(void* buffer, unsigned int count) override
    {
        // Clamps to what is really there, whatever size is reported: with 10 bytes and position 8,
        // a request for 5 returns 2.
        const std::size_t left =
            m_position < static_cast<long>(m_bytes.size()) ? m_bytes.size() - m_position : 0;
        const std::size_t n = count < left ? count : left;
        // An empty vector may have a null data pointer, which memcpy must not be given.
        if (n)
            std::memcpy(buffer, m_bytes.data() + m_position, n);
        m_position += static_cast<long>(n);
        return static_cast<unsigned int>(n);
    }
    bool seek(long offset, bool relative) override
    {
        const long target = relative ? m_position + offset : offset;
        // The end itself is a valid target; a refused seek leaves the position where it was.
        if (target < 0 || target > static_cast<long>(m_bytes.size()))
            return false;
        m_position = target;
        return true;
    }
    long getSize() override { return m_reported; }
    const char* getName() const override { return m_name.c_str(); }

private:
    const std::vector<std::uint8_t>& m_bytes;
    std::string m_name;
    long m_reported;
    long m_position = 0;
};

/// External files by name, loaded streamed when a main file names them; installed as the
/// external-file loader for its lifetime.
class ExternalFiles
{
public:
    ExternalFiles() { res::File::setExternalFileLoader(&ExternalFiles::load, this); }
    // Clears the loader instead of bringing back an earlier one, so two of these objects should
    // not overlap in lifetime.
    ~ExternalFiles() { res::File::setExternalFileLoader(nullptr, nullptr); }

    void add(const std::string& name, std::vector<std::uint8_t> bytes) { m_bytes[name] = std::move(bytes); }
    /// The file loaded under `name` last (null when none).
    res::File* loaded(const std::string& name) const
    {
        auto it = m_files.find(name);
        return it == m_files.end() ? nullptr : it->second.back().get();
    }

    // Each name asked for, in order, including those that could not be loaded.
    std::vector<std::string> requests;

private:
    static bool load(const char* name, void* user)
    {
        ExternalFiles* self = static_cast<ExternalFiles*>(user);
        self->requests.push_back(name);
        auto bytes = self->m_bytes.find(name);
        if (bytes == self->m_bytes.end())
            return false;
        auto file = std::make_unique<res::File>();
        BytesReader reader(bytes->second, name);
        // Init reports success as 0; on failure the unique pointer frees the half-loaded file and
        // nothing is recorded.
        if (file->Init(&reader) != 0)
            return false;
        // Loading a name again appends, so pointers to the earlier file stay valid.
        self->m_files[name].push_back(std::move(file));
        return true;
    }

    std::map<std::string, std::vector<std::uint8_t>> m_bytes;
    std::map<std::string, std::vector<std::unique_ptr<res::File>>> m_files;
};

inline int loadStreamed(res::File& file, const std::vector<std::uint8_t>& bytes,
                        const char* name = "test.vdae")
{
    // The reader lives only for this call, and Init's own result is passed on.
    BytesReader reader(bytes, name);
    return file.Init(&reader);
}

} // namespace test
} // namespace vitrel
