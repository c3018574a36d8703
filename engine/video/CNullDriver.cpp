/*
 * Runs the engine without a graphics context, and fills the hooks through which a device makes and
 * drops its drivers and gets its file system. Each constructor ends up in `initDriver`, so a
 * framebuffer is on the render target stack from the start. Buffers only wrap client memory and
 * textures refuse to bind, so callers get real objects with nothing behind them.
 * `installDeviceHooks` has to run before a device calls any of its hooks.
 */
#include "engine/video/CNullDriver.h"

#include "engine/video/C2DDriver.h"
#include "engine/video/ITexture.h"

#include "engine/core/IDevice.h"
#include "engine/core/SDeviceHooks.h"
#include "engine/io/CFileSystem.h"
#include "engine/os/Timer.h"
#include "engine/video/CLight.h"
#include "engine/video/CNullShaderManager.h"
#include "engine/video/CTextureReferenceResolver.h"
#include "engine/video/COpenGLES2Driver.h"

namespace vitrel
{
namespace video
{

boost::intrusive_ptr<IBuffer> CNullDriver::CBuffer::cloneImpl() const
{
    return boost::intrusive_ptr<IBuffer>(new CBuffer(getType(), getUsage(), getSize(), getData(), 0));
}

// The delegated constructor has already pushed the framebuffer when the names and `init` follow
// here; the other two constructors leave those to their subclass or caller.
CNullDriver::CNullDriver(IDevice* device) : CNullDriver(device, new CNullShaderManager())
{
    Name = "NullDriver";
    VendorName = "Not available on this driver.";
    init(1, 1, 0);
}

CNullDriver::CNullDriver(IDevice* device, IShaderManager* shaderManager) : IVideoDriver(device, shaderManager)
{
    initDriver();
}

// `real` is dereferenced in the initialiser list, so it must not be null. Its material renderer,
// texture and global parameter managers are passed on too, so both drivers work with the same
// materials and textures.
CNullDriver::CNullDriver(IVideoDriver* real)
    : IVideoDriver(real->getDevice(), new CNullShaderManager(), real->getMaterialRendererManager(),
                   real->getTextureManager(), real->getGlobalMaterialParameterManager(),
                   real->getDefaultDynamicLight())
{
    initDriver();
}

void CNullDriver::initDriver()
{
    core::dimension2d<int> size;
    if (Device)
        size = Device->getCreationParameters().WindowSize;
    RenderTargetStack.push_back(new CFramebuffer(this, size));
}

bool CNullDriver::endScene()
{
    FPSCounter.registerFrame(os::Timer::getRealTime(), PrimitivesDrawn, DrawCalls, DrawCalls2D,
                             TextureBindings);
    return true;
}

void CNullDriver::setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<float>& matrix)
{
    // `Transforms` has three elements, so ETS_PROJECTION (2) is the last index that fits; state 3
    // would write past the end.
    if (state <= ETS_PROJECTION)
        Transforms[state] = matrix;
}

const core::CMatrix4<float>& CNullDriver::getTransform(E_TRANSFORMATION_STATE state) const
{
    return state <= ETS_PROJECTION ? Transforms[state] : core::IdentityMatrix;
}

boost::intrusive_ptr<IBuffer> CNullDriver::createBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage,
                                                        std::uint32_t size, void* data, bool takeOwnership)
{
    // The returned pointer adds its own reference, whereas `createTextureImpl` adopts the one its
    // new object starts with. Without the ownership flag the caller must keep `data` alive as long
    // as the buffer uses it.
    return boost::intrusive_ptr<IBuffer>(
        new CBuffer(type, usage, size, data, takeOwnership ? IBuffer::EBF_OWNS_DATA : 0));
}

namespace
{

/// A texture without graphics-library storage: binding only clears the data bits and fails.
class CTexture : public ITexture
{
public:
    using ITexture::ITexture;

protected:
    bool bindImpl(bool) override
    {
        // The two data bits are cleared although nothing was uploaded, so the texture does not
        // stay marked as having data to send; other dirty bits are kept. The cast is needed
        // because `~` works on a promoted int.
        m_dirty &= static_cast<std::uint16_t>(~(EDF_DATA | EDF_LEVELS_REGENERATED));
        return false;
    }
    void unbindImpl() override {}
    void* mapImpl(std::uint8_t, E_TEXTURE_CUBE_MAP_FACE, std::uint8_t) override { return nullptr; }
    void unmapImpl() const override {}
    void* getMappedPtr() const override { return nullptr; }
    void generateMipmapsImpl() override {}
};

} // namespace

boost::intrusive_ptr<ITexture> CNullDriver::createTextureImpl(const char* name, const STextureDesc& desc)
{
    return boost::intrusive_ptr<ITexture>(new CTexture(name, this, desc), false);
}

core::rect<int> CNullDriver::getScissor() const
{
    // Without a current target the result is an empty rectangle, not the window size.
    const IRenderTarget* target = getCurrentRenderTarget();
    return target ? target->getViewport() : core::rect<int>();
}

CNullDriver* createNullDriver(IDevice* device)
{
    CNullDriver* driver = new CNullDriver(device);
    // This reference belongs to the caller, who gives it back with `drop`, as the
    // `dropVideoDriver` hook does.
    driver->grab();
    return driver;
}

void installDeviceHooks()
{
    SDeviceHooks& hooks = getDeviceHooks();
    hooks.createFileSystem = []() -> io::IFileSystem*
    {
        // A new file system starts without references; the factory hands one over.
        io::IFileSystem* fileSystem = new io::CFileSystem();
        fileSystem->grab();
        return fileSystem;
    };
    hooks.createNullDriver = [](IDevice* device) -> IVideoDriver* { return createNullDriver(device); };
    hooks.createOpenGLES2Driver = [](IDevice* device) -> IVideoDriver*
    { return createOpenGLES2Driver(device); };
    hooks.dropVideoDriver = [](IVideoDriver* driver) { driver->drop(); };
    hooks.flushVideoDriver = [](IVideoDriver* driver) { driver->flush(); };
    hooks.create2DDriver = [](IVideoDriver* driver) -> C2DDriver* { return new C2DDriver(driver); };
    hooks.drop2DDriver = [](C2DDriver* driver2D) { driver2D->drop(); };
    // Texture references in attribute text resolve through the drivers' texture managers.
    io::setTextureReferenceResolver(&CTextureReferenceResolver::instance());
}

} // namespace video
} // namespace vitrel
