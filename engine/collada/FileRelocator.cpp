#include "engine/collada/FileRelocator.h"

#include "engine/collada/Arena.h"
#include "engine/collada/File.h"

#include <algorithm>
#include <cstring>

namespace vitrel
{
namespace res
{

namespace
{

const std::uint32_t HeaderBytes = 60;
const std::uint32_t TableField = 24;
const std::uint32_t RootField = 32;
// Header words from here on (the string-table offset, the root, the external-name record and the
// on-demand and trailing sizes) are read before relocation only, so an entry may patch them. The
// words before it (magic, flags with the relocated mark, sizes, count, base, table) are the
// loader's own and are read again afterwards.
const std::uint32_t FirstPatchableHeaderWord = 28;

} // namespace

FileRelocator::FileRelocator(File& file, bool blocksRead)
    : m_file(file), m_table(file.getTable()), m_count(file.m_relocationCount), m_image(file.m_image),
      m_imageEnd(file.m_image + file.m_imageSize), m_blocksRead(blocksRead)
{
}

const File* FileRelocator::foreignOwner(std::uint32_t slot) const
{
    const File* owner = File::SlotFiles[slot];
    if (!owner || owner == &m_file || !owner->m_loaded || File::ExternalFilePtr[slot] != owner->m_image)
        return nullptr;
    return owner;
}

// A reference cell's file address as an arena offset; null when sound, else the failed check.
const char* FileRelocator::translate(std::uint32_t value, std::uint32_t& out) const
{
    const File& f = m_file;
    std::uint32_t offset = value - f.m_base;
    if (offset <= f.m_size)
    {
        // The on-demand start is also the data's end: a reference equal to it is one past the end
        // of the data (no block begins there), as the in-order path takes it.
        if (f.m_onDemandSize && offset > f.m_onDemandStart)
        {
            // A reference into the on-demand region names a block: its payload after the flag word.
            auto it = std::lower_bound(f.m_descriptors.begin(), f.m_descriptors.end(), offset,
                                       [](const File::SBlockDescriptor& d, std::uint32_t o)
                                       { return d.Offset < o; });
            if (it == f.m_descriptors.end() || it->Offset != offset)
                return "reference into the on-demand region names no block";
            out = f.m_blocks[it - f.m_descriptors.begin()] + 4;
            return nullptr;
        }
        // One past the end is a sound reference (the end of an empty array).
        if (offset > f.m_dataEnd)
            return "reference outside the image";
        if (offset >= f.m_tableEnd)
            out = m_image + HeaderBytes + (offset - f.m_tableEnd);
        else if (offset < HeaderBytes)
            out = m_image + offset;
        else
            return "reference into the relocation table";
        return nullptr;
    }
    const std::uint32_t slot = value >> 31;
    const File* owner = foreignOwner(slot);
    if (!owner)
        return "reference into a file that is not loaded";
    offset = value & 0x7fffffffu;
    const std::uint32_t ownerTableEnd = File::ExternalFileOffsetTableSize[slot];
    if (offset > owner->m_dataEnd || (offset >= HeaderBytes && offset < ownerTableEnd))
        return "reference outside its file";
    out = File::ExternalFilePtr[slot] +
          (offset < ownerTableEnd ? offset : HeaderBytes + (offset - ownerTableEnd));
    return nullptr;
}

const char* FileRelocator::relocateCell(std::uint32_t cell)
{
    char* at = Arena::Base + cell;
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    if (const char* failed = translate(value, value))
        return failed;
    std::memcpy(at, &value, 4);
    if (cell == m_image + RootField)
        m_file.m_rootRelocated = true;
    return nullptr;
}

// Notes an image cell as taken; false when it was taken before.
bool FileRelocator::markImageCell(std::uint32_t cell, std::uint32_t j)
{
    if (!m_unordered)
    {
        if (cell > m_previous)
        {
            m_previous = cell;
            return true;
        }
        // Out of order from here on: every image cell taken so far goes into the bit set.
        m_unordered = true;
        m_taken.assign((m_imageEnd - m_image) / 4 / 64 + 1, 0);
        for (std::uint32_t k = 0; k < j; ++k)
        {
            const std::uint32_t taken = m_table[k];
            if (taken >= m_image && taken < m_imageEnd)
                m_taken[(taken - m_image) / 4 / 64] |= std::uint64_t(1) << ((taken - m_image) / 4 % 64);
        }
    }
    std::uint64_t& bits = m_taken[(cell - m_image) / 4 / 64];
    const std::uint64_t bit = std::uint64_t(1) << ((cell - m_image) / 4 % 64);
    if (bits & bit)
        return false;
    bits |= bit;
    return true;
}

// Checks entry j and relocates its cell, or tells that its cell is not read yet.
FileRelocator::EStep FileRelocator::relocateEntry(std::uint32_t j, std::uint64_t limit, const char*& failed)
{
    const File& f = m_file;
    const std::uint32_t address = m_table[j];
    std::uint32_t offset = address - f.m_base;
    failed = nullptr;
    if (offset > f.m_size)
    {
        // An entry of another file: its translation would only land in the table, which is freed,
        // and its cell is never touched, so nothing about it is read or checked.
        if (j == 0)
            failed = "first relocation entry does not address the table field";
        m_table[j] = 0;
        return failed ? ES_FAILED : ES_DONE;
    }
    if (offset & 3)
    {
        failed = "relocation entry not 4-aligned";
        return ES_FAILED;
    }
    if (j == 0 || offset < f.m_tableEnd)
    {
        // Entry 0 names the table field, which is replaced as a whole; the root is the header's
        // reference; the later header words may be patched too.
        if (j == 0 ? offset != TableField : (offset < FirstPatchableHeaderWord || offset >= HeaderBytes))
        {
            failed = j == 0 ? "first relocation entry does not address the table field"
                            : "relocation entry addresses the header";
            return ES_FAILED;
        }
        m_table[j] = 0;
        if (j == 0)
            return ES_DONE;
        if (offset == RootField)
            return takeImageCell(j, m_image + offset, failed);
        return takeHeaderCell(j, m_image + offset, failed);
    }
    if (f.m_onDemandSize && offset >= f.m_onDemandStart)
    {
        // The descriptors' range is neither translated nor relocated.
        const std::uint64_t skipFrom = std::uint64_t(f.m_onDemandStart) + 4;
        const std::uint64_t skipTo =
            std::uint64_t(f.m_onDemandStart) + 8 * std::uint64_t(f.m_blockCountInFile) + 12;
        if (offset >= skipFrom && offset < skipTo)
        {
            m_table[j] = 0;
            return ES_DONE;
        }
        auto it =
            std::upper_bound(f.m_descriptors.begin(), f.m_descriptors.end(), offset,
                             [](std::uint32_t o, const File::SBlockDescriptor& d) { return o < d.Offset; });
        if (it == f.m_descriptors.begin() ||
            std::uint64_t(offset) + 4 > std::uint64_t((it - 1)->Offset) + (it - 1)->Size)
        {
            failed = "relocation entry outside every block";
            return ES_FAILED;
        }
        --it;
        const std::uint32_t cell = f.m_blocks[it - f.m_descriptors.begin()] + (offset - it->Offset);
        m_table[j] = cell;
        if (!m_takenInBlocks.insert(cell).second)
        {
            failed = "relocation entry listed twice";
            return ES_FAILED;
        }
        if (!m_blocksRead)
        {
            m_waitingForBlocks.push_back(j);
            return ES_DONE;
        }
        failed = relocateCell(cell);
        return failed ? ES_FAILED : ES_DONE;
    }
    if (std::uint64_t(offset) + 4 > f.m_dataEnd)
    {
        failed = "relocation entry outside the image";
        return ES_FAILED;
    }
    const std::uint32_t cell = m_image + HeaderBytes + (offset - f.m_tableEnd);
    if (std::uint64_t(cell) + 4 > limit)
        return ES_WAIT;
    return takeImageCell(j, cell, failed);
}

FileRelocator::EStep FileRelocator::takeImageCell(std::uint32_t j, std::uint32_t cell, const char*& failed)
{
    if (!markImageCell(cell, j))
    {
        failed = "relocation entry listed twice";
        return ES_FAILED;
    }
    m_table[j] = cell;
    failed = relocateCell(cell);
    return failed ? ES_FAILED : ES_DONE;
}

FileRelocator::EStep FileRelocator::takeHeaderCell(std::uint32_t j, std::uint32_t cell, const char*& failed)
{
    if (!markImageCell(cell, j))
    {
        failed = "relocation entry listed twice";
        return ES_FAILED;
    }
    m_table[j] = cell;
    // Nothing follows these words after loading: a value that names no sound place stays as it is.
    char* at = Arena::Base + cell;
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    if (!translate(value, value))
        std::memcpy(at, &value, 4);
    return ES_DONE;
}

const char* FileRelocator::relocateRead(std::uint32_t readEnd)
{
    const File& f = m_file;
    const std::uint64_t limit = std::uint64_t(m_image) + readEnd;
    const char* failed = nullptr;
    std::uint32_t j = m_cursor;
    if (j == 0 && m_count)
    {
        if (relocateEntry(0, limit, failed) != ES_DONE)
            return failed;
        j = 1;
    }
    // The common entry, a data cell in order holding a reference into the data, is taken inline
    // with everything in locals; anything else goes through `relocateEntry`.
    const std::uint32_t base = f.m_base;
    const std::uint32_t tableEnd = f.m_tableEnd;
    const std::uint32_t dataSpan = f.m_dataEnd - tableEnd;
    const std::uint32_t lastEntry = dataSpan >= 4 ? dataSpan - 4 : 0;
    const bool anyData = dataSpan >= 4;
    const std::uint32_t dataStart = m_image + HeaderBytes;
    const std::uint64_t lastCell = limit - 4;
    char* const arena = Arena::Base;
    std::uint32_t* const table = m_table;
    const std::uint32_t count = m_count;
    std::uint32_t previous = m_previous;
    bool unordered = m_unordered;
    for (; j < count; ++j)
    {
        const std::uint32_t inData = table[j] - base - tableEnd;
        if (!unordered && anyData && inData <= lastEntry && !(inData & 3))
        {
            const std::uint32_t cell = dataStart + inData;
            if (cell > lastCell)
                break;
            if (cell > previous)
            {
                previous = cell;
                table[j] = cell;
                std::uint32_t value;
                std::memcpy(&value, arena + cell, 4);
                const std::uint32_t target = value - base - tableEnd;
                if (target <= dataSpan)
                {
                    value = dataStart + target;
                    std::memcpy(arena + cell, &value, 4);
                    continue;
                }
                if ((failed = relocateCell(cell)) != nullptr)
                    break;
                continue;
            }
        }
        m_previous = previous;
        const EStep step = relocateEntry(j, limit, failed);
        previous = m_previous;
        unordered = m_unordered;
        if (step != ES_DONE)
            break;
    }
    m_previous = previous;
    m_cursor = j;
    return failed;
}

const char* FileRelocator::relocateRest()
{
    m_blocksRead = true;
    for (std::uint32_t j : m_waitingForBlocks)
    {
        if (const char* failed = relocateCell(m_table[j]))
            return failed;
    }
    m_waitingForBlocks.clear();
    if (const char* failed = relocateRead(m_imageEnd - m_image))
        return failed;
    return m_cursor == m_count ? nullptr : "relocation stopped early";
}

} // namespace res
} // namespace vitrel
