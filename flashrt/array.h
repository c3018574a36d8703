#pragma once

#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"

#include <cstring>
#include <new>

namespace flashrt
{

/// Growable array. Elements are moved between buffers as raw bytes, so `T` must stay valid when
/// moved bytewise (numbers, pointers, `rt_string`, `smart_ptr`, nested arrays, plain structures).
/// With static storage the buffer belongs to someone else and is never reallocated or freed.
template <class T>
class array
{
public:
    array() : m_buffer(nullptr), m_size(0), m_buffer_size(0), m_using_static_buffer(false) {}
    /// An empty array over storage that the caller owns; it never grows beyond `capacity`.
    array(T* static_buffer, int capacity)
        : m_buffer(static_buffer), m_size(0), m_buffer_size(capacity), m_using_static_buffer(true)
    {
    }
    array(const array& other) : array() { *this = other; }
    ~array() { release_buffer(); }

    array& operator=(const array& other)
    {
        if (&other != this)
        {
            resize(0);
            if (m_buffer_size < other.m_size)
            {
                reserve(other.m_size);
            }
            for (int i = 0; i < other.m_size; ++i)
            {
                push_back(other.m_buffer[i]);
            }
        }
        return *this;
    }

    int size() const { return m_size; }
    int capacity() const { return m_buffer_size; }
    T& operator[](int index) { return m_buffer[index]; }
    const T& operator[](int index) const { return m_buffer[index]; }
    T& back() { return m_buffer[m_size - 1]; }
    const T& back() const { return m_buffer[m_size - 1]; }
    T* data() { return m_buffer; }
    const T* data() const { return m_buffer; }

    /// Sets the capacity to exactly `n` elements, keeping the bytes of the old buffer; 0 frees the
    /// buffer. Does nothing with static storage. Callers never reserve below the size.
    void reserve(int n)
    {
        if (m_using_static_buffer)
        {
            return;
        }
        if (n <= 0)
        {
            if (m_buffer != nullptr)
            {
                free_internal(m_buffer, sizeof(T) * m_buffer_size);
            }
            m_buffer = nullptr;
            m_buffer_size = 0;
            return;
        }
        const std::size_t bytes = sizeof(T) * static_cast<std::size_t>(n);
        if (m_buffer == nullptr)
        {
            m_buffer = static_cast<T*>(malloc_internal(bytes, swf::MEMHINT_DEFAULT));
        }
        else
        {
            m_buffer = static_cast<T*>(realloc_internal(
                m_buffer, bytes, sizeof(T) * static_cast<std::size_t>(m_buffer_size), swf::MEMHINT_DEFAULT));
        }
        m_buffer_size = n;
    }

    /// Destroys the elements beyond `n` or default-constructs new ones up to `n`; grows the buffer to
    /// n + n/2 when needed and never shrinks it.
    void resize(int n)
    {
        if (n < 0)
        {
            n = 0;
        }
        if (n <= m_size)
        {
            truncate(n);
            return;
        }
        if (m_buffer_size < n)
        {
            if (m_using_static_buffer)
            {
                log_error("flashrt::array -- can't grow a static buffer of %d to %d elements\n",
                          m_buffer_size, n);
                n = m_buffer_size;
            }
            else
            {
                reserve(n + n / 2);
            }
        }
        for (int i = m_size; i < n; ++i)
        {
            new (static_cast<void*>(m_buffer + i)) T();
        }
        m_size = n;
    }

    void push_back(const T& value)
    {
        // The common case stays small enough to be inlined into the interpreter's pushes.
        if (m_size < m_buffer_size)
        {
            new (static_cast<void*>(m_buffer + m_size)) T(value);
            ++m_size;
            return;
        }
        push_back_growing(value);
    }

    /// Appends a default-constructed element and returns it (a full static buffer logs and returns
    /// its last element, as `resize` leaves it).
    T& push_back_default()
    {
        if (m_size < m_buffer_size)
        {
            new (static_cast<void*>(m_buffer + m_size)) T();
            return m_buffer[m_size++];
        }
        return push_back_default_growing();
    }

    /// Room for `count` more elements after the last one, grown as `push_back` grows the buffer.
    /// The room stays raw: the caller constructs each element there, then counts them in with
    /// `add_constructed`. Null (logged) when a static buffer has no such room.
    T* reserve_back(int count)
    {
        if (m_buffer_size - m_size >= count)
        {
            return m_buffer + m_size;
        }
        return reserve_back_growing(count);
    }

