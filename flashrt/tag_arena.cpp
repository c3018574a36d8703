#include "flashrt/tag_arena.h"

#include "flashrt/flashrt_alloc.h"

namespace flashrt
{

namespace
{

constexpr std::size_t round_up(std::size_t n, std::size_t to)
{
    return (n + to - 1) / to * to;
}

} // namespace

tag_arena::~tag_arena()
{
    while (m_blocks != nullptr)
    {
        block_header* next = m_blocks->m_next;
        free_internal(m_blocks, 0);
        m_blocks = next;
    }
}

void* tag_arena::allocate(std::size_t size)
{
    size = round_up(size > 0 ? size : 1, ALIGN);
    if (static_cast<std::size_t>(m_end - m_next) < size)
    {
        return add_block(size);
    }
    char* result = m_next;
    m_next += size;
    return result;
}

char* tag_arena::add_block(std::size_t size)
{
    const std::size_t header = round_up(sizeof(block_header), ALIGN);
    if (size > m_next_block / 4)
    {
        // A large record gets a block of its own, behind the current one, whose free room stays
        // in use.
        char* memory = static_cast<char*>(malloc_internal(header + size, swf::MEMHINT_DEFAULT));
        block_header* block = reinterpret_cast<block_header*>(memory);
        block->m_next = m_blocks;
        m_blocks = block;
        m_reserved += header + size;
        return memory + header;
    }
    const std::size_t block_size = m_next_block;
    if (m_next_block < LARGEST_BLOCK)
    {
        m_next_block *= 2;
    }
    char* memory = static_cast<char*>(malloc_internal(block_size, swf::MEMHINT_DEFAULT));
    block_header* block = reinterpret_cast<block_header*>(memory);
    block->m_next = m_blocks;
    m_blocks = block;
    m_reserved += block_size;
    m_next = memory + header + size;
    m_end = memory + block_size;
    return memory + header;
}

} // namespace flashrt
