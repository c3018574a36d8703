#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/rect.h"
#include "engine/video/IRenderTarget.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <vector>

namespace vitrel
{
class IDevice;

namespace video
{

class IShader;
class IShaderManager;

/// Driver option bits (`setOption`).
enum E_VIDEO_DRIVER_OPTION : std::uint32_t
{
    /// Textures made by the texture manager get mipmaps; on at construction.
    EVDO_MIPMAPS = 0x10,
    /// Transparent geometry writes depth.
    EVDO_ALLOW_ZWRITE_ON_TRANSPARENT = 0x80,
    /// Draws are appended to a pending batch.
    EVDO_BATCHING = 0x100,
    /// With batching, a draw that cannot be batched goes out without flushing the batch.
    EVDO_DIRECT_DRAW_BESIDE_BATCH = 0x200,
    /// Shader codes get "#define VITREL_USE_HIGHP\n".
    EVDO_SHADER_USE_HIGHP = 0x400,
    /// Shader codes get "#define VITREL_USE_BIAS\n".
    EVDO_SHADER_USE_BIAS = 0x800,
    /// Shader codes get "#define VITREL_FORCE_USE_BIAS\n".
    EVDO_SHADER_FORCE_USE_BIAS = 0x1000,
    /// Textures are forced onto the graphics library when bound.
    EVDO_FORCE_COMMIT_TEXTURE = 0x2000
};

/// The video driver: the single road by which everything draws. Declared here: the device and the
/// owned shader manager, the option word, the shader hook and the render-target stack.
class IVideoDriver : public IReferenceCounted
{
public:
    /// A window framebuffer.
    class IFramebuffer : public IRenderTarget
    {
    public:
        using IRenderTarget::IRenderTarget;
    };

    /// Keeps `device` (not owned; may be null) and takes ownership of `shaderManager` (may be null),
    /// which is then initialised for this driver once. The count starts at 0.
    explicit IVideoDriver(IDevice* device = nullptr, IShaderManager* shaderManager = nullptr);
    /// Destroys the shader manager.
    ~IVideoDriver() override;

    IVideoDriver(const IVideoDriver&) = delete;
    IVideoDriver& operator=(const IVideoDriver&) = delete;

    /// Applies a viewport (pixels, of the current render target) to the graphics library.
    virtual void setViewportImpl(const core::rect<int>& viewport) = 0;

    /// Sets (`on`) or clears the option `bits` (E_VIDEO_DRIVER_OPTION).
    virtual void setOption(std::uint32_t bits, bool on);
    std::uint32_t getOptions() const { return Options; }
    /// True when every one of `bits` is set.
    bool getOption(std::uint32_t bits) const { return (Options & bits) == bits; }

    /// Called by every shader's destructor: the driver forgets the shader if it is the last one it
    /// committed.
    virtual void onShaderDestroyed(IShader* shader);

    IDevice* getDevice() const { return Device; }
    IShaderManager* getShaderManager() const { return ShaderManager; }
    /// The shader whose program was committed last; null when none.
    IShader* getLastCommittedShader() const { return LastCommittedShader; }

    /// The render target on top of the stack, the one drawn into; null when the stack is empty.
    IRenderTarget* getCurrentRenderTarget() const
    {
        return RenderTargetStack.empty() ? nullptr : RenderTargetStack.back().get();
    }

protected:
    /// Entry 0 is the screen framebuffer; the last entry is current.
    std::vector<boost::intrusive_ptr<IRenderTarget>> RenderTargetStack;
    IDevice* Device;
    IShaderManager* ShaderManager;
    std::uint32_t Options = EVDO_MIPMAPS;
    IShader* LastCommittedShader = nullptr;
};

} // namespace video
} // namespace vitrel
