#pragma once

#include "engine/io/IFileSystem.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <memory>
#include <vector>

class CMemoryStream;

/// The effects library: named effects, each a list of game particle-system records, loaded from
/// one file ("effects.bin") into one blob that a single stream reads. Process singleton; game
/// thread only. The shared stream is not reentrant: read one effect's data before asking for
/// another.
class CEffectsManager
{
public:
    /// The only version of the library file that is read.
    static constexpr std::int32_t kVersion = 6;

    /// The current library, or null.
    static CEffectsManager* Singleton;

    /// An empty library that becomes `Singleton`; files are opened through `fileSystem` (which
    /// also searches the mounted archives; held; may be null: nothing can be loaded then).
    explicit CEffectsManager(vitrel::io::IFileSystem* fileSystem = nullptr);
    /// Clears `Singleton` when it is this library.
    ~CEffectsManager();

    CEffectsManager(const CEffectsManager&) = delete;
    CEffectsManager& operator=(const CEffectsManager&) = delete;

    /// Loads a library file, replacing the current library. Returns 0, or −1 (logged) when the
    /// file cannot be opened or read, its version is not 6, or its counts, name lengths, offsets
    /// or blob size do not fit the file; the loaded library then stays as it was.
    int Deserialize(char const* fileName);

    /// The shared blob stream positioned at the first effect named exactly `name`, or null when
    /// the library has none.
    CMemoryStream* GetEffectStream(char const* name);

    /// Number of effects in the library.
    int GetCount() const { return m_count; }

private:
    /// Parses a whole file; false (logged) leaves the library as it was.
    bool Parse(const std::uint8_t* data, std::size_t size, char const* fileName);

    boost::intrusive_ptr<vitrel::io::IFileSystem> m_fileSystem;
    std::int32_t m_count = 0;
    std::vector<std::int32_t> m_offsets;
    std::vector<std::unique_ptr<char[]>> m_names;
    std::unique_ptr<CMemoryStream> m_stream;
};
