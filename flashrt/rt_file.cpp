/*
 * Forwards file operations to a table of callbacks and supplies one such table that reads another
 * file through a buffer. The buffered file shares its read window with rt_file, so small reads and
 * position queries are served inline from the buffer, and the callbacks step in when it runs
 * short. Both sides move the same m_next pointer, which keeps them in agreement. While the
 * buffered file is in use, its source must not be read or moved by others, because each refill
 * starts wherever the source stands.
 */
#include "flashrt/rt_file.h"

#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_host.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/membuf.h"

#include <cstring>

namespace flashrt
{

rt_file::rt_file(void* handle, read_func read, write_func write, seek_func seek, seek_to_end_func seek_to_end,
                 tell_func tell, get_eof_func get_eof, close_func close)
    : m_data(handle), m_open(nullptr), m_read(read), m_write(write), m_seek(seek), m_seek_to_end(seek_to_end),
      m_tell(tell), m_get_eof(get_eof), m_close(close), m_window(nullptr), m_error(NO_ERROR)
{
}

rt_file::rt_file(const char* name, const char* mode)
    : m_data(nullptr), m_open(fs_open_func), m_read(nullptr), m_write(nullptr), m_seek(nullptr),
      m_seek_to_end(nullptr), m_tell(nullptr), m_get_eof(nullptr), m_close(nullptr), m_window(nullptr),
      m_error(OPEN_FAILED)
{
    // If opening fails, the callbacks stay null: reads then give 0 bytes, seeks fail and get_eof()
    // answers true, so reading loops still end.
    m_data = m_open(name, mode);
    if (m_data != nullptr)
    {
        m_error = NO_ERROR;
        m_read = fs_read_func;
        m_write = fs_write_func;
        m_seek = fs_seek_func;
        m_seek_to_end = fs_seek_to_end_func;
        m_tell = fs_tell_func;
        m_get_eof = fs_get_eof_func;
        m_close = fs_close_func;
    }
}

rt_file::~rt_file()
{
    // The window belongs to the handle, which closing frees.
    m_window = nullptr;
    // Null after a failed open, when there is no handle to close.
    if (m_close != nullptr)
    {
        m_close(m_data);
    }
    m_data = nullptr;
    m_read = nullptr;
    m_write = nullptr;
    m_seek = nullptr;
    m_tell = nullptr;
    m_close = nullptr;
}

int rt_file::write_bytes(const void* src, int bytes)
{
    return m_write != nullptr ? m_write(src, bytes, m_data) : 0;
}

int rt_file::set_position(int position)
{
    return m_seek != nullptr ? m_seek(position, m_data) : SEEK_FAILED;
}

int rt_file::go_to_end()
{
    return m_seek_to_end != nullptr ? m_seek_to_end(m_data) : SEEK_FAILED;
}

bool rt_file::get_eof()
{
    return m_get_eof != nullptr ? m_get_eof(m_data) : true;
}

void rt_file::read_fully(membuf* dst, int max_bytes)
{
    int wanted = max_bytes == -1 ? dst->size() : max_bytes;
    if (wanted > dst->size())
    {
        // The buffer is not grown here: reading more than it holds would write past its end.
        log_error("flashrt::rt_file::read_fully() -- %d bytes asked, buffer holds %d\n", wanted, dst->size());
        wanted = dst->size();
    }
    if (wanted <= 0 || get_eof())
    {
        return;
    }
    int done = 0;
    // One read may deliver less than asked, so the loop goes on until the amount is reached or a
    // read yields nothing. The caller is not told how much arrived; the rest of the buffer stays
    // untouched.
    while (done < wanted)
    {
        if (m_error != NO_ERROR)
        {
            break;
        }
        const int count = read_bytes(dst->data() + done, wanted - done);
        if (count <= 0)
        {
            break;
        }
        done += count;
        if (get_eof())
        {
            break;
        }
    }
}

namespace
{

const int BUFFER_SIZE = 4096;

struct buffered_file
{
    // Borrowed, not owned: closing the buffered file does not destroy it.
    rt_file* m_source;
    // The buffered bytes not yet consumed, [m_view.m_next, m_view.m_end); m_view.m_end_position is
    // the source position after the last buffered byte. The file hands the view to readers.
    rt_file::read_window m_view;
    unsigned char m_buffer[BUFFER_SIZE];
};

/// Empties the buffer, the position being `position`.
void empty_buffer(buffered_file* f, int position)
{
    // With both pointers at the start, the filled length is 0. The next read must refill, and a
    // seek cannot match stale bytes.
    f->m_view.m_next = f->m_buffer;
    f->m_view.m_end = f->m_buffer;
    f->m_view.m_end_position = position;
}

int buffered_read(void* dst, int bytes, void* handle)
{
    buffered_file* f = static_cast<buffered_file*>(handle);
    unsigned char* out = static_cast<unsigned char*>(dst);
    int copied = 0;
    while (copied < bytes)
    {
        // With 10 bytes left, a request for 5000 copies those 10, then 4096 from a full refill and
        // 894 from the next.
        if (f->m_view.m_next == f->m_view.m_end)
        {
            // Asked before the read, which moves the source's position.
            const int filled_at = f->m_source->get_position();
            const int count = f->m_source->read_bytes(f->m_buffer, BUFFER_SIZE);
            // Done before the count is checked, so a failed read leaves an empty buffer with a
            // valid position.
            empty_buffer(f, filled_at);
            if (count <= 0)
            {
                break;
            }
            f->m_view.m_end = f->m_buffer + count;
            f->m_view.m_end_position = filled_at + count;
        }
        int take = bytes - copied;
        const int unused = static_cast<int>(f->m_view.m_end - f->m_view.m_next);
        if (take > unused)
        {
            take = unused;
        }
        std::memcpy(out + copied, f->m_view.m_next, static_cast<std::size_t>(take));
        copied += take;
        f->m_view.m_next += take;
    }
    return copied;
}

int buffered_write(const void*, int, void*)
{
    return 0;
}

int buffered_seek(int position, void* handle)
{
    buffered_file* f = static_cast<buffered_file*>(handle);
    const int filled = static_cast<int>(f->m_view.m_end - f->m_buffer);
    const int filled_at = f->m_view.m_end_position - filled;
    // A target inside the buffer only moves the read pointer. With positions 4096 to 8192
    // buffered, a seek to 5000 sets it 904 bytes in. The end itself also qualifies: the source
    // already stands there, so the next read simply refills.
    if (filled > 0 && position >= filled_at && position <= f->m_view.m_end_position)
    {
        f->m_view.m_next = f->m_buffer + (position - filled_at);
        return position;
    }
    f->m_source->set_position(position);
    // The source is asked where it really landed, so the recorded position holds even if the seek
    // failed.
    empty_buffer(f, f->m_source->get_position());
    return f->m_view.m_end_position;
}

int buffered_seek_to_end(void* handle)
{
    buffered_file* f = static_cast<buffered_file*>(handle);
    f->m_source->go_to_end();
    empty_buffer(f, f->m_source->get_position());
    return 0;
}

int buffered_tell(const void* handle)
{
    const buffered_file* f = static_cast<const buffered_file*>(handle);
    // The source is ahead of the reader by the unread bytes, so these are subtracted.
    return f->m_view.m_end_position - static_cast<int>(f->m_view.m_end - f->m_view.m_next);
}

bool buffered_get_eof(void* handle)
{
    buffered_file* f = static_cast<buffered_file*>(handle);
    // The source reaches its end as soon as the last block is buffered, so the buffer must be used
    // up as well.
    return f->m_source->get_eof() && f->m_view.m_next == f->m_view.m_end;
}

int buffered_close(void* handle)
{
    destruct(static_cast<buffered_file*>(handle));
    return 0;
}

} // namespace

rt_file* get_buffered_file(rt_file* source)
{
    buffered_file* record = new (swf::MEMHINT_DEFAULT) buffered_file();
    record->m_source = source;
    // Buffering starts at the source's current position, so a source that is already partly read
    // can be wrapped.
    empty_buffer(record, source->get_position());
    rt_file* file = new (swf::MEMHINT_DEFAULT)
        rt_file(record, buffered_read, buffered_write, buffered_seek, buffered_seek_to_end, buffered_tell,
                buffered_get_eof, buffered_close);
    // The window lives inside the record, so it stays valid until the close callback destroys that
    // record.
    file->set_read_window(&record->m_view);
    return file;
}

} // namespace flashrt
