#pragma once

// Builds material renderers for tests and benchmarks from a parameter list and a technique list,
// with shaders that have only parameter counts per stage and textures that hold nothing. Header
// only.

#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CNullShader.h"
#include "engine/video/ITexture.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace vitrel
{
namespace test
{

/// A shader with `vertexCount` vertex-stage and `fragmentCount` fragment-stage parameters (Constant
/// floats named "v<i>" and "f<i>"): all a renderer reads of it when binding.
class CStageShader : public video::CNullShader
{
public:
    CStageShader(std::uint16_t id, std::uint16_t vertexCount, std::uint16_t fragmentCount,
                 video::IVideoDriver* driver = nullptr)
        : CNullShader(id, "stage", driver)
    {
        for (std::uint16_t i = 0; i < vertexCount; ++i)
            m_vertex.emplace_back(core::SSharedString(("v" + std::to_string(i)).c_str()),
                                  video::ESPT_CONSTANT, video::ESPVT_FLOAT, 255, 1, i);
        for (std::uint16_t i = 0; i < fragmentCount; ++i)
            m_fragment.emplace_back(core::SSharedString(("f" + std::to_string(i)).c_str()),
                                    video::ESPT_CONSTANT, video::ESPVT_FLOAT, 255, 1, i);
        Stages[video::ESS_VERTEX].Parameters = m_vertex.empty() ? nullptr : m_vertex.data();
        Stages[video::ESS_VERTEX].Count = vertexCount;
        Stages[video::ESS_FRAGMENT].Parameters = m_fragment.empty() ? nullptr : m_fragment.data();
        Stages[video::ESS_FRAGMENT].Count = fragmentCount;
    }

private:
    std::vector<video::SShaderParameterDef> m_vertex;
    std::vector<video::SShaderParameterDef> m_fragment;
};

/// A texture of a given type that holds no data and never reaches a driver.
class CFixtureTexture : public video::ITexture
{
public:
    explicit CFixtureTexture(video::E_TEXTURE_TYPE type = video::ETT_2D)
        : ITexture("fixture", nullptr, desc(type))
    {
    }

protected:
    bool bindImpl(bool) override { return true; }
    void unbindImpl() override {}
    void* mapImpl(std::uint8_t, video::E_TEXTURE_CUBE_MAP_FACE, std::uint8_t) override { return nullptr; }
    void unmapImpl() const override {}
    void* getMappedPtr() const override { return nullptr; }
    void generateMipmapsImpl() override {}

private:
    static video::STextureDesc desc(video::E_TEXTURE_TYPE type)
    {
        video::STextureDesc d;
        d.Type = type;
        return d;
    }
};

/// A new fixture texture held by the pointer alone (count 1).
inline boost::intrusive_ptr<video::ITexture> makeFixtureTexture(video::E_TEXTURE_TYPE type = video::ETT_2D)
{
    return boost::intrusive_ptr<video::ITexture>(new CFixtureTexture(type), false);
}

/// Collects parameters (offsets laid out in order, reference cells pointer-aligned) and techniques
/// with passes, then builds the renderer. Bindings are a pass's table: renderer parameter ids, or
/// global ids with bit 15 set, vertex stage first.
class CMaterialRendererBuilder
{
public:
    CMaterialRendererBuilder& parameter(const char* name, std::uint16_t type, std::uint8_t valueType,
                                        std::uint32_t arraySize = 1)
    {
        const std::size_t size = video::detail::SShaderParameterTypeInspection::ValueTypeSize[valueType];
        const bool reference = valueType == video::ESPVT_FLOAT4X4 || valueType == video::ESPVT_LIGHT ||
                               video::isSamplerValueType(valueType);
        const std::uint32_t alignment = reference ? sizeof(void*) : (size == 1 ? 1 : 4);
        m_size = (m_size + alignment - 1) / alignment * alignment;
        m_defs.emplace_back(core::SSharedString(name), type, valueType, 255, arraySize, m_size);
        m_size += static_cast<std::uint32_t>(size * arraySize);
        return *this;
    }
    CMaterialRendererBuilder& technique(const char* name)
    {
        m_names.push_back(name);
        m_techniques.push_back({nullptr, {}});
        return *this;
    }
    /// A pass that binds its shader's parameters through `bindings`.
    CMaterialRendererBuilder& pass(const boost::intrusive_ptr<video::IShader>& shader,
                                   const std::vector<std::uint16_t>& bindings,
                                   const video::detail::renderpass::SRenderState& state = {})
    {
        m_techniques.back().Passes.push_back({state, shader, true});
        m_bindings.insert(m_bindings.end(), bindings.begin(), bindings.end());
        return *this;
    }
    /// A pass without a binding table.
    CMaterialRendererBuilder& unboundPass(const boost::intrusive_ptr<video::IShader>& shader,
                                          const video::detail::renderpass::SRenderState& state = {})
    {
        m_techniques.back().Passes.push_back({state, shader, false});
        return *this;
    }

    boost::intrusive_ptr<video::CMaterialRenderer> build(video::IVideoDriver* driver = nullptr,
                                                         std::uint16_t id = 0, const char* name = "effect")
    {
        for (std::size_t t = 0; t < m_techniques.size(); ++t)
            m_techniques[t].Name = m_names[t].c_str();
        std::vector<const video::SShaderParameterDef*> defs;
        for (const video::SShaderParameterDef& def : m_defs)
            defs.push_back(&def);
        const std::uint32_t valueBlockSize = (m_size + 7u) / 8u * 8u;
        return video::CMaterialRenderer::allocate(
            driver, id, name, m_techniques, static_cast<std::uint16_t>(m_defs.size()),
            defs.empty() ? nullptr : defs.data(), valueBlockSize,
            static_cast<std::uint32_t>(m_bindings.size()), m_bindings.empty() ? nullptr : m_bindings.data());
    }

private:
    std::vector<video::SShaderParameterDef> m_defs;
    std::uint32_t m_size = 0;
    std::vector<std::string> m_names;
    std::vector<video::CMaterialRenderer::STechniqueDesc> m_techniques;
    std::vector<std::uint16_t> m_bindings;
};

} // namespace test
} // namespace vitrel
