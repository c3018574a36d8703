/*
 * Keeps a growable run of bytes in heap storage. Appending a block goes through resize, which asks
 * capacity for a rounded size and reserve for the memory. A refused growth logs an error and
 * leaves size and content as they were.
 */
#include "flashrt/membuf.h"

#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"

#include <cstring>

namespace flashrt
{

membuf::membuf() : m_size(0), m_capacity(0), m_data(nullptr), m_read_only(false) {}

membuf::~membuf()
{
    if (!m_read_only && m_capacity != 0)
    {
        free_internal(m_data, m_capacity);
    }
}

int membuf::capacity(int n)
{
    if (n <= 0)
    {
        return 256;
    }
    // Adds 255, then clears the low eight bits: 1 and 256 give 256, 257 gives 512.
    return (n + 255) & ~255;
}

void membuf::reserve(int n)
{
    if (m_read_only)
    {
        return;
    }
    if (m_data != nullptr)
    {
        if (m_capacity < n)
        {
            m_data = static_cast<unsigned char*>(realloc_internal(m_data, n, m_size, swf::MEMHINT_DEFAULT));
            m_capacity = n;
        }
        return;
    }
    m_data = static_cast<unsigned char*>(malloc_internal(n, swf::MEMHINT_DEFAULT));
    m_capacity = n;
}

void membuf::resize(int n)
{
    // The upper bound keeps n + 255 within an int when capacity rounds it.
    if (n < 0 || n > 0x7FFFFF00)
    {
        log_error("flashrt::membuf::resize() -- bad size %d\n", n);
        return;
    }
    if (n > m_capacity)
    {
        if (m_read_only)
        {
            log_error("flashrt::membuf::resize() -- can't grow a read-only buffer\n");
            return;
        }
        reserve(capacity(n));
    }
    if (n > m_size)
    {
        std::memset(m_data + m_size, 0, n - m_size);
    }
    m_size = n;
}

void membuf::append(const void* bytes, int count)
{
    if (count <= 0)
    {
        return;
    }
    const int old_size = m_size;
    if (count > 0x7FFFFF00 - old_size)
    {
        log_error("flashrt::membuf::append() -- buffer would exceed 2 GB\n");
        return;
    }
    resize(old_size + count);
    // Any other size means that resize refused to grow, so nothing is copied.
    if (m_size == old_size + count)
    {
        std::memcpy(m_data + old_size, bytes, count);
    }
}

} // namespace flashrt
