#include "engine/collada/Arena.h"
#include "engine/collada/File.h"
#include "engine/os/Printer.h"

#include <algorithm>
#include <cstring>

// The relocation of a loaded image. Every entry and every reference is checked and translated
// first; only when all of them are sound is anything written, so a refused file is left as read.
// Cells keep 32 bits: a relocated cell holds its target's offset in the resource arena.

namespace vitrel
{
namespace res
{

File* File::SlotFiles[2] = {nullptr, nullptr};

namespace
{

const std::uint32_t HeaderBytes = 60;
const std::uint32_t TableField = 24;
const std::uint32_t RootField = 32;

std::uint32_t word(const char* memory, std::uint64_t offset)
{
    std::uint32_t value;
    std::memcpy(&value, memory + offset, 4);
    return value;
}

void putWord(char* memory, std::uint64_t offset, std::uint32_t value)
{
    std::memcpy(memory + offset, &value, 4);
}

} // namespace

int File::Init()
{
    if (!m_image)
        return -1;
    char* image = getImage();
    const std::uint32_t slot = word(image, 20) >> 31;
    const std::uint32_t savedPtr = ExternalFilePtr[slot];
    const std::uint32_t savedTable = ExternalFileOffsetTableSize[slot];
    const std::uint32_t savedStrings = ExternalFileStringTableSize[slot];
    const std::uint32_t savedHeader = SizeOfHeader;
    File* const savedFile = SlotFiles[slot];
    auto restoreSlot = [&]()
    {
        ExternalFilePtr[slot] = savedPtr;
        ExternalFileOffsetTableSize[slot] = savedTable;
        ExternalFileStringTableSize[slot] = savedStrings;
        SizeOfHeader = savedHeader;
        SlotFiles[slot] = savedFile;
    };

    ExternalFilePtr[slot] = m_image;
    SlotFiles[slot] = this;
    if (std::memcmp(image, "BRES", 4) != 0)
    {
        restoreSlot();
        return -1;
    }
    std::uint16_t flags;
    std::memcpy(&flags, image + 6, 2);
    if (flags & 0x8000)
    {
        ExternalFileOffsetTableSize[slot] = m_tableEnd;
        ExternalFileStringTableSize[slot] = m_tableEnd;
        return 0;
    }

    std::vector<std::uint32_t> references(m_relocationCount, 0);
    m_rootRelocated = false;
    const char* failed = m_inPlace ? checkInPlace(references) : checkStreamed(references);
    if (failed)
    {
        restoreSlot();
        m_rootRelocated = false;
        os::Printer::logf(ELL_ERROR, "Resource file \"%s\": %s", m_name.c_str(), failed);
        return 1;
    }

    flags |= 0x8000;
    std::memcpy(image + 6, &flags, 2);
    SizeOfHeader = HeaderBytes;
    ExternalFileOffsetTableSize[slot] = m_tableEnd;
    ExternalFileStringTableSize[slot] = m_tableEnd;
    if (m_inPlace)
    {
        // The table stays in the image: its field and its entries become arena offsets too.
        putWord(image, TableField, word(image, TableField) + m_image);
        for (std::uint32_t i = 0; i < m_relocationCount; ++i)
        {
            const std::uint64_t entryAt = HeaderBytes + 4 * std::uint64_t(i);
            const std::uint32_t entry = word(image, entryAt);
            putWord(image, entryAt, m_image + entry);
            if (i > 0)
                putWord(image, entry, references[i]);
        }
        return 0;
    }
    // The separately read table is gone once loading ends; the field keeps nothing to follow.
    putWord(image, TableField, 0);
    for (std::uint32_t j = 0; j < m_relocationCount; ++j)
    {
        if (references[j])
            putWord(Arena::Base, m_table[j], references[j]);
    }
    return 0;
}

// Translates a reference cell's file address; null when sound, else the failed check.
const char* File::translateReference(std::uint32_t value, std::uint32_t& out) const
{
    std::uint32_t offset = value - m_base;
    if (offset <= m_size)
    {
        if (m_onDemandSize && offset >= m_onDemandStart)
        {
            // A reference into the on-demand region names a block: its payload after the flag word.
            auto it =
                std::lower_bound(m_descriptors.begin(), m_descriptors.end(), offset,
                                 [](const SBlockDescriptor& d, std::uint32_t o) { return d.Offset < o; });
            if (it == m_descriptors.end() || it->Offset != offset)
                return "reference into the on-demand region names no block";
            out = m_blocks[it - m_descriptors.begin()] + 4;
            return nullptr;
        }
        // One past the end is a sound reference (the end of an empty array).
        if (offset > m_dataEnd)
            return "reference outside the image";
        if (offset < HeaderBytes)
            out = m_image + offset;
        else if (offset < m_tableEnd)
            return "reference into the relocation table";
        else
            out = m_image + HeaderBytes + (offset - m_tableEnd);
        return nullptr;
    }
    const std::uint32_t slot = value >> 31;
    const File* owner = SlotFiles[slot];
    if (!owner || owner == this || !owner->m_loaded || ExternalFilePtr[slot] != owner->m_image)
        return "reference into a file that is not loaded";
    offset = value & 0x7fffffffu;
    const std::uint32_t ownerTableEnd = ExternalFileOffsetTableSize[slot];
    if (offset > owner->m_dataEnd || (offset >= HeaderBytes && offset < ownerTableEnd))
        return "reference outside its file";
    out = ExternalFilePtr[slot] + (offset < ownerTableEnd ? offset : HeaderBytes + (offset - ownerTableEnd));
    return nullptr;
}

const char* File::checkStreamed(std::vector<std::uint32_t>& references)
{
    const std::uint64_t skipFrom = std::uint64_t(m_onDemandStart) + 4;
    const std::uint64_t skipTo = std::uint64_t(m_onDemandStart) + 8 * std::uint64_t(m_blockCountInFile) + 12;
    const char* const firstEntry = "first relocation entry does not address the table field";
    for (std::uint32_t j = 0; j < m_relocationCount; ++j)
    {
        const std::uint32_t address = m_table[j];
        std::uint32_t offset = address - m_base;
        if (offset > m_size)
        {
            // An entry of the file registered in the other slot: translated, never patched.
            if (j == 0)
                return firstEntry;
            const std::uint32_t slot = address >> 31;
            const File* owner = SlotFiles[slot];
            if (!owner || owner == this || !owner->m_loaded || ExternalFilePtr[slot] != owner->m_image)
                return "relocation entry in a file that is not loaded";
            offset = address & 0x7fffffffu;
            const std::uint32_t ownerTableEnd = ExternalFileOffsetTableSize[slot];
            if ((offset & 3) || std::uint64_t(offset) + 4 > owner->m_dataEnd ||
                (offset >= HeaderBytes && offset < ownerTableEnd))
                return "relocation entry outside its file";
            m_table[j] = ExternalFilePtr[slot] +
                         (offset < ownerTableEnd ? offset : HeaderBytes + (offset - ownerTableEnd));
            continue;
        }
        if (offset & 3)
            return "relocation entry not 4-aligned";
        std::uint32_t target;
        if (offset < m_tableEnd)
        {
            // The header's only reference fields: the table (entry 0) and the root.
            if (offset != (j == 0 ? TableField : RootField))
                return j == 0 ? firstEntry : "relocation entry addresses the header";
            target = m_image + offset;
        }
        else if (j == 0)
        {
            return firstEntry;
        }
        else if (m_onDemandSize && offset >= m_onDemandStart)
        {
            // The descriptors' range is neither translated nor patched.
            if (offset >= skipFrom && offset < skipTo)
                continue;
            auto it =
                std::upper_bound(m_descriptors.begin(), m_descriptors.end(), offset,
                                 [](std::uint32_t o, const SBlockDescriptor& d) { return o < d.Offset; });
            if (it == m_descriptors.begin())
                return "relocation entry outside every block";
            --it;
            if (std::uint64_t(offset) + 4 > std::uint64_t(it->Offset) + it->Size)
                return "relocation entry outside every block";
            target = m_blocks[it - m_descriptors.begin()] + (offset - it->Offset);
        }
        else
        {
            if (std::uint64_t(offset) + 4 > m_dataEnd)
                return "relocation entry outside the image";
            target = m_image + HeaderBytes + (offset - m_tableEnd);
        }
        m_table[j] = target;
        if (j == 0)
            continue;
        if (const char* failed = translateReference(word(Arena::Base, target), references[j]))
            return failed;
        if (offset == RootField)
            m_rootRelocated = true;
    }
    return nullptr;
}

const char* File::checkInPlace(std::vector<std::uint32_t>& references)
{
    const char* image = getImage();
    const std::uint64_t tableEnd = HeaderBytes + 4 * std::uint64_t(m_relocationCount);
    for (std::uint32_t i = 0; i < m_relocationCount; ++i)
    {
        const std::uint32_t entry = word(image, HeaderBytes + 4 * std::uint64_t(i));
        if (entry & 3)
            return "relocation entry not 4-aligned";
        if (i == 0)
        {
            if (entry != TableField)
                return "first relocation entry does not address the table field";
            continue;
        }
        if (entry < tableEnd && entry != RootField)
            return "relocation entry addresses the header or the table";
        if (std::uint64_t(entry) + 4 > m_dataEnd)
            return "relocation entry outside the image";
        const std::uint32_t value = word(image, entry);
        // Files of base 0 only: a reference beyond the data is outside the file.
        if (value > m_dataEnd)
            return "reference outside the image";
        if (value >= HeaderBytes && value < tableEnd)
            return "reference into the relocation table";
        references[i] = m_image + value;
        if (entry == RootField)
            m_rootRelocated = true;
    }
    return nullptr;
}

} // namespace res
} // namespace vitrel
