#include "engine/video/CMaterialRenderer.h"

#include <algorithm>

namespace vitrel
{
namespace video
{

CMaterialRenderer::CMaterialRenderer(IVideoDriver* driver, std::uint16_t id, const char* name,
                                     const std::vector<STechniqueDesc>& techniques)
    : Driver(driver), Name(name ? name : ""), ID(id)
{
    TechniqueCount = static_cast<std::uint8_t>(std::min<std::size_t>(techniques.size(), 8));
    std::size_t passCount = 0;
    for (std::uint8_t t = 0; t < TechniqueCount; ++t)
        passCount += std::min<std::size_t>(techniques[t].Passes.size(), 255);
    // Reserved once, so the technique records can point into it.
    Passes.reserve(passCount);
    for (std::uint8_t t = 0; t < TechniqueCount; ++t)
    {
        const STechniqueDesc& source = techniques[t];
        STechnique& technique = Techniques[t];
        technique.Name = core::SSharedString(source.Name ? source.Name : "");
        technique.PassCount = static_cast<std::uint8_t>(std::min<std::size_t>(source.Passes.size(), 255));
        technique.Passes = Passes.data() + Passes.size();
        for (std::uint8_t p = 0; p < technique.PassCount; ++p)
        {
            SRenderPass pass;
            pass.RenderState = source.Passes[p].RenderState;
            pass.Shader = source.Passes[p].Shader;
            pass.RenderStateChanged = 1;
            Passes.push_back(pass);
        }
    }
}

CMaterialRenderer::~CMaterialRenderer() = default;

boost::intrusive_ptr<CMaterialRenderer>
CMaterialRenderer::allocate(IVideoDriver* driver, std::uint16_t id, const char* name,
                            const std::vector<STechniqueDesc>& techniques)
{
    return boost::intrusive_ptr<CMaterialRenderer>(new CMaterialRenderer(driver, id, name, techniques));
}

std::uint8_t CMaterialRenderer::getTechniqueID(const char* name) const
{
    if (!name)
        return 255;
    for (std::uint8_t t = 0; t < TechniqueCount; ++t)
        if (std::strcmp(Techniques[t].Name.c_str(), name) == 0)
            return t;
    return 255;
}

void CMaterialRenderer::setRenderState(std::uint8_t technique, std::uint8_t pass,
                                       const detail::renderpass::SRenderState& state)
{
    STechnique* found = getTechnique(technique);
    if (!found || pass >= found->PassCount)
        return;
    SRenderPass& target = found->Passes[pass];
    if (target.RenderState == state)
        return;
    target.RenderState = state;
    target.RenderStateChanged = 1;
}

void intrusive_ptr_add_ref(const CMaterialRenderer* renderer)
{
    ++renderer->ReferenceCount;
}

void intrusive_ptr_release(const CMaterialRenderer* renderer)
{
    if (--renderer->ReferenceCount == 0)
        delete renderer;
}

} // namespace video
} // namespace vitrel
