/*
 * Wraps a MemoryFile in a second file object that owns it. The callbacks pass reads, seeks and
 * queries on to the inner file, while writes are refused with 0. Closing the outer file deletes
 * the OwnedData behind its handle, so no other callback may run after that.
 */
#include "tests/support/swf/OwnedMemoryFile.h"

#include "flashrt/flashrt_alloc.h"
#include "tests/support/swf/MemoryFile.h"

namespace testsupport
{

namespace
{

struct OwnedData
{
    explicit OwnedData(std::vector<std::uint8_t> data) : memory(std::move(data)) {}
    MemoryFile memory;
    // Not owned; when set, the counter must still exist when the file is closed.
    int* closeCount = nullptr;
};

flashrt::rt_file* inner(const void* handle)
{
    // tellOwned receives a const handle but file() is not const; the object itself was created
    // non-const, so casting the const away is valid.
    return static_cast<OwnedData*>(const_cast<void*>(handle))->memory.file();
}

int readOwned(void* dst, int bytes, void* handle)
{
    return inner(handle)->read_bytes(dst, bytes);
}
int writeOwned(const void*, int, void*)
{
    return 0;
}
int seekOwned(int position, void* handle)
{
    return inner(handle)->set_position(position);
}
int seekToEndOwned(void* handle)
{
    return inner(handle)->go_to_end();
}
int tellOwned(const void* handle)
{
    return inner(handle)->get_position();
}
bool eofOwned(void* handle)
{
    return inner(handle)->get_eof();
}
int closeOwned(void* handle)
{
    OwnedData* data = static_cast<OwnedData*>(handle);
    // Counted before the delete, since the pointer to the counter lives in the deleted object.
    if (data->closeCount != nullptr)
    {
        ++*data->closeCount;
    }
    delete data;
    return 0;
}

} // namespace

flashrt::rt_file* makeOwnedMemoryFile(std::vector<std::uint8_t> data, int* closeCount)
{
    OwnedData* owned = new OwnedData(std::move(data));
    owned->closeCount = closeCount;
    return new (swf::MEMHINT_DEFAULT) flashrt::rt_file(owned, readOwned, writeOwned, seekOwned,
                                                       seekToEndOwned, tellOwned, eofOwned, closeOwned);
}

} // namespace testsupport
