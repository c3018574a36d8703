/*
 * Brings one range of a file into the arena and gives it back later. Loading checks the range,
 * takes arena space, reads into it and prepares the bytes in place; a failure after the allocation
 * releases the space before 0 is returned.
 */
#include "engine/collada/onDemandPointer.h"

#include "engine/collada/Arena.h"
#include "engine/collada/onDemandReader.h"
#include "engine/os/Printer.h"

namespace vitrel
{
namespace res
{
namespace detail
{

std::uint32_t loadOnDemand(onDemandReader* reader, std::uint32_t offset, std::uint32_t size, const char* name,
                           bool (*prepare)(void*, std::uint32_t, const char*))
{
    const char* what = name ? name : "";
    // The reader takes int arguments, so a larger size or offset would turn negative in the casts
    // below. A size of 6 is refused, 8 passes.
    if (size == 0 || size % 4 != 0 || size > 0x7FFFFFFFu || offset > 0x7FFFFFFFu)
    {
        os::Printer::logf(ELL_ERROR, "On-demand data of \"%s\" not loaded: %u bytes at %u", what, size,
                          offset);
        return 0;
    }
    Arena& arena = Arena::Instance();
    const std::uint32_t at = arena.allocate(size, false);
    if (at == 0)
        return 0;
    void* buffer = arena.pointer(at);
    const int read = reader->read(static_cast<int>(size), static_cast<int>(offset), buffer);
    if (read != static_cast<int>(size))
    {
        os::Printer::logf(ELL_ERROR, "On-demand data of \"%s\" not loaded: read %d of %u bytes at %u", what,
                          read, size, offset);
        arena.release(at);
        return 0;
    }
    if (prepare && !prepare(buffer, size, what))
    {
        arena.release(at);
        return 0;
    }
    return at;
}

void freeOnDemand(std::uint32_t offset)
{
    // Offset 0 means nothing was loaded.
    if (offset != 0 && Arena::Base)
        Arena::Instance().release(offset);
}

} // namespace detail
} // namespace res
} // namespace vitrel
