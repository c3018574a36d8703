#include "flashrt/tag_arena.h"

#include "flashrt/flashrt_alloc.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Room not yet handed out stays poisoned, so that a record written past its size is reported as
// it would be for a record of its own.
#define TAG_ARENA_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define TAG_ARENA_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
#define TAG_ARENA_POISON(address, size) static_cast<void>(0)
#define TAG_ARENA_UNPOISON(address, size) static_cast<void>(0)
#endif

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
        TAG_ARENA_UNPOISON(m_blocks, m_blocks->m_size);
        free_internal(m_blocks, 0);
        m_blocks = next;
    }
}

void* tag_arena::allocate(std::size_t size)
{
    const std::size_t asked = size > 0 ? size : 1;
    size = round_up(asked, ALIGN);
    char* result = nullptr;
    if (static_cast<std::size_t>(m_end - m_next) < size)
    {
        result = add_block(size);
    }
    else
    {
        result = m_next;
        m_next += size;
    }
    TAG_ARENA_UNPOISON(result, asked);
    return result;
}

char* tag_arena::add_block(std::size_t size)
{
    const std::size_t header = round_up(sizeof(block_header), ALIGN);
    // A large record gets a block of its own, linked behind the current one, whose free room goes
    // on serving small records.
    const bool own_block = size > m_next_block / 4;
    const std::size_t block_size = own_block ? header + size : m_next_block;
    char* memory = static_cast<char*>(malloc_internal(block_size, swf::MEMHINT_DEFAULT));
    block_header* block = reinterpret_cast<block_header*>(memory);
    block->m_next = m_blocks;
    block->m_size = block_size;
    m_blocks = block;
    m_reserved += block_size;
    TAG_ARENA_POISON(memory + header, block_size - header);
    if (!own_block)
    {
        if (m_next_block < LARGEST_BLOCK)
        {
            m_next_block *= 2;
        }
        m_next = memory + header + size;
        m_end = memory + block_size;
    }
    return memory + header;
}

} // namespace flashrt
