/*
 * Converts a table of animation sources, a count followed by 8-byte entries, from self-relative
 * references to arena offsets in place. One pass validates and a second rewrites; a refusal is
 * logged and returns false.
 */
#include "engine/collada/Arena.h"
#include "engine/collada/SAnimation.h"
#include "engine/os/Printer.h"

#include <cstring>

namespace vitrel
{
namespace collada
{

// Run this once per table: a second run would read the written arena offsets as relative
// distances.
bool SAnimationData::prepare(void* data, std::uint32_t size, const char* name)
{
    const char* what = name ? name : "";
    res::Arena& arena = res::Arena::Instance();
    const std::uint32_t base = arena.offsetOf(data);
    // The size test also keeps `size - 4` below from wrapping.
    if (!base || size < 4)
    {
        os::Printer::logf(ELL_ERROR, "Animation data \"%s\" refused: not a table in the resource arena",
                          what);
        return false;
    }
    char* bytes = static_cast<char*>(data);
    std::uint32_t count;
    std::memcpy(&count, bytes, 4);
    // Dividing avoids overflow in `8 * count`; 20 bytes hold at most (20 - 4) / 8 = 2 sources.
    if (count > (size - 4) / 8)
    {
        os::Printer::logf(ELL_ERROR, "Animation data \"%s\" refused: %u sources in %u bytes", what, count,
                          size);
        return false;
    }
    // Check every source before changing any, so a refused table stays as stored.
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::uint32_t cell = 4 + 8 * i + 4;
        std::int32_t relative;
        std::memcpy(&relative, bytes + cell, 4);
        // Distances count from their own cell, in 64 bits so the sum cannot wrap: source 1's cell
        // is at 16, so -16 reaches the table's start.
        const std::int64_t target = std::int64_t(cell) + relative;
        if (target < 0 || target > std::int64_t(size))
        {
            os::Printer::logf(ELL_ERROR, "Animation data \"%s\" refused: source %u lies outside its %u bytes",
                              what, i, size);
            return false;
        }
    }
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const std::uint32_t cell = 4 + 8 * i + 4;
        std::int32_t relative;
        std::memcpy(&relative, bytes + cell, 4);
        // With base 1000, cell 8 and distance 24, the cell becomes 1032.
        const std::uint32_t offset = base + static_cast<std::uint32_t>(std::int64_t(cell) + relative);
        std::memcpy(bytes + cell, &offset, 4);
    }
    return true;
}

} // namespace collada
} // namespace vitrel
