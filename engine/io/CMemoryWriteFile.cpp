#include "engine/io/CMemoryWriteFile.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace vitrel
{
namespace io
{

CMemoryWriteFile::CMemoryWriteFile(unsigned int initialCapacity)
{
    if (initialCapacity != 0)
        m_data.reserve(initialCapacity);
}

const unsigned char* CMemoryWriteFile::getBuffer() const
{
    return m_data.capacity() != 0 ? m_data.data() : nullptr;
}

int CMemoryWriteFile::write(const void* data, unsigned int count)
{
    long long needed = static_cast<long long>(m_position) + count;
    if (needed > INT_MAX / 2 || (data == nullptr && count != 0))
        return 0;
    if (needed > static_cast<long long>(m_data.size()))
    {
        // Twice the needed size, exactly, so that small writes cost amortised constant time.
        if (needed > static_cast<long long>(m_data.capacity()))
            m_data.reserve(static_cast<std::size_t>(needed * 2));
        m_data.resize(static_cast<std::size_t>(needed));
    }
    if (count != 0)
        std::memcpy(m_data.data() + m_position, data, count);
    m_position = static_cast<std::int32_t>(needed);
    return static_cast<int>(count);
}

bool CMemoryWriteFile::seek(long position, bool relative)
{
    long long target = relative ? static_cast<long long>(m_position) + position : position;
    if (target < 0)
        target = 0;
    if (target >= INT_MAX / 2)
        return false;
    m_position = static_cast<std::int32_t>(target);
    // Up to the end itself nothing is added: the next write extends the data as it goes.
    if (target <= static_cast<long long>(m_data.size()))
        return true;
    // The byte at the new position must exist, so the data reaches one past the target.
    std::size_t length = static_cast<std::size_t>(target) + 1;
    std::size_t capacity = m_data.capacity();
    if (static_cast<std::size_t>(target) > capacity)
        m_data.reserve(length * 2);
    else if (static_cast<std::size_t>(target) == capacity)
        m_data.reserve(std::max(capacity + capacity / 2, length));
    m_data.resize(length);
    return true;
}

} // namespace io
} // namespace vitrel
