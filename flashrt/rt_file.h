#pragma once

#include <cstring>

namespace flashrt
{

class membuf;

/// A file as a handle and a table of callbacks, so that one reader works over the host's files, a
/// read buffer or an inflater. Seeks answer 0 on success and 4 on failure; close answers 0, or 5
/// when closing failed. The error field is 1 when a file opened by name could not be opened.
class rt_file
{
public:
    typedef int (*read_func)(void* dst, int bytes, void* handle);
    typedef int (*write_func)(const void* src, int bytes, void* handle);
    typedef int (*seek_func)(int position, void* handle);
    typedef int (*seek_to_end_func)(void* handle);
    typedef int (*tell_func)(const void* handle);
    typedef bool (*get_eof_func)(void* handle);
    typedef int (*close_func)(void* handle);
    typedef void* (*open_func)(const char* name, const char* mode);

    enum
    {
        NO_ERROR = 0,
        OPEN_FAILED = 1,
        SEEK_FAILED = 4,
        CLOSE_FAILED = 5
    };

    /// Bytes a handle has already produced ahead of its readers: [m_next, m_end) are the next bytes
    /// of the file and m_end_position is the position just after m_end. A handle that keeps one
    /// holds its read position in it, so a reader may take bytes straight from it (advancing
    /// m_next, never past m_end) and the handle's callbacks see that as read.
    struct read_window
    {
        const unsigned char* m_next;
        const unsigned char* m_end;
        int m_end_position;
    };

    rt_file(void* handle, read_func read, write_func write, seek_func seek, seek_to_end_func seek_to_end,
            tell_func tell, get_eof_func get_eof, close_func close);
    /// Opens `name` through the host's file callbacks; on failure the error is 1 and no callback is set.
    rt_file(const char* name, const char* mode);
    rt_file(const rt_file&) = delete;
    rt_file& operator=(const rt_file&) = delete;
    /// Closes the handle through the close callback when one is set.
    ~rt_file();

    int get_error() const { return m_error; }
    /// The handle's read window, or null when it keeps none. Valid until the file is destroyed.
    read_window* get_read_window() const { return m_window; }
    /// Set by the code that makes the handle, right after making the file.
    void set_read_window(read_window* window) { m_window = window; }
    void* get_handle() const { return m_data; }

    /// The callbacks, answered unchanged (0 when the callback is missing).
    // Reads and the position are inline: the stream calls them for every field it reads.
    int read_bytes(void* dst, int bytes)
    {
        if (m_window != nullptr && bytes > 0 && m_window->m_end - m_window->m_next >= bytes)
        {
            std::memcpy(dst, m_window->m_next, static_cast<std::size_t>(bytes));
            m_window->m_next += bytes;
            return bytes;
        }
        return m_read != nullptr ? m_read(dst, bytes, m_data) : 0;
    }
    int write_bytes(const void* src, int bytes);
    int set_position(int position);
    int go_to_end();
    int get_position() const
    {
        if (m_window != nullptr)
        {
            return m_window->m_end_position - static_cast<int>(m_window->m_end - m_window->m_next);
        }
        return m_tell != nullptr ? m_tell(m_data) : 0;
    }
    bool get_eof();

    /// Reads up to `max_bytes` (the buffer's size when -1) into `dst` from its start; `dst` is not
    /// resized, so no more than its size is read. Stops at the end of the file or on an error.
    void read_fully(membuf* dst, int max_bytes);

private:
    void* m_data;
    open_func m_open;
    read_func m_read;
    write_func m_write;
    seek_func m_seek;
    seek_to_end_func m_seek_to_end;
    tell_func m_tell;
    get_eof_func m_get_eof;
    close_func m_close;
    read_window* m_window;
    int m_error;
};

/// A new file (own it; destroy with `destruct`) that reads `source` through a 4096-byte buffer.
/// Closing it leaves `source` open; `source` must outlive it.
rt_file* get_buffered_file(rt_file* source);

} // namespace flashrt
