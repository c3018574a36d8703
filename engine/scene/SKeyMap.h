#pragma once

#include <cstdint>

namespace vitrel
{

/// One entry of a camera key map: an action of the animator and the key code (`SEvent` numbering)
/// that drives it.
struct SKeyMap
{
    std::int32_t Action;
    std::int32_t KeyCode;
};

} // namespace vitrel
