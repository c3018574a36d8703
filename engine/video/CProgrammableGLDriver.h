#pragma once

#include "engine/video/CCommonGLDriverBase.h"
#include "engine/video/CGLSLShaderManager.h"

#include <algorithm>

namespace vitrel
{
namespace video
{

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

    /// View, world and projection go to the shader transforms (and make the derived matrices
    /// stale); slots 3-5 are the spare ones that hold them during 2D mode.
    void setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<float>& matrix) override
    {
        if (state < 3)
        {
            ShaderTransforms[state] = matrix;
            DerivedMatrixDirtyMask = 0xFFFFFFFFu;
        }
        else if (state < 6)
            FixedTransforms[state] = matrix;
    }
    const core::CMatrix4<float>& getTransform(E_TRANSFORMATION_STATE state) const override
    {
        static const core::CMatrix4<float> identity;
        if (state < 3)
            return ShaderTransforms[state];
        return state < 6 ? FixedTransforms[state] : identity;
    }
    const core::CMatrix4<float>& getTransformForShader(E_TRANSFORMATION_STATE state) const
    {
        return getTransform(state);
    }
    std::uint32_t getDerivedMatrixDirtyMask() const { return DerivedMatrixDirtyMask; }

    /// The program last passed to `glUseProgram` (0 for none) and the mask of enabled arrays.
    std::uint32_t getCurrentProgram() const { return CurrentProgram; }
    void setCurrentProgram(std::uint32_t program) { CurrentProgram = program; }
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
    }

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

    THandler ShaderHandler;
    std::uint32_t CurrentProgram = 0;
    std::uint32_t EnabledAttributeMask = 0;
    std::int32_t MaxVertexAttributes = 0;
    core::CMatrix4<float> ShaderTransforms[3];
    core::CMatrix4<float> DerivedMatrices[DerivedMatrixCount];
    std::uint32_t DerivedMatrixDirtyMask = 0xFFFFFFFFu;
};

} // namespace video
} // namespace vitrel
