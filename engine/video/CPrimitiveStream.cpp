/*
 * Supplies the type names used when a primitive stream is serialized, and works out how many
 * primitives its index or vertex count makes.
 */
#include "engine/video/CPrimitiveStream.h"

namespace vitrel
{
namespace video
{

namespace
{
// Both tables are indexed by enum value, so their order must follow the enums.
const char* const IndexTypeNames[] = {"u8", "u16", "u32", nullptr};
const char* const PrimitiveTypeNames[] = {"Points",         "Line Strip",   "Line Loop", "Lines",
                                          "Triangle Strip", "Triangle Fan", "Triangles", "Quad Strip",
                                          "Quads",          nullptr};

// Guards against unsigned wrap-around: a triangle strip of 1 vertex gives 0, not a huge count.
std::uint32_t atLeastZero(std::uint32_t n, std::uint32_t minus)
{
    return n > minus ? n - minus : 0;
}
} // namespace

const char* const* getStringsInternal(E_INDEX_TYPE*)
{
    return IndexTypeNames;
}

const char* const* getStringsInternal(E_PRIMITIVE_TYPE*)
{
    return PrimitiveTypeNames;
}

std::uint32_t CPrimitiveStream::getPrimitiveCount() const
{
    const std::uint32_t n = IndexCount;
    switch (PrimitiveType)
    {
    case EPT_POINTS:
        return n;
    case EPT_LINE_STRIP:
        return atLeastZero(n, 1);
    case EPT_LINE_LOOP:
        return n;
    case EPT_LINES:
        return n / 2;
    case EPT_TRIANGLE_STRIP:
    case EPT_TRIANGLE_FAN:
        return atLeastZero(n, 2);
    case EPT_TRIANGLES:
        return n / 3;
    case EPT_QUAD_STRIP:
        // A strip of 7 gives (7 - 2) / 2 = 2 quads; the odd vertex is ignored.
        return atLeastZero(n, 2) / 2;
    case EPT_QUADS:
        return n / 4;
    default:
        return 0;
    }
}

} // namespace video
} // namespace vitrel
