#include "flashrt/rt_file.h"

#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_host.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/membuf.h"

namespace flashrt
{

rt_file::rt_file(void* handle, read_func read, write_func write, seek_func seek, seek_to_end_func seek_to_end,
                 tell_func tell, get_eof_func get_eof, close_func close)
    : m_data(handle), m_open(nullptr), m_read(read), m_write(write), m_seek(seek), m_seek_to_end(seek_to_end),
      m_tell(tell), m_get_eof(get_eof), m_close(close), m_error(NO_ERROR)
{
}

rt_file::rt_file(const char* name, const char* mode)
    : m_data(nullptr), m_open(fs_open_func), m_read(nullptr), m_write(nullptr), m_seek(nullptr),
      m_seek_to_end(nullptr), m_tell(nullptr), m_get_eof(nullptr), m_close(nullptr), m_error(OPEN_FAILED)
{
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
    rt_file* m_source;
    unsigned char m_buffer[BUFFER_SIZE];
    int m_filled_at; // source position of the first buffered byte
    int m_unused;    // buffered bytes not yet consumed
    int m_offset;    // next byte in the buffer
};

int buffered_read(void* dst, int bytes, void* handle)
{
    buffered_file* f = static_cast<buffered_file*>(handle);
    unsigned char* out = static_cast<unsigned char*>(dst);
    int copied = 0;
    while (copied < bytes)
    {
        if (f->m_unused == 0)
        {
            f->m_filled_at = f->m_source->get_position();
            const int count = f->m_source->read_bytes(f->m_buffer, BUFFER_SIZE);
            f->m_offset = 0;
            if (count <= 0)
            {
                break;
            }
            f->m_unused = count;
        }
        int take = bytes - copied;
        if (take > f->m_unused)
        {
            take = f->m_unused;
        }
        for (int i = 0; i < take; ++i)
        {
            out[copied + i] = f->m_buffer[f->m_offset + i];
        }
        copied += take;
        f->m_offset += take;
        f->m_unused -= take;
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
    const int filled = f->m_offset + f->m_unused;
    if (!(f->m_unused == 0 && f->m_offset == 0) && position >= f->m_filled_at &&
        position - f->m_filled_at <= filled)
    {
        f->m_offset = position - f->m_filled_at;
        f->m_unused = filled - f->m_offset;
        return position;
    }
    f->m_unused = 0;
    f->m_offset = 0;
    f->m_source->set_position(position);
    f->m_filled_at = f->m_source->get_position();
    return f->m_filled_at;
}

int buffered_seek_to_end(void* handle)
{
    buffered_file* f = static_cast<buffered_file*>(handle);
    f->m_source->go_to_end();
    f->m_filled_at = f->m_source->get_position();
    f->m_unused = 0;
    f->m_offset = 0;
    return 0;
}

int buffered_tell(const void* handle)
{
    const buffered_file* f = static_cast<const buffered_file*>(handle);
    return f->m_filled_at + f->m_offset;
}

bool buffered_get_eof(void* handle)
{
    buffered_file* f = static_cast<buffered_file*>(handle);
    return f->m_source->get_eof() && f->m_unused == 0;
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
    record->m_filled_at = source->get_position();
    record->m_unused = 0;
    record->m_offset = 0;
    return new (swf::MEMHINT_DEFAULT)
        rt_file(record, buffered_read, buffered_write, buffered_seek, buffered_seek_to_end, buffered_tell,
                buffered_get_eof, buffered_close);
}

} // namespace flashrt
