// The Flash runtime's file callbacks. Until the engine file system is available these read plain
// files through the C library; the callbacks keep the contract the runtime relies on (seeks answer
// 0 or 4 and never move past the end, tell and end-of-file report the position).
#include "flashrt/flashrt_host.h"

#include <cstdio>
#include <new>

namespace
{

struct host_file
{
    std::FILE* m_file;
    long m_size;
};

host_file* as_file(void* file)
{
    return static_cast<host_file*>(file);
}

} // namespace

void* fs_open_func(const char* name, const char* /*mode*/)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    std::FILE* f = std::fopen(name, "rb");
    if (f == nullptr)
    {
        return nullptr;
    }
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
    {
        size = std::ftell(f);
    }
    if (size < 0 || size > 0x7FFFFFFF || std::fseek(f, 0, SEEK_SET) != 0)
    {
        std::fclose(f);
        return nullptr;
    }
    return new host_file{f, size};
}

int fs_read_func(void* dst, int bytes, void* file)
{
    if (bytes <= 0)
    {
        return 0;
    }
    return static_cast<int>(std::fread(dst, 1, static_cast<std::size_t>(bytes), as_file(file)->m_file));
}

int fs_write_func(const void*, int, void*)
{
    // Files opened by the runtime are read-only.
    return 0;
}

int fs_seek_func(int position, void* file)
{
    host_file* f = as_file(file);
    if (position < 0 || position > f->m_size)
    {
        return 4;
    }
    return std::fseek(f->m_file, position, SEEK_SET) == 0 ? 0 : 4;
}

int fs_seek_to_end_func(void* file)
{
    host_file* f = as_file(file);
    return std::fseek(f->m_file, f->m_size, SEEK_SET) == 0 ? 0 : 4;
}

int fs_tell_func(const void* file)
{
    return static_cast<int>(std::ftell(static_cast<const host_file*>(file)->m_file));
}

bool fs_get_eof_func(void* file)
{
    host_file* f = as_file(file);
    return std::ftell(f->m_file) >= f->m_size;
}

int fs_close_func(void* file)
{
    host_file* f = as_file(file);
    std::fclose(f->m_file);
    delete f;
    return 0;
}
