#pragma once

namespace flashrt
{

/// Growable byte buffer; storage grows in multiples of 256 bytes.
class membuf
{
public:
    membuf();
    membuf(const membuf&) = delete;
    membuf& operator=(const membuf&) = delete;
    /// Frees the storage unless the buffer is read-only or has no capacity.
    ~membuf();

    /// `n` rounded up to a multiple of 256; 0 (or less) gives 256.
    static int capacity(int n);

    int size() const { return m_size; }
    int get_capacity() const { return m_capacity; }
    unsigned char* data() { return m_data; }
    const unsigned char* data() const { return m_data; }
    unsigned char& operator[](int index) { return m_data[index]; }
    unsigned char operator[](int index) const { return m_data[index]; }
    bool is_read_only() const { return m_read_only; }

    /// Sets the capacity to `n` bytes, keeping the content, when it is below n.
    void reserve(int n);
    /// Sets the size, growing the storage when needed; new bytes are zero.
    void resize(int n);
    void append(unsigned char byte)
    {
        if (m_size < m_capacity)
        {
            m_data[m_size++] = byte;
            return;
        }
        append(&byte, 1);
    }
    void append(const void* bytes, int count);

private:
    int m_size;
    int m_capacity;
    unsigned char* m_data;
    bool m_read_only;
};

} // namespace flashrt
