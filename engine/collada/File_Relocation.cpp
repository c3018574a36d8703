#include "engine/collada/Arena.h"
#include "engine/collada/File.h"
#include "engine/collada/FileRelocator.h"
#include "engine/os/Printer.h"

#include <algorithm>
#include <cstring>

// The relocation of a loaded image and the slot registry. Cells keep 32 bits: a relocated cell
// holds its target's offset in the resource arena.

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
// Header words from here on are read before relocation only, so an entry may patch them.
const std::uint32_t FirstPatchableHeaderWord = 28;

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

void File::registerSlot()
{
    const std::uint32_t slot = word(getImage(), 20) >> 31;
    if (!m_slotRegistered)
    {
        m_savedSlot[0] = ExternalFilePtr[slot];
        m_savedSlot[1] = ExternalFileOffsetTableSize[slot];
        m_savedSlot[2] = ExternalFileStringTableSize[slot];
        m_savedSlot[3] = SizeOfHeader;
        m_savedSlotFile = SlotFiles[slot];
        m_slotRegistered = true;
    }
    ExternalFilePtr[slot] = m_image;
    SlotFiles[slot] = this;
}

void File::restoreSlot()
{
    if (!m_slotRegistered)
        return;
    const std::uint32_t slot = word(getImage(), 20) >> 31;
    ExternalFilePtr[slot] = m_savedSlot[0];
    ExternalFileOffsetTableSize[slot] = m_savedSlot[1];
    ExternalFileStringTableSize[slot] = m_savedSlot[2];
    SizeOfHeader = m_savedSlot[3];
    SlotFiles[slot] = m_savedSlotFile;
    m_slotRegistered = false;
}

void File::finishRelocation()
{
    char* image = getImage();
    std::uint16_t flags;
    std::memcpy(&flags, image + 6, 2);
    flags |= 0x8000;
    std::memcpy(image + 6, &flags, 2);
    // In place the table stays in the image and its field follows it; the separately read table
    // is gone once loading ends, so the field keeps nothing to follow.
    putWord(image, TableField, m_inPlace ? word(image, TableField) + m_image : 0);
    const std::uint32_t slot = word(image, 20) >> 31;
    SizeOfHeader = HeaderBytes;
    ExternalFileOffsetTableSize[slot] = m_tableEnd;
    ExternalFileStringTableSize[slot] = m_tableEnd;
    m_slotRegistered = false;
}

int File::Init()
{
    if (!m_image)
        return -1;
    char* image = getImage();
    registerSlot();
    if (std::memcmp(image, "BRES", 4) != 0)
    {
        restoreSlot();
        return -1;
    }
    std::uint16_t flags;
    std::memcpy(&flags, image + 6, 2);
    if (flags & 0x8000)
    {
        const std::uint32_t slot = word(image, 20) >> 31;
        ExternalFileOffsetTableSize[slot] = m_tableEnd;
        ExternalFileStringTableSize[slot] = m_tableEnd;
        m_slotRegistered = false;
        return 0;
    }
    const char* failed = nullptr;
    m_rootRelocated = false;
    if (m_inPlace)
    {
        // Every cell is checked before any is written: the in-place table lies in the image.
        std::unique_ptr<std::uint32_t[]> references(new std::uint32_t[m_relocationCount]);
        failed = checkInPlace(references.get());
        if (!failed)
        {
            for (std::uint32_t i = 0; i < m_relocationCount; ++i)
            {
                const std::uint64_t entryAt = HeaderBytes + 4 * std::uint64_t(i);
                const std::uint32_t entry = word(image, entryAt);
                putWord(image, entryAt, m_image + entry);
                if (references[i])
                    putWord(image, entry, references[i]);
            }
        }
    }
    else if (!m_table && m_relocationCount)
    {
        failed = "relocation table not loaded";
    }
    else
    {
        FileRelocator relocator(*this, true);
        failed = relocator.relocateRest();
    }
    if (failed)
    {
        restoreSlot();
        m_rootRelocated = false;
        os::Printer::logf(ELL_ERROR, "Resource file \"%s\": %s", m_name.c_str(), failed);
        return 1;
    }
    finishRelocation();
    return 0;
}

const char* File::checkInPlace(std::uint32_t* references)
{
    const char* image = getImage();
    const std::uint64_t tableEnd = HeaderBytes + 4 * std::uint64_t(m_relocationCount);
    for (std::uint32_t i = 0; i < m_relocationCount; ++i)
    {
        const std::uint32_t entry = word(image, HeaderBytes + 4 * std::uint64_t(i));
        references[i] = 0;
        if (entry & 3)
            return "relocation entry not 4-aligned";
        if (i == 0)
        {
            if (entry != TableField)
                return "first relocation entry does not address the table field";
            continue;
        }
        if (entry < tableEnd && entry != RootField)
        {
            if (entry < FirstPatchableHeaderWord || entry >= HeaderBytes)
                return "relocation entry addresses the header or the table";
            // A later header word: it gets the image address added, and nothing follows it.
            references[i] = m_image + word(image, entry);
            continue;
        }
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
