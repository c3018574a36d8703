/*
 * Sets up an OpenGL ES 2 context for the engine and frames its 3D and 2D scenes.
 * `createOpenGLES2Driver` constructs the driver and then calls `genericDriverInit`, which queries
 * the context, so a GL context must be current by then. Draws may be queued in batches, which is
 * why the scene methods call `flush` before they change transforms, clear or finish.
 * `beginScene2D` and `endScene2D` work as a pair through saved matrices and a saved batching flag.
 */
#include "engine/video/COpenGLES2Driver.h"

#include "engine/core/IDevice.h"
#include "engine/os/Printer.h"
#include "engine/os/Timer.h"
#include "engine/video/GLVersionParse.h"
#include "engine/video/ITexture.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>

namespace vitrel
{
namespace video
{

COpenGLES2Driver::COpenGLES2Driver(IDevice* device) : CCommonGLDriver(device) {}

COpenGLES2Driver::~COpenGLES2Driver()
{
    // Also reached when `genericDriverInit` gave up before `initImplementationDependentData`.
    clearImplementationDependentData();
}

bool COpenGLES2Driver::genericDriverInit(const core::dimension2d<int>& screenSize, bool)
{
    // 1-2. Versions.
    const char* version = reinterpret_cast<const char*>(GL.glGetString(GL_VERSION));
    GLVersion = detail::parseGLVersion(version);
    // On this scale 101 means 1.1. An older version only earns a warning; it is `doVersionCheck`
    // that can end the setup.
    if (GLVersion < 101)
        os::Printer::log("    Warning: OpenGL|ES driver version is not 1.1 or better.", ELL_WARNING);
    else
        os::Printer::log("    OpenGL|ES driver version is 1.1 or better.", ELL_INFORMATION);
    if (!doVersionCheck())
        return false;

    // 3-5. Extensions and limits.
    initExtensions(GL.glGetString(GL_EXTENSIONS));
    // The limit is a valid query only with the extension; otherwise GL reports an error and
    // `MaxAnisotropy` keeps its earlier value.
    if (queryExtension(EGLE_EXT_texture_filter_anisotropic))
        GL.glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &MaxAnisotropy);
    GLint units = 0;
    GL.glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &units);
    // Clamped to 0..MaxTextureUnits before the cast: a reported -1 becomes 0 instead of
    // 4294967295.
    TextureUnitCount =
        static_cast<std::uint32_t>(std::min<GLint>(std::max<GLint>(units, 0), MaxTextureUnits));
    GLint stencilBits = 0;
    GL.glGetIntegerv(GL_STENCIL_BITS, &stencilBits);

    // 6. Features.
    const unsigned always[] = {0, 2, 3, 4, 5, 8, 11, 12, 18, 19, 21, 24};
    // These features are set without asking the context; the ones below depend on the unit count
    // or on extensions.
    for (unsigned bit : always)
        setFeature(static_cast<E_VIDEO_DRIVER_FEATURE>(bit), true);
    setFeature(static_cast<E_VIDEO_DRIVER_FEATURE>(1), TextureUnitCount > 1);
    setFeature(EVDF_TEXTURE_3D, queryExtension(EGLE_EXT_texture3D) || queryExtension(EGLE_OES_texture_3D));
    setFeature(EVDF_TEXTURE_RECTANGLE,
               queryExtension(EGLE_ARB_texture_rectangle) || queryExtension(EGLE_NV_texture_rectangle));
    setFeature(static_cast<E_VIDEO_DRIVER_FEATURE>(17), queryExtension(EGLE_EXT_texture_filter_anisotropic));

    // 7. Texture formats.
    fillTextureFormatTable(Extensions, TextureFormats, true);

    // 8-9. Names.
    os::Printer::log("Driver informations:", ELL_INFORMATION);
    const core::stringc versionText = version ? version : "";
    // A text such as "OpenGL ES 2.0" is kept as it is, while a bare "2.0" becomes "OpenGL 2.0". A
    // null version was replaced by an empty text above, since `strstr` needs a string.
    Name = std::strstr(versionText.c_str(), "OpenGL ") ? versionText : core::stringc("OpenGL ") + versionText;
    os::Printer::log("    Driver ", Name.c_str(), ELL_INFORMATION);
    const char* renderer = reinterpret_cast<const char*>(GL.glGetString(GL_RENDERER));
    const char* vendor = reinterpret_cast<const char*>(GL.glGetString(GL_VENDOR));
    if (renderer && vendor)
    {
        os::Printer::log("    Renderer ", renderer, ELL_INFORMATION);
        os::Printer::log("    Vendor ", vendor, ELL_INFORMATION);
        VendorName = vendor;
    }
    // Compares just the first 11 characters, so longer renderer names with the same beginning
    // match too.
    if (renderer && std::strncmp(renderer, "Mali-400 MP", 11) == 0)
    {
        AttribEnableShadowOff = true;
        os::Printer::log("Vertex attrib array enable shadow state disabled", ELL_INFORMATION);
    }

