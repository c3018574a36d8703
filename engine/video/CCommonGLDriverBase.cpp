/*
 * Backs the OpenGL ES driver with the parts that do not depend on the concrete driver type:
 * extension flags, the texture format table, conversion of screen rectangles, and sending render
 * state. `Shadow` holds the state last accepted for sending, and the apply functions compare
 * against it so that unchanged values cost no OpenGL call. The `send*` helpers translate engine
 * values through lookup tables and do not touch the shadow; callers store a new value once the
 * helper reports success. `initExtensions` has to run before anything that depends on the
 * extension flags. On destruction, objects that release OpenGL resources through the driver are
 * let go first, while it is still whole.
 */
#include "engine/video/CCommonGLDriverBase.h"

#include "engine/os/Printer.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/CLight.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/E_PIXEL_FORMAT.h"
#include "engine/video/GLVersionParse.h"
#include "engine/video/SRenderPass.h"

#include <GLES2/gl2ext.h>

#include <cmath>
#include <vector>

namespace vitrel
{
namespace video
{

namespace
{

// Indexed directly by the engine's enum value, as are the tables below, so the order of entries is
// a contract with the enums: inserting an entry in the middle silently remaps every later value.
const GLenum BlendFactorMap[] = {GL_ZERO,
                                 GL_ONE,
                                 GL_SRC_COLOR,
                                 GL_ONE_MINUS_SRC_COLOR,
                                 GL_SRC_ALPHA,
                                 GL_ONE_MINUS_SRC_ALPHA,
                                 GL_DST_COLOR,
                                 GL_ONE_MINUS_DST_COLOR,
                                 GL_DST_ALPHA,
                                 GL_ONE_MINUS_DST_ALPHA,
                                 GL_CONSTANT_COLOR,
                                 GL_ONE_MINUS_CONSTANT_COLOR,
                                 GL_CONSTANT_ALPHA,
                                 GL_ONE_MINUS_CONSTANT_ALPHA,
                                 GL_SRC_ALPHA_SATURATE};
// The last two entries use the tokens of the EXT_blend_minmax extension; minimum and maximum
// blending are not part of core OpenGL ES 2.
const GLenum BlendEquationMap[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN_EXT,
                                   GL_MAX_EXT};
const GLenum FaceCullingMap[] = {GL_BACK, GL_FRONT, GL_FRONT_AND_BACK};
// Must keep exactly two entries: `sendFrontFace` flips a winding by computing `1 - winding`.
const GLenum FaceWindingMap[] = {GL_CCW, GL_CW};
const GLenum CompareFuncMap[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                 GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum StencilOpMap[] = {GL_KEEP,      GL_ZERO, GL_REPLACE,   GL_INCR,
                               GL_INCR_WRAP, GL_DECR, GL_DECR_WRAP, GL_INVERT};

// Guards each table lookup. `N` is deduced from the array, so the limit follows the table when
// entries are added. The value arrives as unsigned, so a negative enum value becomes a huge number
// and is refused too.
template <std::size_t N>
bool inTable(const GLenum (&)[N], std::uint32_t value, const char* what)
{
    if (value < N)
        return true;
    os::Printer::logf(ELL_WARNING, "Render state %s value %u has no OpenGL equivalent; state left unchanged.",
                      what, value);
    return false;
}

// Row handed out by `getTextureFormat` for an index outside the table. It has static lifetime, so
// the returned reference stays valid just like one into the table.
const CCommonGLDriverBase::STextureFormat NoTextureFormat;

} // namespace

CCommonGLDriverBase::CCommonGLDriverBase(IDevice* device, IShaderManager* shaderManager)
    : IVideoDriver(device, shaderManager), GL(detail::CProgrammableGLFunctionPointerSet::getDefault())
{
}

CCommonGLDriverBase::~CCommonGLDriverBase()
{
    // Textures the registry holds (the placeholders among them) release their OpenGL objects
    // through this driver: they go while it is still whole. So do the batch materials, which hold
    // copies of their sources' textures: the bakers let them go, the instance cache drops them.
    if (RendererManager)
    {
        // The bakers have to go first: while they hold their batch materials those instances still
        // count as in use, and `clearUnusedInstances` would leave them in the cache.
        RendererManager->removeAllBatchBaker();
        RendererManager->clearUnusedInstances();
    }
    // A texture manager the driver does not own is left untouched here, together with the textures
    // in it.
    if (OwnsTextureManager && TextureManager)
    {
        TextureManager->clearPlaceHolders();
        TextureManager->removeAll(true);
    }
    // Render targets delete their framebuffers through this driver; render buffers that outlive
    // it give up their OpenGL object now and forget the driver.
    RenderTargetStack.clear();
    // The loop ends only because `detach` takes the target off `RenderTargets`; a `detach` that
    // left the list alone would spin here forever. Reading `back()` afresh each round avoids
    // holding an iterator across that removal.
    while (!RenderTargets.empty())
        RenderTargets.back()->detach();
    // Unlike the loop over render targets, this one walks the list itself, so `detach` must not
    // change `RenderBuffers` meanwhile. The list is emptied in one go afterwards.
    for (CRenderBufferBase* buffer : RenderBuffers)
        buffer->detach();
    RenderBuffers.clear();
}

// Calls `unbind` on each registered render buffer but keeps the buffers on the list, so they stay
// known to the driver, in contrast to the `detach` in the destructor.
void CCommonGLDriverBase::clearRenderBuffers()
{
    for (CRenderBufferBase* buffer : RenderBuffers)
        buffer->unbind();
}

bool CCommonGLDriverBase::queryExtension(E_GL_EXTENSION extension) const
{
    // The cast to unsigned makes one comparison cover negative values as well, so `test` is not
    // reached with an index outside the set.
    if (static_cast<std::uint32_t>(extension) >= EGLE_COUNT)
    {
        os::Printer::logf(ELL_ERROR, "queryExtension: extension %u is beyond the table.",
                          static_cast<std::uint32_t>(extension));
        return false;
    }
    return Extensions.test(extension);
}

// Parses the extension string into one flag per `E_GL_EXTENSION` value and logs the listed names.
// The parser reports by position in the name table, so that table and the enum must have the same
// order. The flags are rebuilt from scratch, so a second call leaves no bit behind from an earlier
// context.
void CCommonGLDriverBase::initExtensions(const unsigned char* extensions)
{
    os::Printer::log("Available OpenGL extensions:", ELL_INFORMATION);
    std::vector<bool> set;
    std::vector<core::stringc> listed;
    // The null pointer carries no data: its type selects the name table of `E_GL_EXTENSION`. The
    // cast of `extensions` is needed because OpenGL returns its strings as unsigned characters.
    detail::parseExtensionString(reinterpret_cast<const char*>(extensions),
                                 getStringsInternal((E_GL_EXTENSION*)nullptr), EGLE_COUNT, set, listed);
    Extensions.reset();
    for (std::size_t i = 0; i < set.size(); ++i)
        if (set[i])
            Extensions.set(i);
    for (const core::stringc& name : listed)
    {
        const core::stringc line = core::stringc("\t") + name;
        os::Printer::log(line.c_str(), ELL_INFORMATION);
    }
}

const CCommonGLDriverBase::STextureFormat& CCommonGLDriverBase::getTextureFormat(std::uint32_t format) const
{
    // The table has 40 rows. A larger index gives the shared default row instead of reading past
    // the end, so callers get a usable reference for any input.
    return format < 40 ? TextureFormats[format] : NoTextureFormat;
}

// Writes one row per pixel format from the extension flags. A row names the format to upload in,
// the format to use for render buffers, the three values of an OpenGL texture upload, and the
// render buffer storage format. Where the upload or render buffer format differs from the row's
// own index, the data or buffer goes by that other row. A storage format of 0 means that no render
// buffer can be made in the row's own format. Rows not written here keep their earlier contents.
void CCommonGLDriverBase::fillTextureFormatTable(const ExtensionSet& e, STextureFormat* table, bool log)
{
    const bool oesRgba8 = e.test(EGLE_OES_rgb8_rgba8);
    const bool rgba8 = oesRgba8 || e.test(EGLE_ARM_rgba8);
    const bool appleBgra = e.test(EGLE_APPLE_texture_format_BGRA8888);
    const bool bgra =
        e.test(EGLE_EXT_texture_format_BGRA8888) || appleBgra || e.test(EGLE_IMG_texture_format_BGRA8888);
    // The full S3TC extension includes DXT1, so either extension enables the DXT1 rows, while DXT3
    // and DXT5 need the full one.
    const bool dxt = e.test(EGLE_EXT_texture_compression_dxt1) || e.test(EGLE_EXT_texture_compression_s3tc);
    const bool s3tc = e.test(EGLE_EXT_texture_compression_s3tc);
    const bool atc = e.test(EGLE_AMD_compressed_ATC_texture);
    const bool pvrtc = e.test(EGLE_IMG_texture_compression_pvrtc);
    const bool half16 = e.test(EGLE_OES_texture_half_float);
    const bool half = (e.test(EGLE_ARB_texture_float) &&
                       (e.test(EGLE_ARB_half_float_pixel) || e.test(EGLE_NV_half_float))) ||
                      half16;
    const bool oesFloat = e.test(EGLE_OES_texture_float);
    const bool float32 = e.test(EGLE_ARB_texture_float) || oesFloat;
    const bool depthTexture = e.test(EGLE_OES_depth_texture);
    const bool depth24 = e.test(EGLE_OES_depth24);
    const bool depth32 = e.test(EGLE_OES_depth32);
    const bool packed = e.test(EGLE_EXT_packed_depth_stencil) || e.test(EGLE_NV_packed_depth_stencil) ||
                        e.test(EGLE_OES_packed_depth_stencil);
    const bool stencil1 = e.test(EGLE_OES_stencil1);
    const bool stencil4 = e.test(EGLE_OES_stencil4);
    const bool stencil8 = e.test(EGLE_OES_stencil8);
    const bool rev = e.test(EGLE_EXT_texture_type_2_10_10_10_REV);

    // Argument order: table index, upload format, render buffer format, then internal format,
    // transfer format and transfer type for textures, and last the render buffer storage format.
    auto row = [table](std::uint32_t index, std::uint32_t upload, std::uint32_t renderBuffer,
                       std::int32_t internal, std::int32_t format, std::int32_t type, std::uint32_t storage)
    {
        STextureFormat& r = table[index];
        r.UploadFormat = static_cast<std::uint16_t>(upload);
        r.RenderBufferFormat = static_cast<std::uint16_t>(renderBuffer);
        r.InternalFormat = internal;
        r.Format = format;
        r.Type = type;
        r.StorageFormat = storage;
    };
    // OES_rgb8_rgba8 adds both 24-bit and 32-bit render buffers, ARM_rgba8 only the 32-bit one,
    // hence three cases for RGB and two for RGBA. With neither, the choice falls to the 16-bit
    // formats that core OpenGL ES 2 guarantees: `R8G8B8` then renders into `R5G6B5`, whose row has
    // the storage format `GL_RGB565`.
    const std::uint32_t rgbRenderBuffer = oesRgba8 ? R8G8B8 : rgba8 ? R8G8B8A8 : R5G6B5;
    const std::uint32_t rgbaRenderBuffer = rgba8 ? R8G8B8A8 : R4G4B4A4;

    row(L8, L8, rgba8 ? R8G8B8A8 : R5G6B5, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0);
    row(L16, L8, rgba8 ? R8G8B8A8 : R5G6B5, 0, 0, 0, 0);
    row(A8, A8, R8G8B8A8, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0);
    row(A8L8, L8A8, rgbaRenderBuffer, -1, -1, -1, 0);
    row(L8A8, L8A8, rgbaRenderBuffer, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 0);
    row(R5G6B5, R5G6B5, R5G6B5, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, GL_RGB565);
    // Zero upload values mark a layout that OpenGL ES cannot take directly. The texels go up as
    // the format in the second argument, here `R4G4B4A4`, and that format's row supplies the real
    // values.
    row(A4R4G4B4, R4G4B4A4, R4G4B4A4, 0, 0, 0, 0);
    row(R4G4B4A4, R4G4B4A4, R4G4B4A4, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, GL_RGBA4);
    row(A1R5G5B5, R5G5B5A1, R5G5B5A1, 0, 0, 0, 0);
    row(R5G5B5A1, R5G5B5A1, R5G5B5A1, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, GL_RGB5_A1);
    row(R8G8B8, R8G8B8, rgbRenderBuffer, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, oesRgba8 ? GL_RGB8_OES : 0);
    row(B8G8R8, R8G8B8, rgbRenderBuffer, 0, 0, 0, 0);
    row(A8R8G8B8, R8G8B8A8, R8G8B8A8, 0, 0, 0, 0);
    // The BGRA extensions disagree on the internal format: the Apple one pairs `GL_RGBA` with BGRA
    // transfer, the others want `GL_BGRA_EXT` in both places. The Apple pairing wins when both
    // kinds are present. With none of them the upload format becomes `R8G8B8A8`.
    row(B8G8R8A8, bgra ? B8G8R8A8 : R8G8B8A8, rgba8 ? R8G8B8A8 : A4R4G4B4,
        appleBgra ? GL_RGBA
        : bgra    ? GL_BGRA_EXT
                  : 0,
        bgra ? GL_BGRA_EXT : 0, bgra ? GL_UNSIGNED_BYTE : 0, 0);
    row(R8G8B8A8, R8G8B8A8, rgbaRenderBuffer, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, rgba8 ? GL_RGBA8_OES : 0);
    row(A8B8G8R8, R8G8B8A8, rgbaRenderBuffer, 0, 0, 0, 0);
    row(A2B10G10R10, rev ? A2B10G10R10 : R8G8B8A8, rgba8 ? R8G8B8A8 : R5G5B5A1, rev ? GL_RGBA : 0, GL_RGBA,
        rev ? GL_UNSIGNED_INT_2_10_10_10_REV_EXT : 0, 0);
    // Compressed rows carry an internal format only, since a compressed upload takes no transfer
    // format or type. Without the extension the internal format is 0 and the upload format names
    // an uncompressed replacement, here `R5G6B5`.
    row(COMPRESSED_RGB_S3TC_DXT1, dxt ? COMPRESSED_RGB_S3TC_DXT1 : R5G6B5, R5G6B5,
        dxt ? GL_COMPRESSED_RGB_S3TC_DXT1_EXT : 0, 0, 0, 0);
    row(COMPRESSED_RGBA_S3TC_DXT1, dxt ? COMPRESSED_RGBA_S3TC_DXT1 : R5G5B5A1, R8G8B8A8,
        dxt ? GL_COMPRESSED_RGBA_S3TC_DXT1_EXT : 0, 0, 0, 0);
    row(COMPRESSED_RGBA_S3TC_DXT3, s3tc ? COMPRESSED_RGBA_S3TC_DXT3 : R8G8B8A8, R8G8B8A8,
        s3tc ? GL_COMPRESSED_RGBA_S3TC_DXT3_EXT : 0, 0, 0, 0);
    row(COMPRESSED_RGBA_S3TC_DXT5, s3tc ? COMPRESSED_RGBA_S3TC_DXT5 : R8G8B8A8, R8G8B8A8,
        s3tc ? GL_COMPRESSED_RGBA_S3TC_DXT5_EXT : 0, 0, 0, 0);
    if (log)
    {
        os::Printer::log(dxt ? "Setting EPF_COMPRESSED_RGBA_S3TC_DXT1"
                             : "NO Setting EPF_COMPRESSED_RGBA_S3TC_DXT1",
                         ELL_WARNING);
        os::Printer::log(s3tc ? "Setting EPF_COMPRESSED_RGBA_S3TC_DXT3"
                              : "NO Setting EPF_COMPRESSED_RGBA_S3TC_DXT3",
                         ELL_WARNING);
        os::Printer::log(s3tc ? "Setting EPF_COMPRESSED_RGBA_S3TC_DXT5"
                              : "NO Setting EPF_COMPRESSED_RGBA_S3TC_DXT5",
                         ELL_WARNING);
    }
    row(COMPRESSED_ATC_RGB, atc ? COMPRESSED_ATC_RGB : R8G8B8, R8G8B8, atc ? GL_ATC_RGB_AMD : 0, 0, 0, 0);
    row(COMPRESSED_ATC_RGBA, atc ? COMPRESSED_ATC_RGBA : R8G8B8A8, R8G8B8A8,
        atc ? GL_ATC_RGBA_EXPLICIT_ALPHA_AMD : 0, 0, 0, 0);
    row(COMPRESSED_ATC_ALPHA_INTERP, atc ? COMPRESSED_ATC_ALPHA_INTERP : R8G8B8A8, R8G8B8A8,
        atc ? GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD : 0, 0, 0, 0);
    row(COMPRESSED_RGB_PVRTC_2BPP, pvrtc ? COMPRESSED_RGB_PVRTC_2BPP : R8G8B8A8, R5G6B5,
        pvrtc ? GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG : 0, 0, 0, 0);
    row(COMPRESSED_RGBA_PVRTC_2BPP, pvrtc ? COMPRESSED_RGBA_PVRTC_2BPP : R8G8B8A8, R4G4B4A4,
        pvrtc ? GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG : 0, 0, 0, 0);
    row(COMPRESSED_RGB_PVRTC_4BPP, pvrtc ? COMPRESSED_RGB_PVRTC_4BPP : R8G8B8A8, R5G6B5,
        pvrtc ? GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG : 0, 0, 0, 0);
    row(COMPRESSED_RGBA_PVRTC_4BPP, pvrtc ? COMPRESSED_RGBA_PVRTC_4BPP : R8G8B8A8, R4G4B4A4,
        pvrtc ? GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG : 0, 0, 0, 0);
    // OpenGL ES 2 takes half-float and float texels only with the unsized internal format equal
    // to the transfer format; the sized ones are refused, so the rows name the unsized formats.
    row(RGB16F,
        half       ? RGB16F
        : oesFloat ? RGB32F
                   : R8G8B8A8,
        rgbRenderBuffer, half16 ? GL_RGB : 0, half16 ? GL_RGB : 0, half16 ? GL_HALF_FLOAT_OES : 0, 0);
    row(RGBA16F,
        half       ? RGBA16F
        : oesFloat ? RGBA32F
                   : R8G8B8A8,
        oesRgba8 ? R8G8B8
        : rgba8  ? R8G8B8A8
                 : R4G4B4A4,
        half16 ? GL_RGBA : 0, half16 ? GL_RGBA : 0, half16 ? GL_HALF_FLOAT_OES : 0, 0);
    row(RGB32F,
        float32  ? RGBA32F
        : half16 ? RGBA16F
                 : R8G8B8A8,
        rgbRenderBuffer, oesFloat ? GL_RGB : 0, float32 ? GL_RGB : 0, float32 ? GL_FLOAT : 0, 0);
    row(RGBA32F,
        float32  ? RGBA32F
        : half16 ? RGBA16F
                 : R8G8B8A8,
        rgbaRenderBuffer, float32 ? GL_RGBA : 0, float32 ? GL_RGBA : 0, float32 ? GL_FLOAT : 0, 0);
    // Depth textures need OES_depth_texture, but 16-bit depth render buffers are core OpenGL ES 2.
    // So without the extension the upload format is `UNKNOWN`, while the render buffer half of the
    // row still works.
    row(DEPTH16, depthTexture ? DEPTH16 : UNKNOWN, DEPTH16, depthTexture ? GL_DEPTH_COMPONENT : 0,
        depthTexture ? GL_DEPTH_COMPONENT : 0, depthTexture ? GL_UNSIGNED_SHORT : 0, GL_DEPTH_COMPONENT16);
    row(DEPTH24, depthTexture ? DEPTH16 : UNKNOWN, depth24 ? DEPTH24 : DEPTH16, 0, 0, 0,
        depth24 ? GL_DEPTH_COMPONENT24_OES : 0);
    // Falls back to the deepest render buffer on offer: with OES_depth24 but not OES_depth32 the
    // row names `DEPTH24` and has storage format 0, and the real storage format is found in the
    // `DEPTH24` row.
    row(DEPTH32, depthTexture ? DEPTH32 : UNKNOWN,
        depth32   ? DEPTH32
        : depth24 ? DEPTH24
                  : DEPTH16,
        depthTexture ? GL_DEPTH_COMPONENT : 0, depthTexture ? GL_DEPTH_COMPONENT : 0,
        depthTexture ? GL_UNSIGNED_INT : 0, depth32 ? GL_DEPTH_COMPONENT32_OES : 0);
    row(DEPTH24_STENCIL8, UNKNOWN, packed ? DEPTH24_STENCIL8 : UNKNOWN, 0, 0, 0,
        packed ? GL_DEPTH24_STENCIL8_OES : 0);
    // A 1-bit request moves up to 4 and then 8 bits, so a replacement never has fewer bits than
    // asked for. With only OES_stencil8 present the row names `STENCIL8`. Stencil formats have no
    // texture form here, so their upload format is `UNKNOWN`.
    row(STENCIL1, UNKNOWN,
        stencil1   ? STENCIL1
        : stencil4 ? STENCIL4
        : stencil8 ? STENCIL8
                   : UNKNOWN,
        0, 0, 0, stencil1 ? GL_STENCIL_INDEX1_OES : 0);
    row(STENCIL4, UNKNOWN,
        stencil4   ? STENCIL4
        : stencil8 ? STENCIL8
        : stencil1 ? STENCIL1
                   : UNKNOWN,
        0, 0, 0, stencil4 ? GL_STENCIL_INDEX4_OES : 0);
    row(STENCIL8, UNKNOWN, STENCIL8, 0, 0, 0, GL_STENCIL_INDEX8);
    row(COMPRESSED_RGB_ETC1, COMPRESSED_RGB_ETC1, R8G8B8A8, GL_ETC1_RGB8_OES, 0, 0, 0);
}

// Turns a rectangle with its origin at the top left into the one OpenGL expects, with the origin
// at the bottom left, for the screen as target. Returns false only for an empty area when
// `allowEmpty` is off; `width` and `height` have been written by then, `x` and `y` have not.
bool CCommonGLDriverBase::fixUpScreenArea(const core::rect<int>& area, int& x, int& y, int& width,
                                          int& height, bool allowEmpty, bool force) const
{
    width = area.LowerRightCorner.X - area.UpperLeftCorner.X;
    height = area.LowerRightCorner.Y - area.UpperLeftCorner.Y;
    if (!allowEmpty && (width <= 0 || height <= 0))
        return false;
    const std::size_t targets = RenderTargetStack.size();
    // The conversion applies when exactly one target is on the stack, which is the screen.
    // Otherwise the rectangle passes through with its own corner unless the caller forces the
    // conversion.
    if ((targets == 0 || targets > 1) && !force)
    {
        x = area.UpperLeftCorner.X;
        y = area.UpperLeftCorner.Y;
        return true;
    }
    const IFramebuffer* screen = getScreenFramebuffer();
    if (!screen)
    {
        x = area.UpperLeftCorner.X;
        y = area.UpperLeftCorner.Y;
        return true;
    }
    core::rect<int> device = area;
    screen2Device(device);
    // OpenGL counts y upwards from the bottom edge, so the area's lower edge is what is wanted.
    // With a total height of 600, a device top edge of 10 and a height of 100, y is 600 - 10 - 100
    // = 490.
    if (targets > 1 || (static_cast<std::uint32_t>(Orientation) & 1u) == 0)
        y = (screen->getSize().Height + screen->ExtraHeight) - device.UpperLeftCorner.Y - height;
    else
    {
        // In a quarter-turned orientation the screen's width runs along the device's vertical
        // axis. The swap must come before the next line, which needs the height as the device sees
        // it.
        std::swap(width, height);
        y = (screen->getSize().Width + screen->ExtraWidth) - device.UpperLeftCorner.Y - height;
    }
    x = device.UpperLeftCorner.X;
    // The fit concerns the window alone, so a forced conversion with further targets on the stack
    // skips it.
    if (targets <= 1 && screen->isFitted())
    {
        // The framebuffer is shown scaled into part of a window of another size: each edge is
        // scaled on its own, so that areas sharing an edge still share it in the window.
        const bool turned = (static_cast<std::uint32_t>(Orientation) & 1u) != 0;
        // `x` and `width` are in device axes by now, so for a turned screen the full lengths they
        // are scaled against trade places too.
        const int fullWidth = turned ? screen->getFullHeight() : screen->getFullWidth();
        const int fullHeight = turned ? screen->getFullWidth() : screen->getFullHeight();
        const core::rect<int>& fit = screen->FitArea;
        const int left = fit.UpperLeftCorner.X;
        // The fit area is measured from the top of the window and OpenGL from the bottom. In a
        // window 720 high, an area from 60 to 660 leaves a bottom margin of 720 - 660 = 60.
        const int bottom = screen->FitWindow.Height - fit.LowerRightCorner.Y;
        // Rounds to the nearest pixel. `floor` is used because a plain cast rounds towards zero
        // and would treat negative edges differently: at 600/800, edge 333 becomes 249.75 and then
        // 250, and edge -1 becomes -0.75 and then -1. The double avoids integer overflow in the
        // product.
        const auto scaled = [](int value, int fitLength, int fullLength)
        { return static_cast<int>(std::floor(static_cast<double>(value) * fitLength / fullLength + 0.5)); };
        const int x0 = left + scaled(x, fit.getWidth(), fullWidth);
        const int x1 = left + scaled(x + width, fit.getWidth(), fullWidth);
        const int y0 = bottom + scaled(y, fit.getHeight(), fullHeight);
        const int y1 = bottom + scaled(y + height, fit.getHeight(), fullHeight);
        x = x0;
        y = y0;
        // Sizes come from the rounded edges and are not scaled themselves; scaling a length
        // separately could leave a one-pixel gap or overlap between neighbours.
        width = x1 - x0;
        height = y1 - y0;
    }
    return true;
}

// Changes how the screen framebuffer is placed in its window. The old values are copied first
// because the base class call updates the same framebuffer object; if nothing differs afterwards,
// neither a flush nor a resend takes place.
void CCommonGLDriverBase::setWindowFit(const core::dimension2d<int>& window, const core::rect<int>& area)
{
    const IFramebuffer* screen = getScreenFramebuffer();
    if (!screen)
        return;
    const core::dimension2d<int> oldWindow = screen->FitWindow;
    const core::rect<int> oldArea = screen->FitArea;
    IVideoDriver::setWindowFit(window, area);
    if (screen->FitWindow == oldWindow && screen->FitArea == oldArea)
        return;
    // The batch collected so far belongs to the viewport OpenGL still has, so it must be drawn
    // before the new one is sent.
    flush();
    // The viewport and scissor sent for the screen map to other window rectangles now: they are
    // sent again, at once while the screen is the target, else when it is bound again.
    const std::uint32_t stale = TextureTargetKey - 1u;
    // Only the keys are spoiled; the stored rectangles stay. A comparison that includes the key
    // then fails even for an unchanged rectangle, which is what forces the resend.
    Shadow.ViewportKey = stale;
    Shadow.ScissorKey = stale;
    if (RenderTargetStack.size() == 1)
    {
        setViewportImpl(screen->getViewport());
        setScissor(Shadow.Scissor);
    }
}

// Like the other table-driven senders below, returns false without calling OpenGL when the value
// has no entry. The caller then leaves the shadow as it was, so shadow and OpenGL still agree.
bool CCommonGLDriverBase::sendBlendEquation(E_BLEND_EQUATION equation)
{
    if (!inTable(BlendEquationMap, equation, "blend equation"))
        return false;
    GL.glBlendEquation(BlendEquationMap[equation]);
    return true;
}

bool CCommonGLDriverBase::sendBlendFunc(E_BLEND_FACTOR source, E_BLEND_FACTOR destination)
{
    // Both factors are checked before the single call, so a bad destination cannot leave a new
    // source half applied.
    if (!inTable(BlendFactorMap, source, "blend factor") ||
        !inTable(BlendFactorMap, destination, "blend factor"))
        return false;
    GL.glBlendFunc(BlendFactorMap[source], BlendFactorMap[destination]);
    return true;
}

bool CCommonGLDriverBase::sendCullFace(E_FACE_SIDE side)
{
    if (!inTable(FaceCullingMap, side, "cull face"))
        return false;
    GL.glCullFace(FaceCullingMap[side]);
    return true;
}

bool CCommonGLDriverBase::sendFrontFace(E_FACE_WINDING winding)
{
    if (!inTable(FaceWindingMap, winding, "front face"))
        return false;
    // While `FlipWinding` is set the opposite entry is sent: 0 becomes 1 - 0 = 1 and goes out as
    // `GL_CW`. The shadow keeps the winding that was asked for, not the one sent.
    GL.glFrontFace(FaceWindingMap[FlipWinding ? 1u - winding : static_cast<std::uint32_t>(winding)]);
    return true;
}

bool CCommonGLDriverBase::sendDepthFunc(E_COMPARE_FUNC function)
{
    if (!inTable(CompareFuncMap, function, "depth function"))
        return false;
    GL.glDepthFunc(CompareFuncMap[function]);
    return true;
}

bool CCommonGLDriverBase::sendStencilFunc(E_COMPARE_FUNC function, std::uint8_t reference, std::uint8_t mask)
{
    if (!inTable(CompareFuncMap, function, "stencil function"))
        return false;
    GL.glStencilFunc(CompareFuncMap[function], reference, mask);
    return true;
}

bool CCommonGLDriverBase::sendStencilOp(E_STENCIL_OP fail, E_STENCIL_OP depthFail, E_STENCIL_OP depthPass)
{
    if (!inTable(StencilOpMap, fail, "stencil operation") ||
        !inTable(StencilOpMap, depthFail, "stencil operation") ||
        !inTable(StencilOpMap, depthPass, "stencil operation"))
        return false;
    GL.glStencilOp(StencilOpMap[fail], StencilOpMap[depthFail], StencilOpMap[depthPass]);
    return true;
}

bool CCommonGLDriverBase::sendLineWidth(float width)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative widths.
    // OpenGL rejects widths of 0 or less with an error.
    if (!(width > 0.0f))
    {
        os::Printer::logf(ELL_WARNING, "Line width %g is not positive; line width left unchanged.",
                          static_cast<double>(width));
        return false;
    }
    GL.glLineWidth(width);
    return true;
}

// Takes the OpenGL function as a parameter because the clear colour and the blend colour share one
// signature. Channels of 0 to 255 map to 0.0 to 1.0, so 51 is sent as 0.2.
void CCommonGLDriverBase::sendColor(void (*function)(GLfloat, GLfloat, GLfloat, GLfloat), SColor colour)
{
    function(static_cast<float>(colour.getRed()) / 255.0f, static_cast<float>(colour.getGreen()) / 255.0f,
             static_cast<float>(colour.getBlue()) / 255.0f, static_cast<float>(colour.getAlpha()) / 255.0f);
}

// Empty areas are allowed through: a zero-sized scissor is valid in OpenGL and discards all
// drawing, whereas skipping it would leave the previous rectangle in force.
void CCommonGLDriverBase::sendScissor(const core::rect<int>& area)
{
    int x = 0, y = 0, width = 0, height = 0;
    fixUpScreenArea(area, x, y, width, height, true, false);
    GL.glScissor(x, y, width, height);
}

// Sends shadow values to OpenGL without comparing first, for use when OpenGL's own state can no
// longer be assumed to match the shadow. The comparing setters would be no help then, as they
// would see no change and send nothing.
void CCommonGLDriverBase::restoreRenderState()
{
    const SCommonShadowState& s = Shadow;
    sendCapability(GL_BLEND, s.BlendEnable);
    if (queryFeature(static_cast<E_VIDEO_DRIVER_FEATURE>(18)))
        sendBlendEquation(s.BlendEquation);
    sendBlendFunc(s.BlendSource, s.BlendDestination);
    GL.glColorMask(s.ColorMask[0], s.ColorMask[1], s.ColorMask[2], s.ColorMask[3]);
    sendColor(GL.glClearColor, s.ClearColor);
    sendCapability(GL_CULL_FACE, s.CullFaceEnable);
    sendCullFace(s.CullFace);
    // Goes through the same helper as a normal change, so the current `FlipWinding` is applied
    // again to the stored winding.
    sendFrontFace(s.FrontFace);
    sendCapability(GL_DEPTH_TEST, s.DepthTestEnable);
    sendDepthFunc(s.DepthFunc);
    GL.glDepthMask(s.DepthMask);
    GL.glClearDepthf(s.ClearDepth);
    GL.glDepthRangef(s.DepthRangeNear, s.DepthRangeFar);
    sendCapability(GL_DITHER, s.DitherEnable);
    sendLineWidth(s.LineWidth);
    sendCapability(GL_POLYGON_OFFSET_FILL, s.PolygonOffsetFillEnable);
    GL.glPolygonOffset(s.PolygonOffsetFactor, s.PolygonOffsetUnits);
    sendCapability(GL_SAMPLE_ALPHA_TO_COVERAGE, s.SampleAlphaToCoverageEnable);
    sendCapability(GL_SAMPLE_COVERAGE, s.SampleCoverageEnable);
    GL.glSampleCoverage(s.SampleCoverageValue, s.SampleCoverageInvert);
    sendCapability(GL_SCISSOR_TEST, s.ScissorEnable);
    // The rectangle is converted anew for the current target and orientation instead of repeating
    // the numbers sent last time.
    sendScissor(s.Scissor);
    sendCapability(GL_STENCIL_TEST, s.StencilTestEnable);
    // The names in `BoundBuffers` are bound as they are, so they must refer to buffers that are
    // valid in the current context.
    GL.glBindBuffer(GL_ARRAY_BUFFER, BoundBuffers[EBT_VERTEX]);
    GL.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, BoundBuffers[EBT_INDEX]);
}

// The rectangle is compared together with the orientation key, because the same screen rectangle
// maps to a different OpenGL rectangle once the orientation changes. It is kept up to date even
// while the scissor test is off, so enabling the test later needs no resend.
void CCommonGLDriverBase::applyRenderStateScissor(const detail::driver::SRenderState& state)
{
    setCapability(GL_SCISSOR_TEST, Shadow.ScissorEnable, state.getScissorEnable());
    const std::uint32_t key = getOrientationKey();
    if (state.Scissor == Shadow.Scissor && key == Shadow.ScissorKey)
        return;
    sendScissor(state.Scissor);
    Shadow.Scissor = state.Scissor;
    Shadow.ScissorKey = key;
}

// Applies the state that `detail::apply` does not handle, apart from the scissor, sending just
// what differs from the shadow. It does not call `flush()` itself, so a batch collected under the
// old state must be drawn before this runs.
void CCommonGLDriverBase::applyRenderStateNonGrouped(const detail::driver::SRenderState& state)
{
    SCommonShadowState& s = Shadow;
    const bool mask[4] = {state.getColorMask(0), state.getColorMask(1), state.getColorMask(2),
                          state.getColorMask(3)};
    // OpenGL sets the four channels in one call, so a change in one of them sends them all.
    if (mask[0] != s.ColorMask[0] || mask[1] != s.ColorMask[1] || mask[2] != s.ColorMask[2] ||
        mask[3] != s.ColorMask[3])
    {
        GL.glColorMask(mask[0], mask[1], mask[2], mask[3]);
        for (int i = 0; i < 4; ++i)
            s.ColorMask[i] = mask[i];
    }
    if (state.ClearColor != s.ClearColor)
    {
        sendColor(GL.glClearColor, state.ClearColor);
        s.ClearColor = state.ClearColor;
    }
    if (state.ClearDepth != s.ClearDepth)
    {
        GL.glClearDepthf(state.ClearDepth);
        s.ClearDepth = state.ClearDepth;
    }
    if (state.DepthRangeNear != s.DepthRangeNear || state.DepthRangeFar != s.DepthRangeFar)
    {
        GL.glDepthRangef(state.DepthRangeNear, state.DepthRangeFar);
        s.DepthRangeNear = state.DepthRangeNear;
        s.DepthRangeFar = state.DepthRangeFar;
    }
    setCapability(GL_DITHER, s.DitherEnable, state.getDitherEnable());
    if (state.getStencilMask() != s.StencilMask)
    {
        GL.glStencilMask(state.getStencilMask());
        s.StencilMask = state.getStencilMask();
    }
    if (state.getClearStencil() != s.ClearStencil)
    {
        GL.glClearStencil(state.getClearStencil());
        s.ClearStencil = state.getClearStencil();
    }
}

// The reverse of `applyRenderStateNonGrouped` and `applyRenderStateScissor`: it fills in the
// fields those two read. Values come from the shadow, which avoids a costly query to OpenGL, so a
// state captured here can be applied later to return to this point.
void CCommonGLDriverBase::getRenderState(detail::driver::SRenderState& state) const
{
    state.setStencilMask(Shadow.StencilMask);
    state.setClearStencil(Shadow.ClearStencil);
    for (unsigned i = 0; i < 4; ++i)
        state.setColorMask(i, Shadow.ColorMask[i]);
    state.setDitherEnable(Shadow.DitherEnable);
    state.setScissorEnable(Shadow.ScissorEnable);
    state.ClearColor = Shadow.ClearColor;
    state.ClearDepth = Shadow.ClearDepth;
    state.DepthRangeNear = Shadow.DepthRangeNear;
    state.DepthRangeFar = Shadow.DepthRangeFar;
    state.Scissor = Shadow.Scissor;
}

namespace detail
{

// Gives code that knows only an `IVideoDriver` the right function table. A null pointer or a
// driver of another kind makes the cast yield null, and the default table is returned.
const CProgrammableGLFunctionPointerSet& getGLFunctions(const IVideoDriver* driver)
{
    const auto* gl = dynamic_cast<const CCommonGLDriverBase*>(driver);
    return gl ? gl->GL : CProgrammableGLFunctionPointerSet::getDefault();
}

// Brings OpenGL to the state of a render pass by sending differences from the shadow. Values that
// belong to a switchable feature are looked at only while the pass enables it. When it is off,
// both shadow and OpenGL keep the older values, so the comparison is still right when a later pass
// turns it on. Pending batches must be drawn beforehand, as `flush()` is not called here.
void apply(const renderpass::SRenderState& state, CCommonGLDriverBase& driver)
{
    CCommonGLDriverBase::SCommonShadowState& s = driver.Shadow;
    // 1. Blend.
    const bool blend = state.getBits(1, 16, 1) != 0;
    driver.setCapability(GL_BLEND, s.BlendEnable, blend);
    if (blend)
    {
        const auto equation = static_cast<E_BLEND_EQUATION>(state.getBits(0, 24, 3));
        // The three bits can hold 0 to 7 but the table has five entries. A value of 5 to 7 is
        // logged and refused, and the shadow keeps the old equation.
        if (equation != s.BlendEquation && driver.sendBlendEquation(equation))
            s.BlendEquation = equation;
        const auto source = static_cast<E_BLEND_FACTOR>(state.getBlendFactorSrc());
        const auto destination = static_cast<E_BLEND_FACTOR>(state.getBlendFactorDest());
        if ((source != s.BlendSource || destination != s.BlendDestination) &&
            driver.sendBlendFunc(source, destination))
        {
            s.BlendSource = source;
            s.BlendDestination = destination;
        }
        const SColor colour(state.BlendColor);
        if (colour != s.BlendColor)
        {
            driver.sendColor(driver.GL.glBlendColor, colour);
            s.BlendColor = colour;
        }
    }
    // 2. Cull.
    const bool cull = state.getCullFaceEnable();
    driver.setCapability(GL_CULL_FACE, s.CullFaceEnable, cull);
    if (cull)
    {
        // Two bits allow the value 3, which the three-entry table refuses; the previous cull side
        // then stays in force.
        const auto side = static_cast<E_FACE_SIDE>(state.getBits(0, 30, 2));
        if (side != s.CullFace && driver.sendCullFace(side))
            s.CullFace = side;
    }
    // 3. Depth test.
    const bool depth = state.getDepthTestEnable();
    driver.setCapability(GL_DEPTH_TEST, s.DepthTestEnable, depth);
    if (depth)
    {
        const auto function = static_cast<E_COMPARE_FUNC>(state.getDepthFunc());
        if (function != s.DepthFunc && driver.sendDepthFunc(function))
            s.DepthFunc = function;
    }
    // 4. Polygon offset: an enabled fill offset is kept when only the line or point bit is set.
    const bool offsetFill = state.getBits(1, 21, 1) != 0;
    if (state.getBits(1, 21, 3) != 0)
    {
        if (offsetFill && !s.PolygonOffsetFillEnable)
        {
            driver.GL.glEnable(GL_POLYGON_OFFSET_FILL);
            s.PolygonOffsetFillEnable = true;
        }
        if (state.PolygonOffsetFactor != s.PolygonOffsetFactor ||
            state.PolygonOffsetUnits != s.PolygonOffsetUnits)
        {
            driver.GL.glPolygonOffset(state.PolygonOffsetFactor, state.PolygonOffsetUnits);
            s.PolygonOffsetFactor = state.PolygonOffsetFactor;
            s.PolygonOffsetUnits = state.PolygonOffsetUnits;
        }
    }
    else if (s.PolygonOffsetFillEnable || s.PolygonOffsetLineEnable || s.PolygonOffsetPointEnable)
    {
        driver.GL.glDisable(GL_POLYGON_OFFSET_FILL);
        // OpenGL ES has only the fill capability, so one disable call answers for all three flags.
        s.PolygonOffsetFillEnable = s.PolygonOffsetLineEnable = s.PolygonOffsetPointEnable = false;
    }
    // 5. Sample coverage.
    const bool coverage = state.getBits(1, 25, 1) != 0;
    driver.setCapability(GL_SAMPLE_COVERAGE, s.SampleCoverageEnable, coverage);
    if (coverage)
    {
        const bool invert = state.getBits(1, 26, 1) != 0;
        if (state.SampleCoverageValue != s.SampleCoverageValue || invert != s.SampleCoverageInvert)
        {
            s.SampleCoverageValue = state.SampleCoverageValue;
            s.SampleCoverageInvert = invert;
            driver.GL.glSampleCoverage(state.SampleCoverageValue, invert);
        }
    }
    // 6. Stencil.
    const bool stencil = state.getBits(1, 27, 1) != 0;
    driver.setCapability(GL_STENCIL_TEST, s.StencilTestEnable, stencil);
    if (stencil)
    {
        const auto function = static_cast<E_COMPARE_FUNC>(state.getBits(1, 0, 3));
        const auto reference = static_cast<std::uint8_t>(state.getBits(0, 8, 8));
        const auto mask = static_cast<std::uint8_t>(state.getBits(0, 16, 8));
        // The function, reference and mask travel in one OpenGL call, so a change in any of them
        // sends all three, and the shadow takes all three or none. The three operations below work
        // the same way.
        if ((function != s.StencilFunc || reference != s.StencilFuncRef || mask != s.StencilFuncMask) &&
            driver.sendStencilFunc(function, reference, mask))
        {
            s.StencilFunc = function;
            s.StencilFuncRef = reference;
            s.StencilFuncMask = mask;
        }
        const auto fail = static_cast<E_STENCIL_OP>(state.getBits(1, 3, 3));
        const auto depthFail = static_cast<E_STENCIL_OP>(state.getBits(1, 6, 3));
        const auto depthPass = static_cast<E_STENCIL_OP>(state.getBits(1, 9, 3));
        if ((fail != s.StencilOpFail || depthFail != s.StencilOpZFail || depthPass != s.StencilOpZPass) &&
            driver.sendStencilOp(fail, depthFail, depthPass))
        {
            s.StencilOpFail = fail;
            s.StencilOpZFail = depthFail;
            s.StencilOpZPass = depthPass;
        }
    }
    // 7. Front face.
    const auto winding = static_cast<E_FACE_WINDING>(state.getBits(1, 18, 1));
    // The comparison uses the unflipped winding, so a change of `FlipWinding` alone sends nothing
    // here; whoever changes that flag has to send the front face again.
    if (winding != s.FrontFace && driver.sendFrontFace(winding))
        s.FrontFace = winding;
    // 8. Depth mask.
    if (state.getDepthMask() != s.DepthMask)
    {
        s.DepthMask = state.getDepthMask();
        driver.GL.glDepthMask(s.DepthMask);
    }
    // 9. Line width.
    if (state.LineWidth != s.LineWidth && driver.sendLineWidth(state.LineWidth))
        s.LineWidth = state.LineWidth;
    // 10. Kept for shaders and the software polygon modes only.
    s.PointSize = state.PointSize;
    s.PolygonModeFront = static_cast<E_POLYGON_MODE>(state.getBits(1, 12, 2));
    s.PolygonModeBack = static_cast<E_POLYGON_MODE>(state.getBits(1, 14, 2));
    // 11. Sample alpha to coverage.
    driver.setCapability(GL_SAMPLE_ALPHA_TO_COVERAGE, s.SampleAlphaToCoverageEnable,
                         state.getBits(1, 24, 1) != 0);
}

} // namespace detail

// Converts a projection made for a depth range of 0 to 1 into OpenGL's -1 to 1 by replacing z with
// 2z - w, then adapts it to winding and orientation. It must be applied once per matrix, since a
// second pass would stretch the depth again.
void CCommonGLDriverBase::fixUpProjectionMatrix(core::CMatrix4<float>& matrix) const
{
    float* m = matrix.pointer();
    // A zero here means w does not depend on z, as in an orthographic projection, so the
    // subtracted w is the constant 1 and lands in the translation. With near 1 and far 3, `m[10]`
    // goes from 0.5 to 1 and `m[14]` from -0.5 to -2: z = 1 gives -1 and z = 3 gives 1.
    if (m[11] == 0.0f)
    {
        m[14] = 2.0f * m[14] - 1.0f;
        m[10] = 2.0f * m[10];
    }
    else
    {
        // For a perspective matrix w equals z, taking `m[11]` as 1, so the subtraction lands in
        // the z factor. With near 1 and far 3, `m[10]` goes from 1.5 to 2 and `m[14]` from -1.5 to
        // -3: z = 1 gives -1 / 1 and z = 3 gives 3 / 3.
        m[10] = 2.0f * m[10] - 1.0f;
        m[14] = 2.0f * m[14];
    }
    // Negating these four elements turns the output y upside down. That mirrors each triangle and
    // reverses its winding, which `sendFrontFace` makes up for under the same flag.
    if (FlipWinding)
    {
        m[1] = -m[1];
        m[5] = -m[5];
        m[9] = -m[9];
        m[13] = -m[13];
    }
    // The elements were changed through a raw pointer, which the matrix cannot notice. A flag left
    // set would let later code treat it as an identity matrix.
    matrix.setIdentityFlag(false);
    fixUpProjectionMatrixOrientation(matrix);
}

// Makes a buffer ready for a draw call and returns the base address for its data: the memory
// pointer for client memory, or null for a buffer object, where offsets count from the start of
// the bound buffer. `buffer` must be non-null and created by this kind of driver, as the cast is
// unchecked.
const std::uint8_t* CCommonGLDriverBase::prepareBuffer(IBuffer* buffer)
{
    CBufferBase* gl = static_cast<CBufferBase*>(buffer);
    if (gl->getUsage() != EBU_CLIENT_MEMORY)
    {
        // A buffer without an OpenGL name is created on first use; one that has a name is uploaded
        // again only if its contents were marked dirty.
        if (gl->getName() == 0)
            gl->bindImpl(false);
        else if ((gl->getFlags() & IBuffer::EBF_DIRTY) != 0)
            gl->update();
    }
    // The usage is read again instead of using an else branch, so a buffer whose usage becomes
    // client memory during the step above is served from memory.
    if (gl->getUsage() == EBU_CLIENT_MEMORY)
    {
        if (BoundBuffers[gl->getType()] != 0 && gl->getType() < EBT_PIXEL_PACK)
        {
            // While a buffer object is bound, OpenGL reads a vertex or index pointer as an offset
            // into it. The binding must therefore be cleared before a real memory address can be
            // used, and `BoundBuffers` updated to match.
            GL.glBindBuffer(gl->getType() == EBT_INDEX ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER, 0);
            BoundBuffers[gl->getType()] = 0;
        }
        return static_cast<const std::uint8_t*>(gl->getData());
    }
    gl->bind();
    return nullptr;
}

} // namespace video
} // namespace vitrel
