#include "engine/scene/SceneManagerMaterialOrder.h"

#include "engine/video/CMaterial.h"

#include <cstring>

namespace vitrel
{
namespace scene
{
namespace detail
{

int compareMaterials(const video::CMaterial& a, const video::CMaterial& b)
{
    if (&a == &b)
        return 0;
    const std::uint8_t ta = a.getTechnique();
    const std::uint8_t tb = b.getTechnique();
    // The hash of the technique drawn with, then its pass count, then shader ids and the blend
    // factors of each pass.
    const std::uint32_t ha = a.getHashCode(ta);
    const std::uint32_t hb = b.getHashCode(tb);
    if (ha != hb)
        return ha < hb ? -1 : 1;
    const video::CMaterialRenderer::STechnique* techniqueA = a.getMaterialRenderer()->getTechnique(ta);
    const video::CMaterialRenderer::STechnique* techniqueB = b.getMaterialRenderer()->getTechnique(tb);
    const unsigned passesA = techniqueA ? techniqueA->PassCount : 0;
    const unsigned passesB = techniqueB ? techniqueB->PassCount : 0;
    if (passesA != passesB)
        return passesA < passesB ? -1 : 1;
    for (unsigned i = 0; i < passesA; ++i)
    {
        const video::SRenderPass& pa = techniqueA->Passes[i];
        const video::SRenderPass& pb = techniqueB->Passes[i];
        const unsigned idA = pa.Shader ? pa.Shader->getID() : 0xFFFFu;
        const unsigned idB = pb.Shader ? pb.Shader->getID() : 0xFFFFu;
        if (idA != idB)
            return idA < idB ? -1 : 1;
        const unsigned blendA = pa.RenderState.Word0 & 0xFFu;
        const unsigned blendB = pb.RenderState.Word0 & 0xFFu;
        if (blendA != blendB)
            return blendA < blendB ? -1 : 1;
        const int state = std::memcmp(&pa.RenderState, &pb.RenderState, sizeof(pa.RenderState));
        if (state != 0)
            return state < 0 ? -1 : 1;
    }
    return 0;
}

} // namespace detail
} // namespace scene
} // namespace vitrel
