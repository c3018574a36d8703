#include "engine/scene/ECullingTypes.h"

#include <cstring>

namespace vitrel
{
namespace scene
{

const char* const AutomaticCullingNames[] = {"false",          "box",           "frustum_box",
                                             "frustum_sphere", "frustum_box_3", nullptr};

namespace
{

// The culling values in the order of their literals. Matching by value rather than by position
// keeps 4 and 8 distinct: writing the literal at index value would save 8 as an empty text and
// read it back as "never culled".
const std::int32_t CullingValues[] = {EAC_OFF, EAC_BOX, EAC_FRUSTUM_BOX, EAC_FRUSTUM_SPHERE,
                                      EAC_FRUSTUM_BOX_3};

} // namespace

const char* getCullingTypeName(std::int32_t culling)
{
    for (std::size_t i = 0; i < sizeof(CullingValues) / sizeof(CullingValues[0]); ++i)
    {
        if (CullingValues[i] == culling)
            return AutomaticCullingNames[i];
    }
    return "";
}

std::int32_t getCullingTypeFromName(const char* name)
{
    if (name == nullptr)
        return -1;
    for (std::size_t i = 0; AutomaticCullingNames[i] != nullptr; ++i)
    {
        if (std::strcmp(AutomaticCullingNames[i], name) == 0)
            return CullingValues[i];
    }
    return -1;
}

} // namespace scene
} // namespace vitrel