    /// Counts in the `count` elements constructed in the room `reserve_back` gave.
    void add_constructed(int count) { m_size += count; }

    /// Destroys the elements from `n` on (0 <= n <= size); the buffer is kept. The size is cut
    /// first, so that a destructor reaching this array finds only live elements.
    void truncate(int n)
    {
        T* const buffer = m_buffer;
        const int size = m_size;
        m_size = n;
        for (int i = n; i < size; ++i)
        {
            buffer[i].~T();
        }
    }

    /// Destroys the last `count` elements (0 <= count <= size), the size cut first as `truncate`
    /// does. A constant count lets the destruction unroll.
    void drop_back(int count)
    {
        T* const end = m_buffer + m_size;
        m_size -= count;
        for (T* p = end - count; p != end; ++p)
        {
            p->~T();
        }
    }

    void pop_back()
    {
        if (m_size > 0)
        {
            --m_size;
            m_buffer[m_size].~T();
        }
    }

    /// Destroys the element at `index` and moves the later ones down; the buffer is kept.
    void remove(int index)
    {
        if (index < 0 || index >= m_size)
        {
            return;
        }
        m_buffer[index].~T();
        std::memmove(static_cast<void*>(m_buffer + index), static_cast<const void*>(m_buffer + index + 1),
                     sizeof(T) * static_cast<std::size_t>(m_size - index - 1));
        --m_size;
    }

    /// Inserts `value` before the element at `index` (0 to size); the later ones move up one.
    void insert(int index, const T& value)
    {
        if (index < 0 || index > m_size)
        {
            return;
        }
        T copy(value);
        resize(m_size + 1);
        if (m_size - 1 != index)
        {
            m_buffer[m_size - 1].~T();
            std::memmove(static_cast<void*>(m_buffer + index + 1), static_cast<const void*>(m_buffer + index),
                         sizeof(T) * static_cast<std::size_t>(m_size - 1 - index));
            new (static_cast<void*>(m_buffer + index)) T(copy);
        }
        else
        {
            m_buffer[index] = copy;
        }
    }

    void clear() { resize(0); }

    /// Exchanges the contents of two arrays without copying elements. Both must own their storage.
    void swap(array& other)
    {
        if (m_using_static_buffer || other.m_using_static_buffer)
        {
            array copy(*this);
            *this = other;
            other = copy;
            return;
        }
        T* buffer = m_buffer;
        const int size = m_size;
        const int buffer_size = m_buffer_size;
        m_buffer = other.m_buffer;
        m_size = other.m_size;
        m_buffer_size = other.m_buffer_size;
        other.m_buffer = buffer;
        other.m_size = size;
        other.m_buffer_size = buffer_size;
    }

    /// Destroys every element and frees the buffer (unless the storage is static).
    void release_buffer()
    {
        resize(0);
        reserve(0);
    }

private:
    /// `push_back_default` into a full buffer.
    [[gnu::noinline]] T& push_back_default_growing()
    {
        resize(m_size + 1);
        return m_buffer[m_size - 1];
    }

    /// `reserve_back` without the room: grows the buffer by half beyond the new size.
    [[gnu::noinline]] T* reserve_back_growing(int count)
    {
        if (m_using_static_buffer)
        {
            log_error("flashrt::array -- static buffer of %d elements is full\n", m_buffer_size);
            return nullptr;
        }
        const int s = m_size + count;
        reserve(s + s / 2);
        return m_buffer + m_size;
    }

    /// `push_back` into a full buffer: grows it by half (a static buffer logs and drops the value).
    [[gnu::noinline]] void push_back_growing(const T& value)
    {
        if (m_using_static_buffer)
        {
            log_error("flashrt::array -- static buffer of %d elements is full\n", m_buffer_size);
            return;
        }
        const int s = m_size + 1;
        // The value may live in the buffer that is about to move.
        T copy(value);
        reserve(s + s / 2);
        new (static_cast<void*>(m_buffer + m_size)) T(copy);
        m_size = s;
    }

    T* m_buffer;
    int m_size;
    int m_buffer_size;
    bool m_using_static_buffer;
};

} // namespace flashrt
