#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace vitrel
{
namespace res
{

class File;

/// The relocation of a streamed image. Entries are taken in table order, each checked and its
/// cell relocated as soon as the cell is read, while it is still in the cache; cells of blocks
/// wait until the blocks are read. A failure leaves cells half relocated: the image is private
/// to the load, which then frees it. A cell listed twice is refused (relocating it twice would
/// corrupt it). Used while loading only.
class FileRelocator
{
public:
    /// `blocksRead`: the blocks' contents are in memory already.
    FileRelocator(File& file, bool blocksRead);

    /// Relocates the entries whose cells lie below image offset `readEnd` (or in the header),
    /// in table order up to the first one whose cell is not read yet; null when all are sound,
    /// else the failed check.
    const char* relocateRead(std::uint32_t readEnd);
    /// Relocates every entry not relocated yet, once the image and the blocks are read.
    const char* relocateRest();

private:
    enum EStep
    {
        ES_DONE,
        ES_WAIT,
        ES_FAILED
    };

    EStep relocateEntry(std::uint32_t j, std::uint64_t limit, const char*& failed);
    EStep takeImageCell(std::uint32_t j, std::uint32_t cell, const char*& failed);
    /// Patches a header word other than the root: translated when its value is a sound reference,
    /// else left as it is (nothing reads it after loading).
    EStep takeHeaderCell(std::uint32_t j, std::uint32_t cell, const char*& failed);
    const char* relocateCell(std::uint32_t cell);
    const char* translate(std::uint32_t value, std::uint32_t& out) const;
    const File* foreignOwner(std::uint32_t slot) const;
    bool markImageCell(std::uint32_t cell, std::uint32_t j);

    File& m_file;
    std::uint32_t* m_table; ///< entries; those taken hold their cell's arena offset (0: none)
    std::uint32_t m_count;
    std::uint32_t m_image;
    std::uint32_t m_imageEnd;
    bool m_blocksRead;
    std::uint32_t m_cursor = 0;
    /// While the table lists the image's cells in ascending order: the last one taken.
    std::uint32_t m_previous = 0;
    /// Out of order: one bit per image word taken.
    bool m_unordered = false;
    std::vector<std::uint64_t> m_taken;
    std::unordered_set<std::uint32_t> m_takenInBlocks;
    std::vector<std::uint32_t> m_waitingForBlocks;
};

} // namespace res
} // namespace vitrel
