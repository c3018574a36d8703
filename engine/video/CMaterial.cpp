#include "engine/video/CMaterial.h"

#include "engine/core/ProcessBuffer.h"
#include "engine/core/SScopedEnableProcessBufferHeapExcess.h"
#include "engine/video/IVideoDriver.h"

#include <new>

namespace vitrel
{
namespace video
{

CMaterial::CMaterial(const boost::intrusive_ptr<CMaterialRenderer>& renderer, const char* name,
                     const SStateWithoutRenderState& state)
    : Renderer(renderer), State(state), Hashes(HashStorage), Name(name ? name : "")
{
    // The shader key of each technique's pass 0 sits in the top byte of its hash.
    for (std::uint8_t t = 0; t < Renderer->getTechniqueCount(); ++t)
    {
        const CMaterialRenderer::STechnique* technique = Renderer->getTechnique(t);
        if (technique->PassCount == 0 || !technique->Passes[0].Shader)
            continue;
        const std::uint16_t id = technique->Passes[0].Shader->getID();
        Hashes[t] = static_cast<std::uint32_t>(((id & 0xFFu) ^ (id >> 8)) & 0xFFu) << 24;
    }
}

CMaterial::~CMaterial()
{
    if (Renderer && Renderer->getDriver())
        Renderer->getDriver()->onMaterialDestroyed(this);
}

boost::intrusive_ptr<CMaterial> CMaterial::allocate(const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                                    const char* name, std::uint8_t technique)
{
    SStateWithoutRenderState state;
    state.BaseTechnique = technique;
    return boost::intrusive_ptr<CMaterial>(new CMaterial(renderer, name, state));
}

CMaterial* CMaterial::cloneHeap(const char* name) const
{
    core::SScopedEnableProcessBufferHeapExcess excess;
    void* block = core::allocProcessBuffer(static_cast<int>(sizeof(CMaterial)));
    if (!block)
        return nullptr;
    CMaterial* copy = new (block) CMaterial(Renderer, name ? name : Name.c_str(), State);
    for (std::uint8_t t = 0; t < 8; ++t)
        copy->HashStorage[t] = HashStorage[t];
    return copy;
}

void CMaterial::destroyHeap(CMaterial* material)
{
    if (!material)
        return;
    material->~CMaterial();
    core::releaseProcessBuffer(material);
}

void CMaterial::updateParametersHashCode(std::uint8_t technique)
{
    if (technique >= Renderer->getTechniqueCount())
        return;
    // With no parameter values bound yet, both the value and the texture hash are 0.
    Hashes[technique] &= ~0x00FFF0FFu;
}

void intrusive_ptr_add_ref(const CMaterial* material)
{
    ++material->ReferenceCount;
}

void intrusive_ptr_release(const CMaterial* material)
{
    if (--material->ReferenceCount == 0)
        delete material;
}

namespace
{

void setPassZeroBit(CMaterial& material, unsigned bit, bool on)
{
    CMaterialRenderer* renderer = material.getMaterialRenderer().get();
    CMaterialRenderer::STechnique* technique =
        renderer ? renderer->getTechnique(material.getTechnique()) : nullptr;
    if (!technique || technique->PassCount == 0)
        return;
    SRenderPass& pass = technique->Passes[0];
    if (pass.RenderState.getBits(1, bit, 1) == (on ? 1u : 0u))
        return;
    pass.RenderState.setBits(1, bit, 1, on ? 1u : 0u);
    pass.RenderStateChanged = 1;
}

} // namespace

void setBlendEnable(CMaterial& material, bool on)
{
    setPassZeroBit(material, 16, on);
}

void setDepthTestEnable(CMaterial& material, bool on)
{
    setPassZeroBit(material, 19, on);
}

void setDepthMask(CMaterial& material, bool on)
{
    setPassZeroBit(material, 20, on);
}

void setColorMask(CMaterial& material, bool red, bool green, bool blue, bool alpha)
{
    CMaterialRenderer* renderer = material.getMaterialRenderer().get();
    if (renderer && renderer->getDriver())
        renderer->getDriver()->setColorMask(red, green, blue, alpha);
}

} // namespace video
} // namespace vitrel
