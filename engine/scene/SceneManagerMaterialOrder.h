#pragma once

namespace vitrel
{
namespace video
{
class CMaterial;
}
namespace scene
{
namespace detail
{

/// The material order of the render lists: negative when `a` is drawn before `b`, 0 when the two
/// count as equal (same material state), positive otherwise. Both are non-null.
int compareMaterials(const video::CMaterial& a, const video::CMaterial& b);

/// Whether the first pass of the material's current technique blends (render state
/// "BlendEnable"): such draws go with the transparent nodes.
bool blendsInFirstPass(const video::CMaterial& material);

} // namespace detail
} // namespace scene
} // namespace vitrel