    // 10. Lights and stencil.
    init(8, 8, static_cast<std::uint8_t>(stencilBits));

    // 11. The window framebuffer: whatever framebuffer is bound now is the screen.
    GLint screenName = 0;
    // The name stays 0, GL's default framebuffer, when the feature is off. Some platforms give the
    // window a framebuffer with another name, hence the query.
    if (queryFeature(EVDF_FRAMEBUFFER_OBJECT))
        GL.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &screenName);
    pushRenderTarget(new CFramebuffer(this, screenSize, static_cast<std::uint32_t>(screenName)));

    // 12-14.
    GL.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    driverInit();
    // Makes the context's bindings equal to those recorded in `BoundBuffers`, so that the record
    // can be relied on from here on.
    GL.glBindBuffer(GL_ARRAY_BUFFER, BoundBuffers[EBT_VERTEX]);
    GL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, BoundBuffers[EBT_INDEX]);
    restoreShadowState();
    clearBuffers(1);
    initImplementationDependentData();
    return true;
}

bool COpenGLES2Driver::swapBuffers(int clearMask)
{
    return swapBuffersImpl(clearMask);
}

bool COpenGLES2Driver::swapBuffersImpl(int clearMask)
{
    // Queued draws must go out before the clear, or they would land on top of the cleared buffer.
    // No window surface is exchanged here.
    flush();
    if (clearMask != 0)
        clearBuffers(clearMask);
    return true;
}

bool COpenGLES2Driver::beginScene()
{
    IVideoDriver::beginScene();
    return true;
}

bool COpenGLES2Driver::endScene()
{
    // Batches first become GL commands, then `glFlush` pushes those on, and the base class closes
    // the frame last, after the final draws were issued.
    flush();
    GL.glFlush();
    IVideoDriver::endScene();
    return true;
}

bool COpenGLES2Driver::beginScene2D()
{
    // Batches queued so far belong to the 3D transforms and have to be drawn before these change.
    flush();
    BatchingWasOn = getOption(EVDO_BATCHING);
    if (!BatchingWasOn)
        setOption(EVDO_BATCHING, true);
    // Slots 3, 4 and 5 keep projection, world and view for `endScene2D`. There is one set of
    // slots, so a nested `beginScene2D` would overwrite the saved 3D matrices with the 2D ones.
    FixedTransforms[3] = FixedTransforms[ETS_PROJECTION];
    FixedTransforms[4] = FixedTransforms[ETS_WORLD];
    FixedTransforms[5] = FixedTransforms[ETS_VIEW];
    setTransform(ETS_VIEW, core::CMatrix4<float>());
    setTransform(ETS_WORLD, core::CMatrix4<float>());
    RenderMode = 1;
    set2DProjection();
    return true;
}

bool COpenGLES2Driver::endScene2D()
{
    // Draws what is left of the 2D batches while their transforms and batching are still in force.
    flush();
    if (!BatchingWasOn)
        setOption(EVDO_BATCHING, false);
    RenderMode = 2;
    // Copied by value before the first `setTransform`, so that no change to `FixedTransforms` can
    // affect a matrix still to be restored.
    const core::CMatrix4<float> world = FixedTransforms[4];
    const core::CMatrix4<float> view = FixedTransforms[5];
    const core::CMatrix4<float> projection = FixedTransforms[3];
    setTransform(ETS_WORLD, world);
    setTransform(ETS_VIEW, view);
    setTransform(ETS_PROJECTION, projection);
    return true;
}

COpenGLES2Driver* createOpenGLES2Driver(IDevice* device)
{
    COpenGLES2Driver* driver = new COpenGLES2Driver(device);
    // Taken before the setup, so the failure path can destroy the driver with a plain `drop`; on
    // success this reference passes to the caller.
    driver->grab();
    core::dimension2d<int> size;
    if (device)
        size = device->getCreationParameters().WindowSize;
    if (!driver->genericDriverInit(size))
    {
        driver->drop();
        return nullptr;
    }
    return driver;
}

} // namespace video
} // namespace vitrel
