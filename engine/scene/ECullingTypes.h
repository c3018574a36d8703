#pragma once

#include <cstdint>

namespace vitrel
{
namespace scene
{

/// How the scene manager culls a node. Values outside the table (a literal that was not found
/// reads as −1) are never culled.
enum E_CULLING_TYPE : std::int32_t
{
    /// Never culled.
    EAC_OFF = 0,
    /// The box against the view frustum's bounding box.
    EAC_BOX = 1,
    /// The box test, then the six frustum planes.
    EAC_FRUSTUM_BOX = 2,
    /// No test in this engine: never culled.
    EAC_FRUSTUM_SPHERE = 4,
    /// The box test, then three of the frustum planes.
    EAC_FRUSTUM_BOX_3 = 8
};

/// The attribute literals of the culling types, "false", "box", "frustum_box", "frustum_sphere",
/// "frustum_box_3", then null.
extern const char* const AutomaticCullingNames[];

/// The literal of a culling value: each value has its own ("frustum_sphere" is 4, "frustum_box_3"
/// is 8); an empty text for a value outside the table.
const char* getCullingTypeName(std::int32_t culling);

/// The culling value of a literal compared case-sensitively; −1 for null or an unknown text.
std::int32_t getCullingTypeFromName(const char* name);

} // namespace scene
} // namespace vitrel
