#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

namespace vitrel
{
namespace res
{

/// The one address range that holds every loaded resource image and on-demand block, so that a
/// reference between records, between images and into blocks is a 32-bit offset from one base.
/// The range (at most 4 GiB) is reserved once and committed as it is used; freed ranges stay
/// committed and are reused, like a heap's.
/// Offset 0 is never handed out, so a cell holding 0 stays a null reference. Every range handed out
/// reads as zeros. Main thread only, like loading itself.
class Arena
{
public:
    /// Bytes reserved for the process-wide arena (the offset width allows no more).
    static const std::uint64_t MaxReservation = std::uint64_t(1) << 32;

    /// The process-wide arena, reserved on first use.
    static Arena& Instance();

    /// The process-wide arena's first byte (null before it exists); offsets count from here.
    static char* Base;

    /// `size` zeroed bytes, 16-byte aligned; their offset, or 0 when the arena is full (logged).
    /// A caller that writes every byte before anything reads the range (and releases it when
    /// it cannot) may ask for it unzeroed: a range reused then holds stale bytes until written.
    std::uint32_t allocate(std::uint32_t size, bool zeroed = true);
    /// Returns a range from `allocate` for reuse; 0 is accepted and ignored.
    void release(std::uint32_t offset);

    /// Memory of an offset handed out by this arena; null for 0.
    void* pointer(std::uint32_t offset) const { return offset ? m_base + offset : nullptr; }
    /// Offset of memory inside a range handed out by this arena; 0 for null or memory elsewhere.
    std::uint32_t offsetOf(const void* memory) const;

    /// Size of a range handed out at `offset` (as asked); 0 when none starts there.
    std::uint32_t sizeOf(std::uint32_t offset) const;
    /// Whether the `size` bytes from `offset` lie inside one range handed out now (an image or a
    /// block): what a reference read from a loaded record must satisfy before it is followed.
    bool holds(std::uint32_t offset, std::uint64_t size) const { return size <= available(offset); }
    /// The bytes from `offset` to the end of the range handed out that holds it; 0 when none does.
    std::uint64_t available(std::uint32_t offset) const;
    /// Bytes handed out now (as asked, without alignment padding).
    std::uint64_t bytesInUse() const { return m_inUse; }
    /// Sets how much of the reservation may be handed out (for budgets and tests); at most the
    /// reservation. Ranges already handed out past it stay valid.
    void setLimit(std::uint64_t bytes);
    std::uint64_t getLimit() const { return m_limit; }

    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

private:
    explicit Arena(std::uint64_t reservation);
    ~Arena();

    bool commit(std::uint64_t end);

    char* m_base = nullptr;
    std::uint64_t m_reserved = 0;  ///< bytes of address space reserved
    std::uint64_t m_limit = 0;     ///< bytes of it that may be handed out
    std::uint64_t m_committed = 0; ///< bytes from the base that are readable and writable
    std::uint64_t m_top = 0;       ///< end of the highest range ever handed out; beyond it all is fresh
    std::uint64_t m_inUse = 0;
    std::map<std::uint32_t, std::uint32_t> m_used; ///< offset → size as asked
    std::map<std::uint64_t, std::uint64_t> m_free; ///< offset → length of free ranges below m_top
};

} // namespace res
} // namespace vitrel
