#include "engine/scene/SceneManagerMaterialOrder.h"

#include "engine/video/CMaterial.h"

namespace vitrel
{
namespace scene
{
namespace detail
{

int compareMaterials(const video::CMaterial& a, const video::CMaterial& b)
{
    // The material's own order: hash of the effective technique, pass count, then shaders,
    // textures, render states and values.
    if (&a == &b || a == b)
        return 0;
    return a < b ? -1 : 1;
}

} // namespace detail
} // namespace scene
} // namespace vitrel
