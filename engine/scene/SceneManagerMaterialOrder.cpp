#include "engine/scene/SceneManagerMaterialOrder.h"

#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRenderer.h"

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

bool blendsInFirstPass(const video::CMaterial& material)
{
    const video::CMaterialRenderer* renderer = material.getMaterialRenderer().get();
    const video::CMaterialRenderer::STechnique* technique =
        renderer ? renderer->getTechnique(material.getTechnique()) : nullptr;
    return technique && technique->PassCount > 0 && technique->Passes[0].RenderState.getBlendEnable();
}

} // namespace detail
} // namespace scene
} // namespace vitrel
