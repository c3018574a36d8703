/*
 * Copies, fills and packs a list of names that owns its strings. The expected order is Reset with
 * a capacity, AddName for the names, then Pack; a name added after Pack reaches the packed buffer
 * only with the next Pack. The destructor, Reset and assignment free the old contents through
 * Clear.
 */
#include "game/mp/_FRIEND_LIST.h"

#include "extern/Zentra/src/Online/Common/Porting.h"

#include <cstring>

_FRIEND_LIST::_FRIEND_LIST(const _FRIEND_LIST& other)
{
    *this = other;
}

_FRIEND_LIST& _FRIEND_LIST::operator=(const _FRIEND_LIST& other)
{
    // Without this test Clear would free the very names that are about to be copied.
    if (this == &other)
        return *this;
    Clear();
    Reset(other.m_capacity);
    for (int i = 0; i < other.m_count; ++i)
        AddName(other.m_names[i]);
    if (other.m_buffer && other.m_bufferLength > 0)
    {
        m_buffer = new unsigned char[other.m_bufferLength];
        std::memcpy(m_buffer, other.m_buffer, other.m_bufferLength);
        m_bufferLength = other.m_bufferLength;
        m_packedCount = other.m_packedCount;
    }
    return *this;
}

_FRIEND_LIST::~_FRIEND_LIST()
{
    Clear();
}

void _FRIEND_LIST::Clear()
{
    if (m_names)
    {
        for (int i = 0; i < m_capacity; ++i)
            delete[] m_names[i];
        delete[] m_names;
    }
    m_names = nullptr;
    delete[] m_buffer;
    m_buffer = nullptr;
    m_capacity = 0;
    m_count = 0;
    m_bufferLength = 0;
    m_packedCount = 0;
}

void _FRIEND_LIST::Reset(int capacity)
{
    Clear();
    m_capacity = capacity > 0 ? capacity : 0;
}

bool _FRIEND_LIST::AddName(const char* name)
{
    if (!name || m_count >= m_capacity)
        return false;
    // The array is made with the first name and zeroed, because Clear calls delete[] on every slot
    // up to `m_capacity`, used or not.
    if (!m_names)
        m_names = new char*[m_capacity]();
    m_names[m_count++] = ZT_API_STRNEW(name);
    return true;
}

void _FRIEND_LIST::Pack()
{
    delete[] m_buffer;
    m_buffer = nullptr;
    m_bufferLength = 0;
    m_packedCount = 0;
    int names = m_count < kMaxPackedNames ? m_count : kMaxPackedNames;
    if (names <= 0)
        return;
    // Two length bytes per name plus its characters: "bob" and "al" need 2 + 3 + 2 + 2 = 9 bytes,
    // packed as 00 03 b o b 00 02 a l.
    long size = 0;
    for (int i = 0; i < names; ++i)
        size += 2 + static_cast<long>(std::strlen(m_names[i]));
    m_buffer = new unsigned char[size]();
    for (int i = 0; i < names; ++i)
    {
        std::size_t length = std::strlen(m_names[i]);
        // The service's names are far below the 16-bit length field; a longer one would not be
        // read back as written, so it is packed as the empty name.
        if (length > 0xFFFF)
            length = 0;
        m_buffer[m_bufferLength++] = static_cast<unsigned char>(length >> 8);
        m_buffer[m_bufferLength++] = static_cast<unsigned char>(length & 0xFF);
        std::memcpy(m_buffer + m_bufferLength, m_names[i], length);
        m_bufferLength += static_cast<int>(length);
        ++m_packedCount;
    }
}
