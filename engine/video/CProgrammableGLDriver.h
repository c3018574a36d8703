#pragma once

#include "engine/video/CCommonGLDriverBase.h"
#include "engine/video/CGLSLShader.h"
#include "engine/video/CGLSLShaderManager.h"
#include "engine/video/SRenderPass.h"
#include "engine/video/SShaderParameterDef.h"

#include <algorithm>
#include <vector>

namespace vitrel
{
namespace video
{
class CLight;
class CMaterial;
class CVertexStreams;

namespace detail
{
/// The technique and pass whose render state was applied last (process-wide).
struct applyRenderStates
{
    static std::uint8_t lastTechnique;
    static std::uint8_t lastPass;
};
} // namespace detail

/// The programmable layer of the OpenGL drivers: the shader handler `THandler`, the GLSL shader
/// manager, the current program and its enabled vertex-attribute arrays, and the transforms the
/// shaders read. Main thread only.
template <class THandler>
class CProgrammableGLDriver : public CCommonGLDriverBase
{
public:
    enum : std::uint32_t
    {
        DerivedMatrixCount = 19
    };

    std::uint32_t getDriverType() const override { return 120; }
    std::uint32_t queryMaxLightCount() const { return 8; }
    std::uint32_t getMaxUserClipPlanes() const override { return 6; }
    std::uint32_t getShaderLanguageVersion() const { return ShaderHandler.getGLSLVersion(); }
    const THandler& getShaderHandler() const { return ShaderHandler; }
    std::int32_t getMaxVertexAttributes() const { return MaxVertexAttributes; }

    /// Stores `matrix` in slot `state` (0-5). View, world and projection also go to the shader
    /// copies (the projection through `fixUpProjectionMatrix`) and mark the derived matrices that
    /// depend on them; view and projection flush the pending batch first.
    void setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<float>& matrix) override;
    const core::CMatrix4<float>& getTransform(E_TRANSFORMATION_STATE state) const override
    {
        static const core::CMatrix4<float> identity;
        return state < 6 ? FixedTransforms[state] : identity;
    }
    /// View, world or projection as the programs see them.
    const core::CMatrix4<float>& getTransformForShader(E_TRANSFORMATION_STATE state) const
    {
        static const core::CMatrix4<float> identity;
        return state < 3 ? ShaderTransforms[state] : identity;
    }
    /// Derived matrix `index` (0-18, parameter types 37-55), recomputed first when stale.
    const core::CMatrix4<float>& getDerivedMatrix(std::uint32_t index);
    /// How many derived matrices were recomputed since construction.
    std::uint32_t getDerivedMatrixComputeCount() const { return DerivedMatrixComputeCount; }
    std::uint32_t getDerivedMatrixDirtyMask() const { return DerivedMatrixDirtyMask; }

    /// The program last passed to `glUseProgram` (0 for none) and the mask of enabled arrays.
    std::uint32_t getCurrentProgram() const { return CurrentProgram; }
    void setCurrentProgram(std::uint32_t program)
    {
        CurrentProgram = program;
        CurrentShader = nullptr;
    }
    const CGLSLShader* getCurrentShader() const { return CurrentShader; }
    std::uint32_t getEnabledAttributeMask() const { return EnabledAttributeMask; }
    void setEnabledAttributeMask(std::uint32_t mask) { EnabledAttributeMask = mask; }

    /// Re-sends the render state, the current program with its attribute arrays, and forgets the
    /// bound textures so that each is bound again at its next use.
    void restoreShadowState() override
    {
        restoreRenderState();
        ShaderHandler.restoreShaderShadowState();
        if (CurrentProgram != 0)
        {
            GL.glUseProgram(CurrentProgram);
            const std::int32_t shadowed = std::min<std::int32_t>(MaxVertexAttributes, 32);
            for (std::int32_t i = 0; i < shadowed; ++i)
            {
                if ((EnabledAttributeMask >> i) & 1u)
                    GL.glEnableVertexAttribArray(static_cast<GLuint>(i));
                else
                    GL.glDisableVertexAttribArray(static_cast<GLuint>(i));
            }
            for (std::int32_t i = 32; i < MaxVertexAttributes; ++i)
                GL.glDisableVertexAttribArray(static_cast<GLuint>(i));
        }
        for (auto& unit : BoundTextures)
            for (const ITexture*& texture : unit)
                texture = nullptr;
        // The current material's own values go to the program again: setting the same clean
        // material once more commits nothing.
        if (CurrentMaterial)
            commitCurrentMaterialDirectParameters(0);
    }

    /// Pass 0 of the current material: its render state (unless it is known to be applied), its
    /// program and its first binding group.
    void commitCurrentMaterial() override;
    /// The first binding group of pass `pass` of the current material.
    void commitCurrentMaterialDirectParameters(std::uint8_t pass);
    /// The per-draw group, the global group and the automatic parameters of pass `pass`.
    void commitCurrentMaterialIndirectParameters(std::uint8_t pass, const CVertexStreams* streams,
                                                 const std::uint8_t* attributeMap);
    /// Commits the bindings [first, last) of the binding list of `pass` from `material` (or from
    /// the global parameters when `material` is null), binding textures from `unit` on. Returns
    /// the next free texture unit.
    std::uint32_t commitCurrentMaterialParametersAux(const SRenderPass& pass, const CMaterial* material,
                                                     std::uint32_t first, std::uint32_t last,
                                                     std::uint32_t unit);
    /// The automatic parameters of `program` (transforms, derived matrices, viewport, time...).
    void commitCurrentMaterialAutomaticParameters(const CGLSLShader* program, const CVertexStreams* streams,
                                                  const std::uint8_t* attributeMap);
    /// One light field of `light` (nothing without a light).
    void commitLightParameter(const CLight* light, const SShaderParameterDef& parameter);
    /// `glUseProgram` with the shader's program and makes it current.
    void commitShader(const IShader* shader);
    void onShaderDestroyed(IShader* shader) override;

    /// The shader handler's version check against the OpenGL version.
    bool doVersionCheck() { return ShaderHandler.doVersionCheck(GL, GLVersion); }

protected:
    explicit CProgrammableGLDriver(IDevice* device) : CCommonGLDriverBase(device, new CGLSLShaderManager()) {}

    /// Sets up the shader handler, keeps its attribute count, and enters 3D mode.
    void driverInit()
    {
        ShaderHandler.init(GL);
        MaxVertexAttributes = ShaderHandler.getMaxVertexAttributes();
        RenderMode = 2;
    }

    /// Sends `value` type-wise for program parameter `parameter` (location, array count).
    void commitValue(const SShaderParameterDef& parameter, std::uint8_t valueType, const std::uint8_t* value,
                     std::uint32_t& unit);
    /// Scratch floats for matrix and colour arrays, kept between draws.
    float* scratchFloats(std::size_t count);

    THandler ShaderHandler;
    std::uint32_t CurrentProgram = 0;
    const CGLSLShader* CurrentShader = nullptr;
    std::uint32_t DerivedMatrixComputeCount = 0;
    std::vector<float> ScratchFloats;
    std::uint32_t EnabledAttributeMask = 0;
    std::int32_t MaxVertexAttributes = 0;
    core::CMatrix4<float> ShaderTransforms[3];
    core::CMatrix4<float> DerivedMatrices[DerivedMatrixCount];
    std::uint32_t DerivedMatrixDirtyMask = 0xFFFFFFFFu;
};

} // namespace video
} // namespace vitrel
