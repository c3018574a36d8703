#include "engine/collada/File.h"

#include "engine/collada/Arena.h"
#include "engine/collada/FileReader.h"
#include "engine/collada/FileRelocator.h"
#include "engine/collada/SCollada.h"
#include "engine/os/Printer.h"

#include <algorithm>
#include <cstring>

namespace vitrel
{
namespace res
{

std::uint32_t File::ExternalFilePtr[2] = {0, 0};
std::uint32_t File::ExternalFileOffsetTableSize[2] = {0, 0};
std::uint32_t File::ExternalFileStringTableSize[2] = {0, 0};
std::uint32_t File::SizeOfHeader = 0;

namespace
{

const std::uint32_t HeaderBytes = 60;
const std::uint32_t NameBufferBytes = 256;

File::ExternalFileLoader s_externalLoader = nullptr;
void* s_externalLoaderUser = nullptr;

// Names of the files being loaded now, outermost first: each streamed load's own name and each
// external name asked for. A file that names one of them again would load forever; as a chain
// repeats its external names, it is caught even where a file is opened under another form of
// its name.
std::vector<std::string>& loadingNames()
{
    static std::vector<std::string> names;
    return names;
}

struct SLoadingName
{
    explicit SLoadingName(const std::string& name) { loadingNames().push_back(name); }
    ~SLoadingName() { loadingNames().pop_back(); }
    SLoadingName(const SLoadingName&) = delete;
    SLoadingName& operator=(const SLoadingName&) = delete;
};

std::uint32_t word(const char* memory, std::uint64_t offset)
{
    std::uint32_t value;
    std::memcpy(&value, memory + offset, 4);
    return value;
}

bool readFully(FileReader* reader, void* buffer, std::uint64_t count)
{
    char* out = static_cast<char*>(buffer);
    while (count)
    {
        const unsigned int step = count > 0x40000000u ? 0x40000000u : static_cast<unsigned int>(count);
        const unsigned int done = reader->read(out, step);
        if (done == 0 || done > step)
            return false;
        out += done;
        count -= done;
    }
    return true;
}

} // namespace

void File::setExternalFileLoader(ExternalFileLoader loader, void* user)
{
    s_externalLoader = loader;
    s_externalLoaderUser = user;
}

File::~File()
{
    release();
}

char* File::getImage() const
{
    return m_image ? Arena::Base + m_image : nullptr;
}

collada::SCollada* File::getRoot() const
{
    if (!m_loaded || !m_rootRelocated)
        return nullptr;
    return reinterpret_cast<collada::SCollada*>(Arena::Base + word(getImage(), 32));
}

void* File::getBlock(std::uint32_t k) const
{
    const std::uint32_t offset = getBlockOffset(k);
    return offset ? Arena::Base + offset : nullptr;
}

int File::refuse(const char* check)
{
    restoreSlot();
    os::Printer::logf(ELL_ERROR, "Resource file \"%s\" not loaded: %s", m_name.c_str(), check);
    release();
    return 1;
}

// Takes the header's fields and checks the sizes and offsets before anything is read or patched.
// Logs and returns false when the file is refused.
bool File::readHeader(const char* header, std::uint64_t available, bool inPlace)
{
    const char* check = nullptr;
    std::uint16_t flags;
    std::memcpy(&flags, header + 6, 2);
    m_size = word(header, 12);
    m_relocationCount = word(header, 16);
    m_base = word(header, 20);
    m_onDemandSize = word(header, 44);
    m_blockCountInFile = word(header, 48);
    m_blocksSeparate = word(header, 52) != 0;
    m_trailingSize = word(header, 56);
    const std::uint32_t stringTable = word(header, 28);
    const std::uint32_t root = word(header, 32);
    const std::uint64_t tableEnd = HeaderBytes + 4 * std::uint64_t(m_relocationCount);
    const std::uint64_t sections = tableEnd + std::uint64_t(m_onDemandSize) + m_trailingSize;

    if (std::memcmp(header, "BRES", 4) != 0)
        check = "wrong magic";
    else if (flags & 0x8000)
        check = "the file is marked as relocated already";
    else if (word(header, 8) != HeaderBytes)
        check = "header size is not 60";
    else if (m_base != 0 && m_base != 0x80000000u)
        check = "file base is neither 0 nor 2^31";
    else if (m_size > available)
        check = "file size beyond the end of the file";
    else if (sections > m_size || m_size - sections < HeaderBytes)
        check = "relocation table, on-demand region and trailing part larger than the file";
    else if (inPlace && m_base != 0)
        check = "an in-place file must have base 0";
    else if (inPlace && m_onDemandSize != 0)
        check = "an in-place file cannot have on-demand blocks";
    if (!check)
    {
        m_onDemandStart = m_size - m_onDemandSize - m_trailingSize;
        // The root field is a file address (file offset plus base), like every reference.
        if (stringTable < tableEnd || stringTable > root - m_base)
            check = "string table outside the image";
        else if (std::uint64_t(root - m_base) + sizeof(collada::SCollada) > m_onDemandStart)
            check = "root record outside the image";
        else if (m_onDemandSize && 8 * std::uint64_t(m_blockCountInFile) > m_onDemandSize)
            check = "block descriptors larger than the on-demand region";
    }
    if (check)
    {
        refuse(check);
        return false;
    }
    m_dataEnd = m_onDemandStart;
    m_tableEnd = static_cast<std::uint32_t>(tableEnd);
    m_imageSize = static_cast<std::uint32_t>(m_size - 4 * std::uint64_t(m_relocationCount) - m_onDemandSize -
                                             m_trailingSize);
    return true;
}

// A main file (base 0) names at most one external file, loaded before it is relocated so that
// its references into that file's slot resolve.
bool File::loadExternalFile(FileReader* reader)
{
    if (m_base != 0)
        return true;
    const std::uint32_t record = word(getImage(), 36);
    // A record that does not lie in the file names nothing.
    if (std::uint64_t(record) + 4 > m_size)
        return true;
    std::int32_t length = 0;
    if (!reader->seek(record, false) || !readFully(reader, &length, 4))
        return refuse("external-name record truncated") == 0;
    if (length <= 1)
        return true;
    const std::uint64_t padded = (std::uint64_t(length) + 3) / 4 * 4;
    if (padded > NameBufferBytes)
        return refuse("external file name longer than 256 bytes") == 0;
    if (record + 4 + padded > m_size)
        return refuse("external file name beyond the end of the file") == 0;
    char name[NameBufferBytes];
    if (!readFully(reader, name, padded))
        return refuse("external file name truncated") == 0;
    if (!std::memchr(name, 0, static_cast<std::size_t>(length)))
        return refuse("external file name not terminated") == 0;

    const std::vector<std::string>& names = loadingNames();
    if (std::find(names.begin(), names.end(), std::string(name)) != names.end())
    {
        os::Printer::logf(ELL_ERROR, "Resource file \"%s\": external file \"%s\" is being loaded already",
                          m_name.c_str(), name);
        return refuse("chain of external files back to a file being loaded") == 0;
    }
    if (!s_externalLoader)
        return refuse("no loader for its external file") == 0;
    bool loaded;
    {
        SLoadingName asked(name);
        loaded = s_externalLoader(name, s_externalLoaderUser);
    }
    if (!loaded)
    {
        os::Printer::logf(ELL_ERROR, "Resource file \"%s\": external file \"%s\" not loaded", m_name.c_str(),
                          name);
        return refuse("external file not loaded") == 0;
    }
    return true;
}

// Reads and checks the block descriptors and takes the blocks' buffers; the blocks themselves are
// read after the data, once every reference into them can be translated.
bool File::readDescriptors(FileReader* reader)
{
    if (!m_onDemandSize)
        return true;
    const std::uint32_t count = m_blockCountInFile;
    const std::uint64_t blocksStart = std::uint64_t(m_onDemandStart) + 8 * std::uint64_t(count);
    const std::uint64_t regionEnd = std::uint64_t(m_onDemandStart) + m_onDemandSize;
    m_descriptors.resize(count);
    if (!reader->seek(m_onDemandStart, false) ||
        !readFully(reader, m_descriptors.data(), 8 * std::uint64_t(count)))
        return refuse("block descriptors truncated") == 0;
    std::uint64_t previousEnd = blocksStart;
    for (std::uint32_t k = 0; k < count; ++k)
    {
        const SBlockDescriptor& block = m_descriptors[k];
        // Blocks lie in file order after the descriptors, each at least its flag word long; with
        // one shared buffer the first begins right after the descriptors.
        if (block.Size < 4 || (block.Offset & 3) || block.Offset < previousEnd ||
            std::uint64_t(block.Offset) + block.Size > regionEnd ||
            (!m_blocksSeparate && k == 0 && block.Offset != blocksStart))
            return refuse("block descriptor outside the on-demand region") == 0;
        previousEnd = std::uint64_t(block.Offset) + block.Size;
    }
    // Every block is read in full before it is used, or the load fails.
    Arena& arena = Arena::Instance();
    m_blocks.assign(count, 0);
    if (m_blocksSeparate)
    {
        for (std::uint32_t k = 0; k < count; ++k)
        {
            m_blocks[k] = arena.allocate(m_descriptors[k].Size, false);
            if (!m_blocks[k])
                return refuse("resource arena full") == 0;
        }
        return true;
    }
    m_blockBuffer = arena.allocate(static_cast<std::uint32_t>(regionEnd - blocksStart), false);
    if (!m_blockBuffer)
        return refuse("resource arena full") == 0;
    for (std::uint32_t k = 0; k < count; ++k)
        m_blocks[k] = m_blockBuffer + (m_descriptors[k].Offset - m_descriptors[0].Offset);
    return true;
}

bool File::readBlocks(FileReader* reader)
{
    if (!m_onDemandSize)
        return true;
    if (m_blocksSeparate)
    {
        for (std::uint32_t k = 0; k < m_blocks.size(); ++k)
        {
            if (!reader->seek(m_descriptors[k].Offset, false) ||
                !readFully(reader, Arena::Base + m_blocks[k], m_descriptors[k].Size))
                return refuse("on-demand block truncated") == 0;
        }
        return true;
    }
    const std::uint64_t blocksStart = std::uint64_t(m_onDemandStart) + 8 * std::uint64_t(m_blockCountInFile);
    const std::uint64_t bufferSize = std::uint64_t(m_onDemandStart) + m_onDemandSize - blocksStart;
    if (!reader->seek(static_cast<long>(blocksStart), false) ||
        !readFully(reader, Arena::Base + m_blockBuffer, bufferSize))
        return refuse("on-demand blocks truncated") == 0;
    return true;
}

int File::Init(FileReader* reader)
{
    release();
    if (!reader)
        return refuse("no reader");
    if (*reader->getName())
        m_name = reader->getName();
    SLoadingName loading(m_name);
    const long available = reader->getSize();
    char header[HeaderBytes];
    if (!reader->seek(0, false) || !readFully(reader, header, HeaderBytes))
        return refuse("header truncated");
    if (!readHeader(header, available > 0 ? std::uint64_t(available) : 0, false))
        return 1;

    // Every byte of the image is written below (the header, then the data read in full) or the
    // load fails and the range is released unseen.
    Arena& arena = Arena::Instance();
    m_image = arena.allocate(m_imageSize, false);
    if (!m_image)
        return refuse("resource arena full");
    std::memcpy(getImage(), header, HeaderBytes);
    if (!loadExternalFile(reader) || !readDescriptors(reader))
        return 1;

    // Read in full below; nothing reads an entry that was not. The table lives in the arena too,
    // whose ranges are reused without being mapped afresh for every load.
    m_table = arena.allocate(4 * m_relocationCount, false);
    if (!m_table)
        return refuse("resource arena full");
    if (!reader->seek(HeaderBytes, false) ||
        !readFully(reader, getTable(), 4 * std::uint64_t(m_relocationCount)))
        return refuse("relocation table truncated");

    registerSlot();
    FileRelocator relocator(*this, false);
    // The data is read in pieces and each piece relocated while it is still in the cache.
    const std::uint32_t piece = 1u << 18;
    for (std::uint32_t done = HeaderBytes; done < m_imageSize;)
    {
        const std::uint32_t step = m_imageSize - done < piece ? m_imageSize - done : piece;
        if (!readFully(reader, getImage() + done, step))
            return refuse("data truncated");
        done += step;
        if (const char* failed = relocator.relocateRead(done))
            return refuse(failed);
    }
    if (!readBlocks(reader))
        return 1;
    if (const char* failed = relocator.relocateRest())
        return refuse(failed);
    finishRelocation();
    m_loaded = true;
    releaseTable();
    std::vector<SBlockDescriptor>().swap(m_descriptors);
    return 0;
}

int File::Init(const void* memory, std::size_t size)
{
    release();
    if (!memory || size < HeaderBytes)
        return refuse("header truncated");
    const char* file = static_cast<const char*>(memory);
    if (!readHeader(file, size, true))
        return 1;
    // The copy fills the whole range.
    m_image = Arena::Instance().allocate(m_size, false);
    if (!m_image)
        return refuse("resource arena full");
    std::memcpy(getImage(), file, m_size);
    m_inPlace = true;
    m_imageSize = m_size;
    // The table stays in an in-place image, so its data lies at its file offsets: registered with
    // a table end of 60, other files' references reach it by the same rule as streamed images.
    m_tableEnd = HeaderBytes;
    const int result = Init();
    m_loaded = result == 0;
    if (!m_loaded)
        return refuse(result < 0 ? "wrong magic" : "relocation refused");
    return 0;
}

void File::registerAgain()
{
    if (!m_loaded)
        return;
    const std::uint32_t slot = m_base >> 31;
    ExternalFilePtr[slot] = m_image;
    SlotFiles[slot] = this;
    ExternalFileOffsetTableSize[slot] = m_tableEnd;
    ExternalFileStringTableSize[slot] = m_tableEnd;
    SizeOfHeader = HeaderBytes;
}

std::uint32_t* File::getTable() const
{
    return m_table ? reinterpret_cast<std::uint32_t*>(Arena::Base + m_table) : nullptr;
}

void File::releaseTable()
{
    Arena::Instance().release(m_table);
    m_table = 0;
}

void File::releaseBlock(std::uint32_t k)
{
    if (!m_blocksSeparate || k >= m_blocks.size() || !m_blocks[k])
        return;
    Arena::Instance().release(m_blocks[k]);
    m_blocks[k] = 0;
}

void File::releaseBlocks()
{
    Arena& arena = Arena::Instance();
    if (m_blocksSeparate)
    {
        for (std::uint32_t block : m_blocks)
            arena.release(block);
    }
    arena.release(m_blockBuffer);
    m_blockBuffer = 0;
    std::vector<std::uint32_t>().swap(m_blocks);
}

void File::release()
{
    for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
    {
        if (it->Object && it->Release)
            it->Release(it->Object);
    }
    m_objects.clear();
    // A freed image leaves its slot, so no later reference resolves into freed memory.
    for (std::uint32_t slot = 0; slot < 2; ++slot)
    {
        if (m_image && ExternalFilePtr[slot] == m_image)
        {
            ExternalFilePtr[slot] = 0;
            ExternalFileOffsetTableSize[slot] = 0;
            ExternalFileStringTableSize[slot] = 0;
        }
        if (SlotFiles[slot] == this)
            SlotFiles[slot] = nullptr;
    }
    releaseBlocks();
    Arena::Instance().release(m_image);
    m_image = 0;
    m_loaded = false;
    releaseTable();
    std::vector<SBlockDescriptor>().swap(m_descriptors);
    m_size = m_onDemandSize = m_blockCountInFile = m_onDemandStart = m_trailingSize = 0;
    m_base = m_relocationCount = m_imageSize = m_tableEnd = m_dataEnd = 0;
    m_blocksSeparate = m_inPlace = m_rootRelocated = false;
}

void* File::lookupObject(std::uint32_t entry, const void* cell) const
{
    // The cell must be the one the object was stored through: a file's own value in a run-time
    // cell names nothing.
    if (entry == 0 || entry > m_objects.size() || m_objects[entry - 1].Cell != cell)
        return nullptr;
    return m_objects[entry - 1].Object;
}

void File::storeEntry(std::uint32_t& entry, const void* cell, void* object, void (*release)(void*))
{
    if (entry != 0 && entry <= m_objects.size() && m_objects[entry - 1].Cell == cell)
    {
        SSideObject& old = m_objects[entry - 1];
        void* previous = old.Object;
        void (*previousRelease)(void*) = old.Release;
        old.Object = object;
        old.Release = release;
        if (previous && previousRelease)
            previousRelease(previous);
        return;
    }
    if (!object)
    {
        entry = 0;
        return;
    }
    m_objects.push_back({cell, object, release});
    entry = static_cast<std::uint32_t>(m_objects.size());
}

} // namespace res
} // namespace vitrel
