#pragma once

#include <cstddef>

namespace flashrt
{

/// Memory for records that live exactly as long as their owner, such as the frame tags of a
/// definition: taken from blocks of the host's memory in order and never returned one by one;
/// every block goes when the arena is destroyed. The owner runs the records' destructors itself.
class tag_arena
{
public:
    tag_arena() = default;
    tag_arena(const tag_arena&) = delete;
    tag_arena& operator=(const tag_arena&) = delete;
    /// Frees every block (no destructor runs).
    ~tag_arena();

    /// `size` bytes aligned for any type, valid until the arena is destroyed.
    void* allocate(std::size_t size);

    /// Bytes taken from the host so far.
    std::size_t get_reserved_bytes() const { return m_reserved; }

private:
    struct block_header
    {
        block_header* m_next;
        std::size_t m_size;
    };

    static constexpr std::size_t ALIGN = alignof(std::max_align_t);
    static constexpr std::size_t FIRST_BLOCK = 2048;
    static constexpr std::size_t LARGEST_BLOCK = 65536;

    /// Starts a block with room for `size` bytes; answers its first free byte.
    char* add_block(std::size_t size);

    block_header* m_blocks = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
    std::size_t m_next_block = FIRST_BLOCK;
    std::size_t m_reserved = 0;
};

} // namespace flashrt
