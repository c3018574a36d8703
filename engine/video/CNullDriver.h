#pragma once

#include "engine/core/matrix4.h"
#include "engine/video/CImage.h"
#include "engine/video/IBuffer.h"
#include "engine/video/IMultipleRenderTarget.h"
#include "engine/video/IRenderBuffer.h"
#include "engine/video/IVideoDriver.h"

namespace vitrel
{
namespace video
{

/// A driver that draws nothing: a complete engine without a graphics context, and the base of
/// drivers that only record what would be drawn. The interface's machinery works in full;
/// transforms are stored and returned, buffers live in client memory, and every graphics-library
/// operation is a harmless no-op with a fixed answer.
class CNullDriver : public IVideoDriver
{
public:
    /// A buffer that lives only in client memory.
    class CBuffer : public IBuffer
    {
    public:
        using IBuffer::IBuffer;
        bool bindImpl(bool) override { return true; }
        void unbindImpl() override {}

    protected:
        void* mapImpl(std::uint32_t) const override { return nullptr; }
        void unmapImpl() const override {}
        void* getMappedPtr() const override { return nullptr; }
        /// Same type, usage and size over the same data, not owned; the base gives the copy data
        /// of its own when the source owns its data.
        boost::intrusive_ptr<IBuffer> cloneImpl() const override;
    };

    /// The window framebuffer; binding does nothing.
    class CFramebuffer : public IFramebuffer
    {
    public:
        using IFramebuffer::IFramebuffer;
        bool bind() override { return true; }
        void unbind() override {}
    };

    /// Makes its own null shader manager; the interface makes its default light. Pushes a
    /// framebuffer of the device's window size, names itself "NullDriver".
    explicit CNullDriver(IDevice* device);
    /// For a driver that records the draws of `real`: its device and default light, a null shader
    /// manager of its own, no names.
    explicit CNullDriver(IVideoDriver* real);

    bool beginScene() override { return true; }
    /// Feeds the frame counter as the interface does.
    bool endScene() override;
    bool beginScene2D() override { return true; }
    bool endScene2D() override { return true; }
    bool swapBuffers(int) override { return true; }
    void clearBuffers(int) override {}
    void setViewportImpl(const core::rect<int>&) override {}
    void draw2DLine(const core::position2d<int>&, const core::position2d<int>&, SColor) override {}
    void draw2DRectangle(const core::rect<int>&, const core::rect<int>&, const SColor*,
                         const core::rect<int>*) override
    {
    }
    void restoreShadowState() override {}
    void commitCurrentMaterial() override {}
    void commitMaterialRenderer(CMaterialRenderer*) override {}
    bool drawImpl(const boost::intrusive_ptr<const CVertexStreams>&, const CPrimitiveStream&,
                  CDriverBinding**) override
    {
        return false;
    }

    /// States 0-2 are kept; others are ignored on set and read as the identity.
    void setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<float>& matrix) override;
    const core::CMatrix4<float>& getTransform(E_TRANSFORMATION_STATE state) const override;

    boost::intrusive_ptr<IBuffer> createBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, std::uint32_t size,
                                               void* data, bool takeOwnership) override;
    boost::intrusive_ptr<ITexture> createTextureImpl(const char* name, const STextureDesc& desc) override;
    boost::intrusive_ptr<IRenderBuffer> createRenderBuffer(const core::dimension2d<int>&,
                                                           E_PIXEL_FORMAT) override
    {
        return nullptr;
    }
    boost::intrusive_ptr<IRenderTarget> createRenderTarget(const boost::intrusive_ptr<ITexture>&,
                                                           std::uint32_t) override
    {
        return nullptr;
    }
    boost::intrusive_ptr<IMultipleRenderTarget> createMultipleRenderTarget() override { return nullptr; }
    boost::intrusive_ptr<CImage> createScreenShot() override { return nullptr; }
    bool captureFramebufferImpl(const boost::intrusive_ptr<ITexture>&, const core::position2d<int>&,
                                const core::rect<int>&, std::uint8_t, E_TEXTURE_CUBE_MAP_FACE, bool) override
    {
        return false;
    }
    bool setRenderTarget(void*, int) { return false; }

    bool dropTexturesData() override { return true; }
    bool reloadTexturesData() override { return true; }
    bool reloadTexturesData1() override { return true; }
    bool ReinitDriver() override { return true; }
    void reloadShaders() override {}
    void resetTexturesLoader() override {}
    void registerBufferMap(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, const void*) override
    {
    }
    void ReloadbufferMap() override {}
    void unregisterBufferMap(std::uint32_t) override {}
    void clearBufferMap() override {}

    std::uint32_t getDriverType() const override { return 0; }
    std::int32_t getColorFormat() const override { return 5; }
    std::uint32_t getMaxUserClipPlanes() const override { return 0; }

