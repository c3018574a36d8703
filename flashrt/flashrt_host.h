#pragma once

#include <cstddef>

// What the Flash runtime needs from the program that hosts it. The runtime declares these and
// never defines them: the host (the game's Flash front end) supplies every one of them.

namespace swf
{

/// Memory hint accepted by the runtime's allocation hooks; its value is ignored and 0 reaches the host.
enum MemHint
{
    MEMHINT_DEFAULT = 0
};

} // namespace swf

/// Returns `size` bytes from the host's allocator. The runtime does not check for null.
void* SwfAlloc(std::size_t size, swf::MemHint hint);
/// The same, with the source file and line of the request for the host's debugging.
void* SwfAlloc(std::size_t size, swf::MemHint hint, const char* file, int line);

/// Returns memory taken with `SwfAlloc` to the host; null is accepted.
void SwfFree(void* pointer);

/// Host file callbacks behind `flashrt::rt_file(name, mode)`. `fs_open_func` returns the host's file
/// object or null; the others take that object. Seeks answer 0 on success and 4 on failure;
/// `fs_close_func` releases the object and answers 0.
void* fs_open_func(const char* name, const char* mode);
int fs_read_func(void* dst, int bytes, void* file);
int fs_write_func(const void* src, int bytes, void* file);
int fs_seek_func(int position, void* file);
int fs_seek_to_end_func(void* file);
int fs_tell_func(const void* file);
bool fs_get_eof_func(void* file);
int fs_close_func(void* file);
