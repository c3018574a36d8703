/*
 * Hands out 16-byte aligned ranges from one reserved stretch of address space and names each by
 * its distance from the base. A request takes the lowest free range that fits; failing that, it
 * moves m_top up and lets commit make more pages usable. m_used keeps the asked size of each range
 * handed out, while m_free keeps the gaps below m_top, which release merges with their neighbours.
 * Nothing here locks, so calls must not overlap.
 */
#include "engine/collada/Arena.h"

#include "engine/os/Printer.h"

#include <sys/mman.h>

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// In address sanitizer builds, committed memory that is not handed out is poisoned, so a stray
// access to it is reported.
#define VITREL_ARENA_POISON(memory, size) ASAN_POISON_MEMORY_REGION(memory, size)
#define VITREL_ARENA_UNPOISON(memory, size) ASAN_UNPOISON_MEMORY_REGION(memory, size)
#else
#define VITREL_ARENA_POISON(memory, size) ((void)(memory), (void)(size))
#define VITREL_ARENA_UNPOISON(memory, size) ((void)(memory), (void)(size))
#endif

namespace vitrel
{
namespace res
{

namespace
{

const std::uint64_t Granule = 16;
// Committing in steps keeps the number of protection changes small for many small blocks.
const std::uint64_t CommitStep = std::uint64_t(1) << 20;

// For example, 20 with step 16 gives 35 / 16 * 16 = 32, and a multiple of the step stays as it is.
std::uint64_t roundUp(std::uint64_t value, std::uint64_t step)
{
    return (value + step - 1) / step * step;
}

} // namespace

char* Arena::Base = nullptr;

Arena& Arena::Instance()
{
    // Never destroyed: loaded files may outlive every other static object.
    static Arena* arena = new Arena(MaxReservation);
    return *arena;
}

Arena::Arena(std::uint64_t reservation)
{
    // Less address space is accepted where the process is limited (ulimit -v).
    for (std::uint64_t size = reservation; size >= (std::uint64_t(1) << 26); size /= 2)
    {
        // PROT_NONE takes addresses only, and an access faults until commit opens the pages. A
        // refused size is halved, down to 64 MiB at the least.
        void* memory = mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (memory != MAP_FAILED)
        {
            m_base = static_cast<char*>(memory);
            m_reserved = size;
            break;
        }
    }
    if (!m_base)
        os::Printer::log("Resource arena: no address range could be reserved", ELL_ERROR);
    // Stays 0 when nothing was reserved, so allocate fails its limit test before commit could use
    // the null base.
    m_limit = m_reserved;
    // The first granule is never handed out: offset 0 means null.
    m_top = Granule;
    Base = m_base;
}

Arena::~Arena()
{
    if (m_base)
        munmap(m_base, m_reserved);
    if (Base == m_base)
        Base = nullptr;
}

bool Arena::commit(std::uint64_t end)
{
    if (end <= m_committed)
        return true;
    // Whole steps keep the start of the next mprotect call page aligned. An end of 1048592, 16
    // bytes past the first MiB, commits up to 2 MiB.
    std::uint64_t newEnd = roundUp(end, CommitStep);
    if (newEnd > m_reserved)
        newEnd = m_reserved;
    if (mprotect(m_base + m_committed, newEnd - m_committed, PROT_READ | PROT_WRITE) != 0)
        return false;
    VITREL_ARENA_POISON(m_base + m_committed, newEnd - m_committed);
    m_committed = newEnd;
    return true;
}

std::uint32_t Arena::allocate(std::uint32_t size, bool zeroed)
{
    // A size of 0 still takes one granule, so its offset is unique and can be released.
    const std::uint64_t length = roundUp(size ? size : 1, Granule);
    std::uint64_t offset = 0;
    for (auto it = m_free.begin(); it != m_free.end(); ++it)
    {
        if (it->second < length || it->first + length > m_limit)
            continue;
        offset = it->first;
        // Asking 20 bytes of a free range of 64 at offset 160 takes 32 and leaves 32 free at
        // offset 192.
        const std::uint64_t rest = it->second - length;
        m_free.erase(it);
        if (rest)
            m_free.emplace(offset + length, rest);
        VITREL_ARENA_UNPOISON(m_base + offset, size);
        // A reused range may hold an earlier image's bytes.
        if (zeroed)
            std::memset(m_base + offset, 0, size);
        break;
    }
    // Still 0 only when no free range fitted, because m_top starts one granule above the base.
    if (!offset)
    {
        if (m_top + length > m_limit || !commit(m_top + length))
        {
            os::Printer::logf(ELL_ERROR, "Resource arena full: %u bytes asked, %llu of %llu in use", size,
                              static_cast<unsigned long long>(m_inUse),
                              static_cast<unsigned long long>(m_limit));
            return 0;
        }
        // Above the highest range ever handed out the memory is untouched, hence zero.
        offset = m_top;
        m_top += length;
        VITREL_ARENA_UNPOISON(m_base + offset, size);
    }
    m_used.emplace(static_cast<std::uint32_t>(offset), size);
    m_inUse += size;
    return static_cast<std::uint32_t>(offset);
}

void Arena::release(std::uint32_t offset)
{
    auto used = m_used.find(offset);
    // An offset where no range starts, 0 included, or one already released changes nothing.
    if (used == m_used.end())
        return;
    std::uint64_t start = offset;
    std::uint64_t length = roundUp(used->second ? used->second : 1, Granule);
    m_inUse -= used->second;
    m_used.erase(used);
    VITREL_ARENA_POISON(m_base + start, length);
    // Merge with the free neighbours on both sides.
    auto next = m_free.lower_bound(start);
    if (next != m_free.begin())
    {
        // With 160..191 and 224..255 free, releasing 192..223 first joins the left one (start 160,
        // length 64), then the right one (length 96). Erasing one map entry leaves the iterator to
        // the other valid.
        auto previous = std::prev(next);
        if (previous->first + previous->second == start)
        {
            start = previous->first;
            length += previous->second;
            m_free.erase(previous);
        }
    }
    if (next != m_free.end() && start + length == next->first)
    {
        length += next->second;
        m_free.erase(next);
    }
    m_free.emplace(start, length);
}

std::uint32_t Arena::offsetOf(const void* memory) const
{
    const char* p = static_cast<const char*>(memory);
    if (!p || !m_base || p < m_base || p >= m_base + m_reserved)
        return 0;
    return static_cast<std::uint32_t>(p - m_base);
}

std::uint64_t Arena::available(std::uint32_t offset) const
{
    if (offset == 0)
        return 0;
    // The entry before the first start beyond the offset is the one range that can hold it. With
    // 20 bytes at 160, offset 170 gives 10 and offset 180 gives 0, since padding does not count.
    auto it = m_used.upper_bound(offset);
    if (it == m_used.begin())
        return 0;
    --it;
    const std::uint64_t end = std::uint64_t(it->first) + it->second;
    return offset < end ? end - offset : 0;
}

std::uint32_t Arena::sizeOf(std::uint32_t offset) const
{
    auto it = m_used.find(offset);
    return it == m_used.end() ? 0 : it->second;
}

void Arena::setLimit(std::uint64_t bytes)
{
    // Ranges already past a lowered limit stay valid; only new ones are refused.
    m_limit = bytes > m_reserved ? m_reserved : bytes;
}

} // namespace res
} // namespace vitrel
