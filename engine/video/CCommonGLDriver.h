#pragma once

#include "engine/video/CCommonGLDriverBase.h"

#include <map>

namespace vitrel
{
namespace video
{

/// The concrete OpenGL driver layer over `TBase` (a `CCommonGLDriverBase`): the state setters of
/// the shadow, clearing, viewport and scissor, buffers and the buffer map, and the window
/// framebuffer. `TFunctions` is the function-table type the driver calls OpenGL through.
/// Main thread only.
template <class TBase, class TFunctions>
class CCommonGLDriver : public TBase
{
public:
    using FunctionPointerSet = TFunctions;

    /// The window framebuffer: binding it binds its OpenGL framebuffer (with framebuffer objects)
    /// and sends its viewport.
    class CFramebuffer : public CCommonGLDriverBase::CFramebufferBase
    {
    public:
        using CFramebufferBase::CFramebufferBase;
        bool bind() override;
    };

    /// A render-to-texture target of this driver.
    class CRenderTarget : public CCommonGLDriverBase::CRenderTargetBase
    {
    public:
        using CRenderTargetBase::CRenderTargetBase;
    };

    /// A render buffer of this driver.
    class CRenderBuffer : public CCommonGLDriverBase::CRenderBufferBase
    {
    public:
        using CRenderBufferBase::CRenderBufferBase;
    };

    class CBuffer : public CCommonGLDriverBase::CBufferBase
    {
    public:
        using CBufferBase::CBufferBase;
    };

    /// A raw copy of data that other code uploaded into an OpenGL buffer of its own.
    struct SBufferMapEntry
    {
        std::uint32_t Name = 0;
        std::uint32_t Target = 0;
        std::uint32_t Usage = 0;
        std::uint32_t Size = 0;
        void* Data = nullptr;
    };

    ~CCommonGLDriver() override;

    // Setters: each sends only a change, and flushes the pending batch before it does.
    void setBlendEnable(bool on) override;
    void setBlendColor(SColor colour) override;
    void setBlendEquation(E_BLEND_EQUATION equation) override;
    void setBlendFunc(E_BLEND_FACTOR source, E_BLEND_FACTOR destination) override;
    void setColorMask(bool red, bool green, bool blue, bool alpha) override;
    void setClearColor(SColor colour) override;
    void setCullFaceEnable(bool on) override;
    void setCullFace(E_FACE_SIDE side) override;
    /// Stores `winding`; sends the opposite one while the flip-winding flag is set.
    void setFrontFace(E_FACE_WINDING winding) override;
    void setDepthTestEnable(bool on) override;
    void setDepthFunc(E_COMPARE_FUNC function) override;
    void setDepthMask(bool on) override;
    void setClearDepth(float depth) override;
    void setDepthRange(float nearValue, float farValue) override;
    void setDitherEnable(bool on) override;
    /// A width of 0 or less is not sent (and not kept).
    void setLineWidth(float width) override;
    /// Kept only: OpenGL ES has no point-size, polygon-mode or line and point offset state.
    void setPointSize(float size) override;
    void setPolygonModeFront(E_POLYGON_MODE mode) override;
    void setPolygonModeBack(E_POLYGON_MODE mode) override;
    void setPolygonOffsetFillEnable(bool on) override;
    void setPolygonOffsetLineEnable(bool) override {}
    void setPolygonOffsetPointEnable(bool) override {}
    void setPolygonOffset(float factor, float units) override;
    void setSampleAlphaToCoverageEnable(bool on) override;
    void setSampleCoverageEnable(bool on) override;
    void setSampleCoverageInvert(bool on) override;
    void setSampleCoverageValue(float value) override;
    void setScissorEnable(bool on) override;
    /// `area` in screen coordinates of the current target; re-sent when the orientation changed.
    void setScissor(const core::rect<int>& area) override;
    void setStencilTestEnable(bool on) override;
    void setStencilFunc(E_COMPARE_FUNC function) override;
    void setStencilFuncRef(std::uint8_t reference) override;
    void setStencilFuncMask(std::uint8_t mask) override;
    void setStencilOpFail(E_STENCIL_OP operation) override;
    void setStencilOpZFail(E_STENCIL_OP operation) override;
    void setStencilOpZPass(E_STENCIL_OP operation) override;
    void setStencilMask(std::uint8_t mask) override;
    void setClearStencil(std::uint8_t value) override;
    void setRenderState(const detail::driver::SRenderState& state) override;
    /// Always flushes; sends the viewport when it or the orientation changed. An empty area
    /// leaves OpenGL and the shadow alone.
    void setViewportImpl(const core::rect<int>& viewport) override;

    /// Bit 0 colour, bit 1 depth, bit 2 stencil; only the screen area of the window is cleared,
    /// whatever the depth and stencil write masks are.
    void clearBuffers(int mask) override;
    /// Applies the render state of the first pass of the current technique of `renderer`.
    void commitMaterialRenderer(CMaterialRenderer* renderer) override;
    /// The 2D projection for the viewport of the current target: pixel (0, 0) is its top left.
    void set2DProjection();

    /// Needs framebuffer objects; a format without render buffers is replaced by its row's
    /// stand-in (logged) or refused (logged).
    boost::intrusive_ptr<IRenderBuffer> createRenderBuffer(const core::dimension2d<int>& size,
                                                           E_PIXEL_FORMAT format) override;
    /// Refused (logged) when render buffers of the texture's format would be made in another one.
    boost::intrusive_ptr<IRenderTarget> createRenderTarget(const boost::intrusive_ptr<ITexture>& texture,
                                                           std::uint32_t mipLevel) override;
    boost::intrusive_ptr<IMultipleRenderTarget> createMultipleRenderTarget() override;

    boost::intrusive_ptr<IBuffer> createBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, std::uint32_t size,
                                               void* data, bool takeOwnership) override;

    /// Keeps a copy of `size` bytes of `data` for OpenGL buffer `name`; a name already kept stays.
    void registerBufferMap(std::uint32_t name, std::uint32_t target, std::uint32_t usage, std::uint32_t size,
                           const void* data) override;
    /// Uploads every kept copy again, in ascending name order (after a lost context).
    void ReloadbufferMap() override;
    void unregisterBufferMap(std::uint32_t name) override;
    void clearBufferMap() override;
    const std::map<std::uint32_t, SBufferMapEntry>& getBufferMap() const { return BufferMap; }

protected:
    using TBase::TBase;

    std::map<std::uint32_t, SBufferMapEntry> BufferMap;
};

} // namespace video
} // namespace vitrel
