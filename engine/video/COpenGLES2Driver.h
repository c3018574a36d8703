#pragma once

#include "engine/video/CCommonGLDriver.h"
#include "engine/video/CGLSLShaderHandler.h"
#include "engine/video/CProgrammableGLDriver.h"
#include "engine/video/CTextureManager.h"

namespace vitrel
{
namespace video
{

/// The OpenGL ES 2.0 driver: the one real implementation of the video driver. Made by the device
/// for driver type 1 on the context current on the main thread; main thread only.
class COpenGLES2Driver : public CCommonGLDriver<CProgrammableGLDriver<CGLSLShaderHandler>,
                                                detail::CProgrammableGLFunctionPointerSet>
{
public:
    /// No OpenGL call is made here; `genericDriverInit` probes and sets up the context.
    explicit COpenGLES2Driver(IDevice* device);
    ~COpenGLES2Driver() override;

    /// Probes the current context (versions, extensions, limits, features, formats), pushes the
    /// screen framebuffer of `screenSize` and sends the start state. False when the context's
    /// OpenGL or GLSL version is too old (or unreadable); the driver must then be dropped.
    bool genericDriverInit(const core::dimension2d<int>& screenSize, bool unused = false);

    std::uint32_t getDriverType() const override { return 8; }
    /// Draws the pending batch, then clears with `clearMask` when it is not 0.
    bool swapBuffers(int clearMask) override;
    bool swapBuffersImpl(int clearMask);

    bool beginScene() override;
    /// Draws the pending batch and hands the frame to OpenGL.
    bool endScene() override;
    /// Enters 2D mode: batching on, identity view and world, the 2D projection.
    bool beginScene2D() override;
    bool endScene2D() override;
    std::uint32_t getMaximalPrimitiveCount() const override { return 65535; }
    void setTextureLODBiasTexEnv(const ITexture*) {}
    void onSet3DMode() {}

    /// Draws every pass of the current material's technique; true when every pass drew.
    bool drawImpl(const boost::intrusive_ptr<const CVertexStreams>& streams,
                  const CPrimitiveStream& primitives, CDriverBinding** binding) override;
    /// Points the program's attributes at their streams (or at their default values) and enables
    /// exactly the arrays that are used.
    void setupArrays(const CGLSLShader* program, const CVertexStreams* streams,
                     const std::uint8_t* attributeMap);
    /// Draws `source` of the current material's first texture into `destination`, clipped to
    /// `clip` when given; `colours` (upper left, lower left, lower right, upper right) may be null.
    void draw2DRectangle(const core::rect<int>& destination, const core::rect<int>& source,
                         const SColor* colours, const core::rect<int>* clip) override;
    /// One quad through the utility vertex buffer; white when `colours` is null.
    bool drawQuads(const core::rect<int>& destination, const core::rect<float>& uv, const SColor* colours);

    // After a lost context, one stage per frame (see `ReinitDriver`).

    /// Rebuilds every program of the shader manager on the current context.
    void reloadShaders() override;
    /// Gives up the OpenGL data of every registered texture (their entries stay); true.
    bool dropTexturesData() override;
    /// One texture per call: a new object loaded from the texture's file (unregistered, then
    /// dropped); true while textures remain.
    bool reloadTexturesData1() override;
    /// Sets the driver up again on the new, current context: programs, screen framebuffer,
    /// viewport, shader handler, buffers and the whole shadowed state; true.
    bool ReinitDriver() override;
    /// One texture per call: a texture with a client copy is uploaded again at its next bind; one
    /// without is read again from its file and uploaded now (except loading and splash sprites and
    /// avatars); one without a file ends unbound. True while textures remain.
    bool reloadTexturesData() override;
    /// Restarts the texture walk at the first texture of the registry.
    void resetTexturesLoader() override;
    /// Textures handled by the walk since it was reset, and how many there were at the reset.
    std::uint32_t getTexturesLoaderCount() const { return TexturesLoaderCount; }
    std::uint32_t getTexturesLoaderTotal() const { return TexturesLoaderTotal; }

private:
    /// Whether the walk has an entry at its position.
    bool texturesLoaderAtEnd() const;

    bool BatchingWasOn = false;
    CTextureManager::SIterator TexturesLoaderPosition;
    std::uint32_t TexturesLoaderCount = 0;
    std::uint32_t TexturesLoaderTotal = 0;
    bool TexturesLoaderValid = false;
    /// The four vertices `drawQuads` draws from.
    float QuadVertices[24] = {};
};

/// A new OpenGL ES 2 driver set up on the current context with the device's window size, with the
/// caller's reference; null (nothing kept) when set-up fails.
COpenGLES2Driver* createOpenGLES2Driver(IDevice* device);

} // namespace video
} // namespace vitrel
