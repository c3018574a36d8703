#include "flashrt/zlib_adapter.h"

#include "flashrt/flashrt_alloc.h"
#include "flashrt/flashrt_log.h"
#include "flashrt/rt_file.h"

#include <cstring>
#include <zlib.h>

namespace flashrt
{
namespace zlib_adapter
{

namespace
{

const int BUFFER_SIZE = 4096;

struct inflater
{
    rt_file* m_in;
    z_stream m_zstream;
    int m_initial_stream_position;
    int m_logical_stream_position;
    bool m_at_eof;
    unsigned char m_rawdata[BUFFER_SIZE];
    bool m_error;
};

void fail(inflater* inf, int code)
{
    inf->m_error = true;
    log_error("flashrt::zlib_adapter -- inflate failed (%d: %s) at inflated byte %d\n", code,
              inf->m_zstream.msg != nullptr ? inf->m_zstream.msg : "no message",
              inf->m_logical_stream_position);
}

/// Inflates up to `bytes` into `dst`; the count produced.
int inflate_from_stream(inflater* inf, void* dst, int bytes)
{
    if (inf->m_error || inf->m_at_eof || bytes <= 0)
    {
        return 0;
    }
    z_stream& zs = inf->m_zstream;
    zs.next_out = static_cast<Bytef*>(dst);
    zs.avail_out = static_cast<uInt>(bytes);
    while (zs.avail_out > 0)
    {
        if (zs.avail_in == 0)
        {
            const int count = inf->m_in->read_bytes(inf->m_rawdata, BUFFER_SIZE);
            if (count <= 0)
            {
                break;
            }
            zs.next_in = inf->m_rawdata;
            zs.avail_in = static_cast<uInt>(count);
        }
        const int result = inflate(&zs, Z_SYNC_FLUSH);
        if (result == Z_STREAM_END)
        {
            inf->m_at_eof = true;
            break;
        }
        if (result != Z_OK)
        {
            fail(inf, result);
            break;
        }
    }
    const int produced = bytes - static_cast<int>(zs.avail_out);
    inf->m_logical_stream_position += produced;
    return produced;
}

int inflater_read(void* dst, int bytes, void* handle)
{
    return inflate_from_stream(static_cast<inflater*>(handle), dst, bytes);
}

int inflater_write(const void*, int, void*)
{
    return 0;
}

int inflater_seek(int position, void* handle)
{
    inflater* inf = static_cast<inflater*>(handle);
    if (inf->m_error)
    {
        return inf->m_logical_stream_position;
    }
    if (position < inf->m_logical_stream_position)
    {
        // Inflation only runs forwards: start again from the first compressed byte.
        inf->m_at_eof = false;
        inf->m_error = false;
        const int result = inflateReset(&inf->m_zstream);
        if (result != Z_OK)
        {
            fail(inf, result);
            return inf->m_logical_stream_position;
        }
        inf->m_zstream.next_in = nullptr;
        inf->m_zstream.avail_in = 0;
        inf->m_zstream.next_out = nullptr;
        inf->m_zstream.avail_out = 0;
        inf->m_in->set_position(inf->m_initial_stream_position);
        inf->m_logical_stream_position = 0;
    }
    unsigned char scratch[BUFFER_SIZE];
    while (inf->m_logical_stream_position < position && !inf->m_error)
    {
        int piece = position - inf->m_logical_stream_position;
        if (piece > BUFFER_SIZE)
        {
            piece = BUFFER_SIZE;
        }
        if (inflate_from_stream(inf, scratch, piece) == 0)
        {
            break;
        }
    }
    return inf->m_logical_stream_position;
}

int inflater_seek_to_end(void* handle)
{
    inflater* inf = static_cast<inflater*>(handle);
    unsigned char scratch[BUFFER_SIZE];
    while (!inf->m_error && inflate_from_stream(inf, scratch, BUFFER_SIZE) > 0)
    {
    }
    return inf->m_logical_stream_position;
}

int inflater_tell(const void* handle)
{
    return static_cast<const inflater*>(handle)->m_logical_stream_position;
}

bool inflater_get_eof(void* handle)
{
    return static_cast<inflater*>(handle)->m_at_eof;
}

int inflater_close(void* handle)
{
    inflater* inf = static_cast<inflater*>(handle);
    if (inf->m_zstream.avail_in > 0)
    {
        // Leave the source right after the last compressed byte that zlib used.
        inf->m_in->set_position(inf->m_in->get_position() - static_cast<int>(inf->m_zstream.avail_in));
    }
    const int result = inflateEnd(&inf->m_zstream);
    destruct(inf);
    return result != Z_OK ? rt_file::CLOSE_FAILED : 0;
}

} // namespace

rt_file* make_inflater(rt_file* source)
{
    inflater* inf = new (swf::MEMHINT_DEFAULT) inflater();
    std::memset(&inf->m_zstream, 0, sizeof(inf->m_zstream));
    inf->m_in = source;
    inf->m_initial_stream_position = source->get_position();
    inf->m_logical_stream_position = 0;
    inf->m_at_eof = false;
    inf->m_error = false;
    const int result = inflateInit(&inf->m_zstream);
    if (result != Z_OK)
    {
        fail(inf, result);
    }
    return new (swf::MEMHINT_DEFAULT)
        rt_file(inf, inflater_read, inflater_write, inflater_seek, inflater_seek_to_end, inflater_tell,
                inflater_get_eof, inflater_close);
}

} // namespace zlib_adapter
} // namespace flashrt