    bool getBlendEnable() const override { return false; }
    void setBlendEnable(bool) override {}
    SColor getBlendColor() const override { return SColor(0); }
    void setBlendColor(SColor) override {}
    E_BLEND_EQUATION getBlendEquation() const override { return EBE_ADD; }
    void setBlendEquation(E_BLEND_EQUATION) override {}
    void getBlendFunc(E_BLEND_FACTOR& source, E_BLEND_FACTOR& destination) const override
    {
        source = EBF_ONE;
        destination = EBF_ZERO;
    }
    void setBlendFunc(E_BLEND_FACTOR, E_BLEND_FACTOR) override {}
    void getColorMask(bool& red, bool& green, bool& blue, bool& alpha) const override
    {
        red = green = blue = alpha = true;
    }
    void setColorMask(bool, bool, bool, bool) override {}
    SColor getClearColor() const override { return SColor(0); }
    void setClearColor(SColor) override {}
    bool getCullFaceEnable() const override { return false; }
    void setCullFaceEnable(bool) override {}
    E_FACE_SIDE getCullFace() const override { return EFS_BACK; }
    void setCullFace(E_FACE_SIDE) override {}
    E_FACE_WINDING getFrontFace() const override { return EFW_COUNTERCLOCKWISE; }
    void setFrontFace(E_FACE_WINDING) override {}
    bool getDepthTestEnable() const override { return false; }
    void setDepthTestEnable(bool) override {}
    E_COMPARE_FUNC getDepthFunc() const override { return ECF_LESS; }
    void setDepthFunc(E_COMPARE_FUNC) override {}
    bool getDepthMask() const override { return true; }
    void setDepthMask(bool) override {}
    float getClearDepth() const override { return 0.0f; }
    void setClearDepth(float) override {}
    void getDepthRange(float& nearValue, float& farValue) const override
    {
        nearValue = 0.0f;
        farValue = 1.0f;
    }
    void setDepthRange(float, float) override {}
    bool getDitherEnable() const override { return false; }
    void setDitherEnable(bool) override {}
    float getLineWidth() const override { return 1.0f; }
    void setLineWidth(float) override {}
    float getPointSize() const override { return 1.0f; }
    void setPointSize(float) override {}
    E_POLYGON_MODE getPolygonModeFront() const override { return EPM_FILL; }
    void setPolygonModeFront(E_POLYGON_MODE) override {}
    E_POLYGON_MODE getPolygonModeBack() const override { return EPM_FILL; }
    void setPolygonModeBack(E_POLYGON_MODE) override {}
    bool getPolygonOffsetFillEnable() const override { return false; }
    void setPolygonOffsetFillEnable(bool) override {}
    bool getPolygonOffsetLineEnable() const override { return false; }
    void setPolygonOffsetLineEnable(bool) override {}
    bool getPolygonOffsetPointEnable() const override { return false; }
    void setPolygonOffsetPointEnable(bool) override {}
    void getPolygonOffset(float& factor, float& units) const override
    {
        factor = 0.0f;
        units = 1.0f;
    }
    void setPolygonOffset(float, float) override {}
    bool getSampleAlphaToCoverageEnable() const override { return false; }
    void setSampleAlphaToCoverageEnable(bool) override {}
    bool getSampleCoverageEnable() const override { return false; }
    void setSampleCoverageEnable(bool) override {}
    bool getSampleCoverageInvert() const override { return false; }
    void setSampleCoverageInvert(bool) override {}
    float getSampleCoverageValue() const override { return 0.0f; }
    void setSampleCoverageValue(float) override {}
    bool getScissorEnable() const override { return false; }
    void setScissorEnable(bool) override {}
    /// The current render target's viewport.
    core::rect<int> getScissor() const override;
    void setScissor(const core::rect<int>&) override {}
    bool getStencilTestEnable() const override { return false; }
    void setStencilTestEnable(bool) override {}
    E_COMPARE_FUNC getStencilFunc() const override { return ECF_ALWAYS; }
    void setStencilFunc(E_COMPARE_FUNC) override {}
    std::uint8_t getStencilFuncRef() const override { return 0; }
    void setStencilFuncRef(std::uint8_t) override {}
    std::uint8_t getStencilFuncMask() const override { return 0xFF; }
    void setStencilFuncMask(std::uint8_t) override {}
    E_STENCIL_OP getStencilOpFail() const override { return ESO_KEEP; }
    void setStencilOpFail(E_STENCIL_OP) override {}
    E_STENCIL_OP getStencilOpZFail() const override { return ESO_KEEP; }
    void setStencilOpZFail(E_STENCIL_OP) override {}
    E_STENCIL_OP getStencilOpZPass() const override { return ESO_KEEP; }
    void setStencilOpZPass(E_STENCIL_OP) override {}
    std::uint8_t getStencilMask() const override { return 0xFF; }
    void setStencilMask(std::uint8_t) override {}
    std::uint8_t getClearStencil() const override { return 0; }
    void setClearStencil(std::uint8_t) override {}
    void getRenderState(detail::driver::SRenderState&) const override {}
    void setRenderState(const detail::driver::SRenderState&) override {}

protected:
    /// The device form with a shader manager chosen by a subclass (owned).
    CNullDriver(IDevice* device, IShaderManager* shaderManager);
    /// Pushes a framebuffer of the device's window size (0 × 0 without a device).
    void initDriver();

    core::CMatrix4<float> Transforms[3];
};

/// A new null driver for `device`, with the caller's reference.
CNullDriver* createNullDriver(IDevice* device);

/// Fills the device's hooks for what this library makes: the null driver (type 0), the OpenGL ES 2
/// driver (type 1), dropping and flushing drivers, and the engine's file system; and installs the
/// texture reference resolver over the drivers' texture managers.
void installDeviceHooks();

} // namespace video
} // namespace vitrel
