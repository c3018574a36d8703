/*
 * Reads a library file of named effects and hands out one shared stream positioned at the wanted
 * effect's data. Deserialize brings the whole file into memory, Parse checks it and splits it into
 * names, offsets and a blob, and GetEffectStream searches the names and seeks in the blob. Names
 * and offsets run in parallel, so one index serves both. The members are replaced only after the
 * last check, which keeps the previous library usable when a load is refused.
 */
#include "game/fx/CEffectsManager.h"

#include "engine/io/CMemoryStream.h"
#include "engine/io/IFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"

#include <climits>
#include <cstring>

CEffectsManager* CEffectsManager::Singleton = nullptr;

namespace
{

using vitrel::os::Printer;

/// A 32-bit little-endian word of the header.
std::uint32_t Word(const std::uint8_t* at)
{
    // Each byte is widened to unsigned 32 bits before its shift, because a promoted int could
    // overflow at 24. The bytes 6, 0, 0, 0 give 6 whatever the host's byte order.
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

} // namespace

CEffectsManager::CEffectsManager(vitrel::io::IFileSystem* fileSystem) : m_fileSystem(fileSystem)
{
    Singleton = this;
}

CEffectsManager::~CEffectsManager()
{
    // A newer library may have taken the place meanwhile, and destroying the older one must not
    // unregister it.
    if (Singleton == this)
        Singleton = nullptr;
}

int CEffectsManager::Deserialize(char const* fileName)
{
    if (!fileName || !m_fileSystem)
        return -1;
    vitrel::io::IReadFile* file = m_fileSystem->createAndOpenFile(fileName);
    if (!file)
    {
        Printer::logf(vitrel::ELL_ERROR, "%s: not found; the effects library stays as it was", fileName);
        return -1;
    }
    const long size = file->getSize();
    // The read count below is an int, so a larger size could not be matched against it.
    if (size < 0 || size > INT_MAX)
    {
        Printer::logf(vitrel::ELL_ERROR, "%s: unusable size %ld; the effects library stays as it was",
                      fileName, size);
        file->drop();
        return -1;
    }
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    // An empty file skips the read and is refused by Parse as shorter than its header.
    const int read = size > 0 ? file->read(data.data(), static_cast<unsigned int>(size)) : 0;
    file->drop();
    if (read != size)
    {
        Printer::logf(vitrel::ELL_ERROR, "%s: read %d of %ld bytes; the effects library stays as it was",
                      fileName, read, size);
        return -1;
    }
    return Parse(data.data(), data.size(), fileName) ? 0 : -1;
}

// The layout is version, effect count, then a length, name and offset per effect, and last the
// blob size and the blob. pos does not pass size, so the unsigned size - pos cannot wrap; each
// check has to come before pos moves on.
bool CEffectsManager::Parse(const std::uint8_t* data, std::size_t size, char const* fileName)
{
    // Everything is checked before the library is touched, so a bad file leaves it whole.
    auto refuse = [fileName](const char* why)
    {
        Printer::logf(vitrel::ELL_ERROR, "%s: %s; the effects library stays as it was", fileName, why);
        return false;
    };
    if (size < 8)
        return refuse("shorter than its header");
    const std::uint32_t version = Word(data);
    if (version != static_cast<std::uint32_t>(kVersion))
    {
        Printer::logf(vitrel::ELL_ERROR, "%s: version %u is not %d; the effects library stays as it was",
                      fileName, version, kVersion);
        return false;
    }
    const std::uint32_t count = Word(data + 4);
    std::size_t pos = 8;
    // Each entry takes at least 8 bytes (a length and an offset) and the blob size follows.
    if (count > INT_MAX || count > (size - pos) / 8)
        return refuse("more effects than the file can hold");

    struct SEntry
    {
        std::size_t nameAt;
        std::uint32_t nameLength;
        std::uint32_t offset;
    };
    // Only positions in data are noted here; the names are copied once the whole file has passed.
    std::vector<SEntry> entries;
    entries.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (size - pos < 4)
            return refuse("an entry runs past the end");
        const std::uint32_t length = Word(data + pos);
        pos += 4;
        // The name, its offset and the blob size must still fit (no L + 1 can overflow then).
        if (length > size - pos || size - pos - length < 8)
            return refuse("an effect name runs past the end");
        const std::size_t nameAt = pos;
        pos += length;
        entries.push_back({nameAt, length, Word(data + pos)});
        pos += 4;
    }
    if (size - pos < 4)
        return refuse("the blob size is missing");
    const std::uint32_t blobSize = Word(data + pos);
    pos += 4;
    if (blobSize > size - pos || blobSize > INT_MAX)
        return refuse("the blob runs past the end");
    // An offset outside the blob is kept: the blob stream bounds every read, so that effect reads
    // as empty and the others play.

    std::vector<std::unique_ptr<char[]>> names;
    std::vector<std::int32_t> offsets;
    names.reserve(entries.size());
    offsets.reserve(entries.size());
    for (const SEntry& entry : entries)
    {
        // The sum is done in size_t, and the extra byte holds the terminator that strcmp in
        // GetEffectStream needs.
        std::unique_ptr<char[]> name(new char[entry.nameLength + std::size_t{1}]);
        std::memcpy(name.get(), data + entry.nameAt, entry.nameLength);
        name[entry.nameLength] = 0;
        names.push_back(std::move(name));
        // An offset above INT_MAX turns negative here and so still lies outside the blob.
        offsets.push_back(static_cast<std::int32_t>(entry.offset));
    }
    auto* blob = new unsigned char[blobSize == 0 ? 1 : blobSize];
    if (blobSize > 0)
        std::memcpy(blob, data + pos, blobSize);

    m_count = static_cast<std::int32_t>(count);
    m_names = std::move(names);
    m_offsets = std::move(offsets);
    // This destroys the previous stream, so a pointer obtained from GetEffectStream must not be
    // kept across a reload.
    m_stream.reset(new CMemoryStream(blob, blobSize, true));
    return true;
}

CMemoryStream* CEffectsManager::GetEffectStream(char const* name)
{
    if (!name || !m_stream)
        return nullptr;
    for (std::size_t i = 0; i < m_names.size(); ++i)
    {
        if (std::strcmp(m_names[i].get(), name) == 0)
        {
            // A failed read of an earlier effect may have left its error on the shared stream, and
            // CEffectComponent::Deserialize would then reject this effect as damaged.
            m_stream->ClearError();
            m_stream->SetPos(m_offsets[i]);
            return m_stream.get();
        }
    }
    return nullptr;
}
