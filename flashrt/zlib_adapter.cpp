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

// Compressed input is read from the source in pieces of this size.
const int INPUT_SIZE = 65536;
// Inflated bytes are produced ahead into a window of this size, from which small reads (a tag
// header, a field) are served; reads of at least this size inflate straight into the caller's
// buffer.
const int WINDOW_SIZE = 65536;

struct inflater
{
    rt_file* m_in;
    z_stream m_zstream;
    int m_initial_stream_position;
    bool m_at_eof;
    bool m_error;
    // The inflated bytes still in m_window: [m_view.m_next, m_view.m_end), the caller's position
    // being m_view.m_end_position - (m_view.m_end - m_view.m_next). The file hands the view to
    // readers, who take bytes from it directly.
    rt_file::read_window m_view;
    unsigned char m_rawdata[INPUT_SIZE];
    unsigned char m_window[WINDOW_SIZE];
};

/// The caller's position in the inflated bytes.
int logical_position(const inflater* inf)
{
    return inf->m_view.m_end_position - static_cast<int>(inf->m_view.m_end - inf->m_view.m_next);
}

/// Empties the window at position `position`.
void empty_window(inflater* inf, int position)
{
    inf->m_view.m_next = inf->m_window;
    inf->m_view.m_end = inf->m_window;
    inf->m_view.m_end_position = position;
}

void fail(inflater* inf, int code)
{
    inf->m_error = true;
    log_error("flashrt::zlib_adapter -- inflate failed (%d: %s) at inflated byte %lu\n", code,
              inf->m_zstream.msg != nullptr ? inf->m_zstream.msg : "no message",
              static_cast<unsigned long>(inf->m_zstream.total_out));
}

/// Runs zlib to fill `dst` with up to `bytes` inflated bytes; the count produced. Stops short only
/// at the end of the stream, the end of the input or an error.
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
            const int count = inf->m_in->read_bytes(inf->m_rawdata, INPUT_SIZE);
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
    return bytes - static_cast<int>(zs.avail_out);
}

/// Refills the (drained) window; false when nothing more comes.
bool refill_window(inflater* inf)
{
    const int position = logical_position(inf);
    const int produced = inflate_from_stream(inf, inf->m_window, WINDOW_SIZE);
    empty_window(inf, position + produced);
    inf->m_view.m_end = inf->m_window + produced;
    return produced > 0;
}

/// Delivers up to `bytes` from the window into `dst` (null: skips them); the count taken.
int take_from_window(inflater* inf, unsigned char* dst, int bytes)
{
    int count = static_cast<int>(inf->m_view.m_end - inf->m_view.m_next);
    if (count > bytes)
    {
        count = bytes;
    }
    if (count > 0 && dst != nullptr)
    {
        std::memcpy(dst, inf->m_view.m_next, static_cast<std::size_t>(count));
    }
    inf->m_view.m_next += count;
    return count;
}

int inflater_read(void* dst, int bytes, void* handle)
{
    inflater* inf = static_cast<inflater*>(handle);
    if (bytes <= 0)
    {
        return 0;
    }
    unsigned char* out = static_cast<unsigned char*>(dst);
    int delivered = take_from_window(inf, out, bytes);
    if (delivered == bytes)
    {
        return delivered;
    }
    const int wanted = bytes - delivered;
    if (wanted >= WINDOW_SIZE)
    {
        // The window is drained: inflate the rest in place.
        const int position = logical_position(inf);
        const int produced = inflate_from_stream(inf, out + delivered, wanted);
        empty_window(inf, position + produced);
        return delivered + produced;
    }
    if (refill_window(inf))
    {
        delivered += take_from_window(inf, out + delivered, wanted);
    }
    return delivered;
}

int inflater_write(const void*, int, void*)
{
    return 0;
}

/// Skips up to `bytes` inflated bytes; false when the data ended first.
bool skip_forward(inflater* inf, int bytes)
{
    while (bytes > 0)
    {
        if (inf->m_view.m_next == inf->m_view.m_end && !refill_window(inf))
        {
            return false;
        }
        bytes -= take_from_window(inf, nullptr, bytes);
    }
    return true;
}

int inflater_seek(int position, void* handle)
{
    inflater* inf = static_cast<inflater*>(handle);
    if (inf->m_error)
    {
        return logical_position(inf);
    }
    const int current = logical_position(inf);
    if (position < current)
    {
        const int back = current - position;
        if (back <= inf->m_view.m_next - inf->m_window)
        {
            // Still in the window.
            inf->m_view.m_next -= back;
            return position;
        }
        // Inflation only runs forwards: start again from the first compressed byte.
        inf->m_at_eof = false;
        inf->m_error = false;
        const int result = inflateReset(&inf->m_zstream);
        if (result != Z_OK)
        {
            fail(inf, result);
            return current;
        }
        inf->m_zstream.next_in = nullptr;
        inf->m_zstream.avail_in = 0;
        inf->m_zstream.next_out = nullptr;
        inf->m_zstream.avail_out = 0;
        inf->m_in->set_position(inf->m_initial_stream_position);
        empty_window(inf, 0);
    }
    skip_forward(inf, position - logical_position(inf));
    return logical_position(inf);
}

int inflater_seek_to_end(void* handle)
{
    inflater* inf = static_cast<inflater*>(handle);
    while (skip_forward(inf, WINDOW_SIZE))
    {
    }
    return logical_position(inf);
}

int inflater_tell(const void* handle)
{
    return logical_position(static_cast<const inflater*>(handle));
}

bool inflater_get_eof(void* handle)
{
    const inflater* inf = static_cast<const inflater*>(handle);
    return inf->m_at_eof && inf->m_view.m_next == inf->m_view.m_end;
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
    inf->m_at_eof = false;
    inf->m_error = false;
    empty_window(inf, 0);
    // The stream is made for zlib 1.2.3's interface; later zlib versions accept it (they compare the
    // major version and the stream's size).
    const int result = inflateInit_(&inf->m_zstream, "1.2.3", static_cast<int>(sizeof(z_stream)));
    if (result != Z_OK)
    {
        fail(inf, result);
    }
    rt_file* file = new (swf::MEMHINT_DEFAULT)
        rt_file(inf, inflater_read, inflater_write, inflater_seek, inflater_seek_to_end, inflater_tell,
                inflater_get_eof, inflater_close);
    file->set_read_window(&inf->m_view);
    return file;
}

} // namespace zlib_adapter
} // namespace flashrt
