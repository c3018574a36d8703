/*
 * Implements an OpenGL driver's state setters, viewport, clearing, render target creation and
 * buffer copies as members of a class template. Most setters work against Shadow, the driver's
 * record of what GL was last told: an unchanged value returns early, a new one flushes pending
 * draws, goes to GL and is then recorded. clearBuffers steps around that scheme, changing masks,
 * scissor and clear colour directly in GL and putting them back from Shadow, so Shadow must match
 * GL whenever it is entered. Binding a framebuffer leads into the viewport code, which may in turn
 * rebuild the 2D projection. A separate map keeps client-side copies of buffer contents for
 * uploading again, and its memory is freed by hand.
 */
#include "engine/video/CCommonGLDriver.h"

#include "engine/video/CGLSLShaderHandler.h"
#include "engine/os/Printer.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CProgrammableGLDriver.h"
#include "engine/video/SRenderPass.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vitrel
{
namespace video
{

// Makes this framebuffer the GL target, then brings the state that depends on the target, viewport
// and winding, into line with it. It reports success in each case.
template <class TBase, class TFunctions>
bool CCommonGLDriver<TBase, TFunctions>::CFramebuffer::bind()
{
    auto* driver = static_cast<CCommonGLDriver*>(Driver);
    // Without framebuffer objects there is no name to bind, so the one shared surface is cleared
    // instead: 7 is 1 + 2 + 4, colour, depth and stencil in clearBuffers.
    if (driver->queryFeature(EVDF_FRAMEBUFFER_OBJECT))
        driver->GL.glBindFramebuffer(GL_FRAMEBUFFER, Name);
    else
        driver->clearBuffers(7);
    driver->setViewportImpl(Viewport);
    if (driver->getFlipWinding())
    {
        // The flag goes down first, so that the front face and projection sent next go out with
        // flipping off.
        driver->setFlipWinding(false);
        // Calls the sending helper directly because setFrontFace would return early: the winding
        // in the shadow has not changed, only the flip flag has.
        driver->sendFrontFace(driver->getShadowState().FrontFace);
        // A local copy, so the argument given to setTransform does not alias the matrix the driver
        // holds.
        const core::CMatrix4<float> projection = driver->getTransform(ETS_PROJECTION);
        driver->setTransform(ETS_PROJECTION, projection);
    }
    return true;
}

// Returns null when framebuffer objects are missing or the format has no render buffer
// counterpart. A differing counterpart is logged but still used, so the result may have another
// format than the one asked for.
template <class TBase, class TFunctions>
boost::intrusive_ptr<IRenderBuffer>
CCommonGLDriver<TBase, TFunctions>::createRenderBuffer(const core::dimension2d<int>& size,
                                                       E_PIXEL_FORMAT format)
{
    if (!this->queryFeature(EVDF_FRAMEBUFFER_OBJECT))
        return nullptr;
    const auto rowFormat = static_cast<E_PIXEL_FORMAT>(this->getTextureFormat(format).RenderBufferFormat);
    if (rowFormat == UNKNOWN)
    {
        os::Printer::log("Render buffer format not supported", pixel_format::getName(format), ELL_ERROR);
        return nullptr;
    }
    // Only a notice, unlike the same test in createRenderTarget: a new render buffer can take the
    // substitute format, while an existing texture already has its own.
    if (rowFormat != format)
    {
        char hint[128];
        std::snprintf(hint, sizeof(hint), "using %s instead of %s", pixel_format::getName(rowFormat),
                      pixel_format::getName(format));
        os::Printer::log("Render buffer format not supported", hint, ELL_ERROR);
    }
    return new CRenderBuffer(this, rowFormat, size);
}

// Wraps one mip level of a texture as the colour attachment of a new target. Returns null for a
// null texture, for a format that is not its own render buffer format, and when the attachment is
// refused.
template <class TBase, class TFunctions>
boost::intrusive_ptr<IRenderTarget>
CCommonGLDriver<TBase, TFunctions>::createRenderTarget(const boost::intrusive_ptr<ITexture>& texture,
                                                       std::uint32_t mipLevel)
{
    if (!texture)
        return nullptr;
    const E_PIXEL_FORMAT format = texture->getPixelFormat();
    const auto suggested = static_cast<E_PIXEL_FORMAT>(this->getTextureFormat(format).RenderBufferFormat);
    if (suggested != format)
    {
        char hint[128];
        std::snprintf(hint, sizeof(hint), "%s (%s is suggested instead)", pixel_format::getName(format),
                      pixel_format::getName(suggested));
        os::Printer::log("Texture has an unsupported render target pixel format", hint, ELL_ERROR);
        return nullptr;
    }
    boost::intrusive_ptr<CRenderTarget> target(new CRenderTarget(this));
    // The level is clamped before narrowing to 8 bits: 300 becomes 255, where a bare cast would
    // wrap it to 44. If addTarget fails, the smart pointer releases the new target on return.
    if (!target->addTarget(IRenderTarget::EAT_COLOR, texture, ETCMF_POSITIVE_X,
                           static_cast<std::uint8_t>(std::min<std::uint32_t>(mipLevel, 255))))
        return nullptr;
    return target;
}

// Unlike createRenderTarget, attaches nothing and checks no format; the caller adds the
// attachments to the returned target.
template <class TBase, class TFunctions>
boost::intrusive_ptr<IMultipleRenderTarget> CCommonGLDriver<TBase, TFunctions>::createMultipleRenderTarget()
{
    return new CRenderTarget(this);
}

// The map's entries hold malloc memory that erasing them would not release, so it is freed
// explicitly here.
template <class TBase, class TFunctions>
CCommonGLDriver<TBase, TFunctions>::~CCommonGLDriver()
{
    clearBufferMap();
}

// Setters. Each compares with the shadow first; a change flushes the batch, then goes out.

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setBlendEnable(bool on)
{
    if (on == this->Shadow.BlendEnable)
        return;
    // Batched draws were queued under the old state, so they have to reach GL before it changes.
    // The flush in the other setters has the same purpose, and moving it after the GL call would
    // draw old geometry with new state.
    this->flush();
    // The shadow field is passed along with the new value because nothing in this method assigns
    // it; the other on/off setters that use setCapability do likewise.
    this->setCapability(GL_BLEND, this->Shadow.BlendEnable, on);
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setBlendColor(SColor colour)
{
    if (colour == this->Shadow.BlendColor)
        return;
    this->flush();
    this->sendColor(this->GL.glBlendColor, colour);
    this->Shadow.BlendColor = colour;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setBlendEquation(E_BLEND_EQUATION equation)
{
    if (equation == this->Shadow.BlendEquation)
        return;
    this->flush();
    // The shadow moves only when the helper reports success. After a refusal it still holds the
    // old value, so asking for the same equation again makes another attempt instead of being
    // skipped.
    if (this->sendBlendEquation(equation))
        this->Shadow.BlendEquation = equation;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setBlendFunc(E_BLEND_FACTOR source, E_BLEND_FACTOR destination)
{
    if (source == this->Shadow.BlendSource && destination == this->Shadow.BlendDestination)
        return;
    this->flush();
    // Source and destination travel as a pair: a refusal leaves both shadow factors as they were,
    // so the record never mixes an old factor with a new one.
    if (!this->sendBlendFunc(source, destination))
        return;
    this->Shadow.BlendSource = source;
    this->Shadow.BlendDestination = destination;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setColorMask(bool red, bool green, bool blue, bool alpha)
{
    // Points into the shadow itself, so the four assignments at the end are what records the new
    // mask.
    bool* mask = this->Shadow.ColorMask;
    if (mask[0] == red && mask[1] == green && mask[2] == blue && mask[3] == alpha)
        return;
    this->flush();
    this->GL.glColorMask(red, green, blue, alpha);
    mask[0] = red;
    mask[1] = green;
    mask[2] = blue;
    mask[3] = alpha;
}

// clearBuffers borrows the GL clear colour for its black clears and restores it from the value
// recorded here, so the two must stay in step.
template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setClearColor(SColor colour)
{
    if (colour == this->Shadow.ClearColor)
        return;
    this->flush();
    this->sendColor(this->GL.glClearColor, colour);
    this->Shadow.ClearColor = colour;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setCullFaceEnable(bool on)
{
    if (on == this->Shadow.CullFaceEnable)
        return;
    this->flush();
    this->setCapability(GL_CULL_FACE, this->Shadow.CullFaceEnable, on);
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setCullFace(E_FACE_SIDE side)
{
    if (side == this->Shadow.CullFace)
        return;
    this->flush();
    if (this->sendCullFace(side))
        this->Shadow.CullFace = side;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setFrontFace(E_FACE_WINDING winding)
{
    if (winding == this->Shadow.FrontFace)
        return;
    this->flush();
    // The shadow keeps the winding the caller asked for, which is what CFramebuffer::bind sends
    // again when it turns flipping off.
    if (this->sendFrontFace(winding))
        this->Shadow.FrontFace = winding;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setDepthTestEnable(bool on)
{
    if (on == this->Shadow.DepthTestEnable)
        return;
    this->flush();
    this->setCapability(GL_DEPTH_TEST, this->Shadow.DepthTestEnable, on);
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setDepthFunc(E_COMPARE_FUNC function)
{
    if (function == this->Shadow.DepthFunc)
        return;
    this->flush();
    if (this->sendDepthFunc(function))
        this->Shadow.DepthFunc = function;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setDepthMask(bool on)
{
    if (on == this->Shadow.DepthMask)
        return;
    this->flush();
    this->GL.glDepthMask(on);
    // clearBuffers reads this to decide whether depth writes must be switched on for a clear and
    // off again afterwards.
    this->Shadow.DepthMask = on;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setClearDepth(float depth)
{
    // An exact comparison, so even a tiny difference counts as a change; a NaN equals nothing and
    // would be sent again on each call.
    if (depth == this->Shadow.ClearDepth)
        return;
    this->flush();
    this->GL.glClearDepthf(depth);
    this->Shadow.ClearDepth = depth;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setDepthRange(float nearValue, float farValue)
{
    // GL takes both ends in one call, so a change to either sends the two together.
    if (nearValue == this->Shadow.DepthRangeNear && farValue == this->Shadow.DepthRangeFar)
        return;
    this->flush();
    this->GL.glDepthRangef(nearValue, farValue);
    this->Shadow.DepthRangeNear = nearValue;
    this->Shadow.DepthRangeFar = farValue;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setDitherEnable(bool on)
{
    if (on == this->Shadow.DitherEnable)
        return;
    this->flush();
    this->setCapability(GL_DITHER, this->Shadow.DitherEnable, on);
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setLineWidth(float width)
{
    if (width == this->Shadow.LineWidth)
        return;
    this->flush();
    if (this->sendLineWidth(width))
        this->Shadow.LineWidth = width;
}

// Makes no GL call: the size is only recorded in the shadow. The flush still comes first, so
// batched draws go out while the old size is in place. The two polygon mode setters work the same
// way.
template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setPointSize(float size)
{
    if (size == this->Shadow.PointSize)
        return;
    this->flush();
    this->Shadow.PointSize = size;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setPolygonModeFront(E_POLYGON_MODE mode)
{
    if (mode == this->Shadow.PolygonModeFront)
        return;
    this->flush();
    this->Shadow.PolygonModeFront = mode;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setPolygonModeBack(E_POLYGON_MODE mode)
{
    if (mode == this->Shadow.PolygonModeBack)
        return;
    this->flush();
    this->Shadow.PolygonModeBack = mode;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setPolygonOffsetFillEnable(bool on)
{
    if (on == this->Shadow.PolygonOffsetFillEnable)
        return;
    this->flush();
    this->setCapability(GL_POLYGON_OFFSET_FILL, this->Shadow.PolygonOffsetFillEnable, on);
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setPolygonOffset(float factor, float units)
{
    if (factor == this->Shadow.PolygonOffsetFactor && units == this->Shadow.PolygonOffsetUnits)
        return;
    this->flush();
    this->GL.glPolygonOffset(factor, units);
    this->Shadow.PolygonOffsetFactor = factor;
    this->Shadow.PolygonOffsetUnits = units;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setSampleAlphaToCoverageEnable(bool on)
{
    if (on == this->Shadow.SampleAlphaToCoverageEnable)
        return;
    this->flush();
    this->setCapability(GL_SAMPLE_ALPHA_TO_COVERAGE, this->Shadow.SampleAlphaToCoverageEnable, on);
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setSampleCoverageEnable(bool on)
{
    if (on == this->Shadow.SampleCoverageEnable)
        return;
    this->flush();
    this->setCapability(GL_SAMPLE_COVERAGE, this->Shadow.SampleCoverageEnable, on);
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setSampleCoverageInvert(bool on)
{
    if (on == this->Shadow.SampleCoverageInvert)
        return;
    this->flush();
    // GL sets coverage value and inversion in a single call, so the half that is not changing is
    // taken from the shadow. setSampleCoverageValue does the reverse.
    this->GL.glSampleCoverage(this->Shadow.SampleCoverageValue, on);
    this->Shadow.SampleCoverageInvert = on;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setSampleCoverageValue(float value)
{
    if (value == this->Shadow.SampleCoverageValue)
        return;
    this->flush();
    this->GL.glSampleCoverage(value, this->Shadow.SampleCoverageInvert);
    this->Shadow.SampleCoverageValue = value;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setScissorEnable(bool on)
{
    if (on == this->Shadow.ScissorEnable)
        return;
    this->flush();
    this->setCapability(GL_SCISSOR_TEST, this->Shadow.ScissorEnable, on);
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setScissor(const core::rect<int>& area)
{
    // The rectangle alone does not settle whether GL is up to date. The orientation key stored
    // with the last scissor must match too; when it differs, the same area is sent again.
    const std::uint32_t key = this->getOrientationKey();
    if (area == this->Shadow.Scissor && key == this->Shadow.ScissorKey)
        return;
    this->flush();
    this->sendScissor(area);
    this->Shadow.Scissor = area;
    this->Shadow.ScissorKey = key;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setStencilTestEnable(bool on)
{
    if (on == this->Shadow.StencilTestEnable)
        return;
    this->flush();
    this->setCapability(GL_STENCIL_TEST, this->Shadow.StencilTestEnable, on);
}

// Function, reference and mask go out together, so each of the three setters sends its new value
// with the other two from the shadow. Changing the reference from 1 to 2 under mask 0xFF, for
// example, sends the current function, 2 and 0xFF, and on success records just the reference.
template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setStencilFunc(E_COMPARE_FUNC function)
{
    auto& s = this->Shadow;
    if (function == s.StencilFunc)
        return;
    this->flush();
    if (this->sendStencilFunc(function, s.StencilFuncRef, s.StencilFuncMask))
        s.StencilFunc = function;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setStencilFuncRef(std::uint8_t reference)
{
    auto& s = this->Shadow;
    if (reference == s.StencilFuncRef)
        return;
    this->flush();
    if (this->sendStencilFunc(s.StencilFunc, reference, s.StencilFuncMask))
        s.StencilFuncRef = reference;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setStencilFuncMask(std::uint8_t mask)
{
    auto& s = this->Shadow;
    if (mask == s.StencilFuncMask)
        return;
    this->flush();
    if (this->sendStencilFunc(s.StencilFunc, s.StencilFuncRef, mask))
        s.StencilFuncMask = mask;
}

// The three stencil operations follow the pattern of the stencil function setters: one new value,
// two from the shadow, and only the new one recorded on success.
template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setStencilOpFail(E_STENCIL_OP operation)
{
    auto& s = this->Shadow;
    if (operation == s.StencilOpFail)
        return;
    this->flush();
    if (this->sendStencilOp(operation, s.StencilOpZFail, s.StencilOpZPass))
        s.StencilOpFail = operation;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setStencilOpZFail(E_STENCIL_OP operation)
{
    auto& s = this->Shadow;
    if (operation == s.StencilOpZFail)
        return;
    this->flush();
    if (this->sendStencilOp(s.StencilOpFail, operation, s.StencilOpZPass))
        s.StencilOpZFail = operation;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setStencilOpZPass(E_STENCIL_OP operation)
{
    auto& s = this->Shadow;
    if (operation == s.StencilOpZPass)
        return;
    this->flush();
    if (this->sendStencilOp(s.StencilOpFail, s.StencilOpZFail, operation))
        s.StencilOpZPass = operation;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setStencilMask(std::uint8_t mask)
{
    if (mask == this->Shadow.StencilMask)
        return;
    this->flush();
    this->GL.glStencilMask(mask);
    // clearBuffers restores the GL stencil mask from this value after widening it for a stencil
    // clear.
    this->Shadow.StencilMask = mask;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setClearStencil(std::uint8_t value)
{
    if (value == this->Shadow.ClearStencil)
        return;
    this->flush();
    this->GL.glClearStencil(value);
    this->Shadow.ClearStencil = value;
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setRenderState(const detail::driver::SRenderState& state)
{
    this->applyRenderStateScissor(state);
    this->applyRenderStateNonGrouped(state);
}

// Sends a viewport to GL and, in 2D mode, refits the projection to its size. Unlike the plain
// setters it flushes before comparing, so pending draws go out even when the viewport turns out
// unchanged.
template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::setViewportImpl(const core::rect<int>& viewport)
{
    this->flush();
    auto& s = this->Shadow;
    const std::uint32_t key = this->getOrientationKey();
    if (viewport == s.Viewport && key == s.ViewportKey)
        return;
    int x = 0, y = 0, width = 0, height = 0;
    // Works out the GL rectangle from the viewport. If it reports failure, neither GL nor the
    // shadow is touched, so a later call with the same viewport tries again.
    if (!this->fixUpScreenArea(viewport, x, y, width, height, false, false))
        return;
    this->GL.glViewport(x, y, width, height);
    // Has to be computed before the shadow is overwritten below, or the sizes would always compare
    // equal.
    const bool resized =
        viewport.getWidth() != s.Viewport.getWidth() || viewport.getHeight() != s.Viewport.getHeight();
    s.Viewport = viewport;
    s.ViewportKey = key;
    // The 2D projection depends on width and height only, so a viewport that moves without
    // changing size keeps its matrix.
    if (this->RenderMode == 1 && resized)
        set2DProjection();
}

// Builds the matrix that lets 2D drawing use pixel coordinates with the origin at the top left and
// y pointing down. The size comes from the current render target's viewport, not from the shadow;
// with no target the projection stays as it is.
template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::set2DProjection()
{
    const IRenderTarget* target = this->getCurrentRenderTarget();
    if (!target)
        return;
    const core::rect<int>& viewport = target->getViewport();
    const float width = static_cast<float>(viewport.getWidth());
    const float height = static_cast<float>(viewport.getHeight());
    core::CMatrix4<float> projection;
    float* m = projection.pointer();
    // Clears the whole matrix, so the seven entries set below are the only ones that can be
    // nonzero.
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0f;
    // Gives x' = 2x / width - 1 and y' = 1 - 2y / height. For 800 by 600, (0, 0) goes to (-1, 1),
    // (400, 300) to (0, 0) and (800, 600) to (1, -1); the negative y scale turns the picture
    // upright.
    m[0] = 2.0f / width;
    m[5] = -2.0f / height;
    // Together with m[14] this gives z' = 0.5z + 0.5, so depths from -1 to 1 land in 0 to 1.
    m[10] = 0.5f;
    m[12] = -1.0f;
    m[13] = 1.0f;
    m[14] = 0.5f;
    m[15] = 1.0f;
    this->setTransform(ETS_PROJECTION, projection);
}

// Clears the buffers chosen by mask: 1 is colour, 2 depth, 4 stencil, added together. Before the
// requested clear come two optional black passes, one over the whole framebuffer and one over the
// bars beside a fitted picture. The masks and scissor test altered on the way are then put back
// from the shadow.
template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::clearBuffers(int mask)
{
    this->flush();
    auto& s = this->Shadow;
    GLbitfield bits = 0;
    bool depthMaskRaised = false;
    bool stencilMaskRaised = false;
    if (mask & 1)
        bits |= GL_COLOR_BUFFER_BIT;
    if (mask & 2)
    {
        bits |= GL_DEPTH_BUFFER_BIT;
        // glClear obeys the depth write mask, so with writes off it would leave depth untouched.
        // The shadow stays false, which is why the end of the method can simply switch writes off
        // again.
        if (!s.DepthMask)
        {
            this->GL.glDepthMask(GL_TRUE);
            depthMaskRaised = true;
        }
    }
    if (mask & 4)
    {
        bits |= GL_STENCIL_BUFFER_BIT;
        // A stencil clear changes just the bits the write mask lets through: under 0x0F the upper
        // four bits would survive.
        if (s.StencilMask != 0xFF)
        {
            this->GL.glStencilMask(0xFF);
            stencilMaskRaised = true;
        }
    }
    bool scissorChanged = false;
    // Follows the scissor test as GL really has it while s.ScissorEnable keeps the state to return
    // to; scissorChanged notes that the two may have parted.
    bool scissorOn = s.ScissorEnable;
    if (this->InternalFlags & IVideoDriver::EIF_SCREEN_AREA_SET)
    {
        // The whole framebuffer, margins included, is cleared to black once after the screen area
        // was set.
        if (scissorOn)
        {
            this->GL.glDisable(GL_SCISSOR_TEST);
            scissorOn = false;
            scissorChanged = true;
        }
        // When the recorded colour is already black, GL holds a usable clear colour and two calls
        // are saved. Alpha is not part of the test.
        if (s.ClearColor.getRed() == 0 && s.ClearColor.getGreen() == 0 && s.ClearColor.getBlue() == 0)
            this->GL.glClear(GL_COLOR_BUFFER_BIT);
        else
        {
            this->GL.glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            this->GL.glClear(GL_COLOR_BUFFER_BIT);
            this->sendColor(this->GL.glClearColor, s.ClearColor);
        }
        this->InternalFlags &= ~IVideoDriver::EIF_SCREEN_AREA_SET;
    }
    const IVideoDriver::IFramebuffer* screen = this->getScreenFramebuffer();
    // With a single render target in place and a screen framebuffer present, the clear is taken to
    // go to the screen.
    const bool onScreen = this->getRenderTargetCount() == 1 && screen;
    const bool fitted = onScreen && screen->isFitted();
    bool scissorBoxChanged = false;
    if (fitted && (mask & 1))
    {
        // The screen is shown scaled inside a window of another size: the bars around it are
        // cleared black with every colour clear of the screen, neither buffer of the window
        // keeping them.
        if (!scissorOn)
        {
            this->GL.glEnable(GL_SCISSOR_TEST);
            scissorOn = true;
            scissorChanged = true;
        }
        const int windowWidth = screen->FitWindow.Width;
        const int windowHeight = screen->FitWindow.Height;
        const int px = screen->FitArea.UpperLeftCorner.X;
        const int pw = screen->FitArea.getWidth();
        // The fit area counts y downwards from the top, GL upwards from the bottom, so the lower
        // edge is flipped: in a window 600 high, a lower edge at 550 gives 50.
        const int py = windowHeight - screen->FitArea.LowerRightCorner.Y;
        const int ph = screen->FitArea.getHeight();
        // Left, right, bottom and top bar as x, y, width, height. The side bars take the full
        // height and the others only the picture's width, so none overlap. For a 1000 by 600
        // window with the picture from (100, 50) to (900, 550) they are {0, 0, 100, 600}, {900, 0,
        // 100, 600}, {100, 0, 800, 50} and {100, 550, 800, 50}.
        const int bars[4][4] = {{0, 0, px, windowHeight},
                                {px + pw, 0, windowWidth - px - pw, windowHeight},
                                {px, 0, pw, py},
                                {px, py + ph, pw, windowHeight - py - ph}};
        this->GL.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        for (const auto& bar : bars)
        {
            // A picture that reaches a window edge leaves an empty bar there, and glScissor
            // rejects negative sizes.
            if (bar[2] <= 0 || bar[3] <= 0)
                continue;
            this->GL.glScissor(bar[0], bar[1], bar[2], bar[3]);
            this->GL.glClear(GL_COLOR_BUFFER_BIT);
            // GL now holds a bar's box instead of the shadow's scissor, so the shadow's must be
            // sent again before anything relies on it.
            scissorBoxChanged = true;
        }
        // Restored here because the requested clear further down has to use the caller's colour,
        // not the bars' black.
        this->sendColor(this->GL.glClearColor, s.ClearColor);
    }
    if (bits != 0)
    {
        if (onScreen && (screen->ExtraWidth != 0 || screen->ExtraHeight != 0))
        {
            if (!scissorOn)
            {
                this->GL.glEnable(GL_SCISSOR_TEST);
                scissorOn = true;
                scissorChanged = true;
            }
            // setScissor compares with the shadow, not with GL. If the shadow already held the
            // screen's viewport, it would return early and leave the last bar's box active, so GL
            // is first brought back in line.
            if (scissorBoxChanged)
                this->sendScissor(s.Scissor);
            scissorBoxChanged = false;
            setScissor(screen->getViewport());
        }
        else if (fitted)
        {
            // A clear of depth or stencil alone skips the bars, so the scissor test can still be
            // off at this point.
            if (!scissorOn)
            {
                this->GL.glEnable(GL_SCISSOR_TEST);
                scissorOn = true;
                scissorChanged = true;
            }
            if (!s.ScissorEnable)
            {
                // A clear of the whole screen covers the picture only.
                const int py = screen->FitWindow.Height - screen->FitArea.LowerRightCorner.Y;
                this->GL.glScissor(screen->FitArea.UpperLeftCorner.X, py, screen->FitArea.getWidth(),
                                   screen->FitArea.getHeight());
                scissorBoxChanged = true;
            }
            else if (scissorBoxChanged)
            {
                // The caller's own scissor is on and should limit the clear, but the bars have
                // replaced its box in GL.
                this->sendScissor(s.Scissor);
                scissorBoxChanged = false;
            }
        }
        this->GL.glClear(bits);
    }
    if (scissorBoxChanged)
        this->sendScissor(s.Scissor);
    // Compares the end state, not just whether something changed: a test switched off for the
    // black pass and on again for the bars needs no further call. The shadow already holds the
    // right value, so only GL is told.
    if (scissorChanged && scissorOn != s.ScissorEnable)
        this->sendCapability(GL_SCISSOR_TEST, s.ScissorEnable);
    if (depthMaskRaised)
        this->GL.glDepthMask(GL_FALSE);
    if (stencilMaskRaised)
        this->GL.glStencilMask(s.StencilMask);
}

// Applies the render state of the first pass of the current technique; further passes are not
// touched. A null renderer, a missing technique or one without passes leaves the driver's state
// alone.
template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::commitMaterialRenderer(CMaterialRenderer* renderer)
{
    if (!renderer)
        return;
    CMaterialRenderer::STechnique* technique = renderer->getTechnique(this->CurrentTechnique);
    if (!technique || technique->PassCount == 0)
        return;
    SRenderPass& pass = technique->Passes[0];
    detail::apply(pass.RenderState, *this);
    // Reset only after the state has been applied, so nothing still marked as changed is dropped
    // unsent.
    pass.RenderStateChanged = 0;
}

template <class TBase, class TFunctions>
boost::intrusive_ptr<IBuffer>
CCommonGLDriver<TBase, TFunctions>::createBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, std::uint32_t size,
                                                 void* data, bool takeOwnership)
{
    // The flag passes ownership of data to the buffer; with 0 it stays with the caller, who must
    // not expect the buffer to release it.
    return boost::intrusive_ptr<IBuffer>(
        new CBuffer(this, type, usage, size, data, takeOwnership ? IBuffer::EBF_OWNS_DATA : 0));
}

// Keeps a client-side copy of a buffer's contents under its GL name, for ReloadbufferMap to
// upload. The first registration wins: a name already present keeps its old copy, so new contents
// need unregisterBufferMap first. If memory runs out, the buffer is silently left unregistered.
template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::registerBufferMap(std::uint32_t name, std::uint32_t target,
                                                           std::uint32_t usage, std::uint32_t size,
                                                           const void* data)
{
    if (BufferMap.count(name) != 0)
        return;
    SBufferMapEntry entry;
    entry.Name = name;
    entry.Target = target;
    entry.Usage = usage;
    entry.Size = size;
    // malloc(0) may return null, which the next test would take for a failure, so an empty buffer
    // gets one byte while entry.Size stays 0.
    entry.Data = std::malloc(size != 0 ? size : 1);
    if (!entry.Data)
        return;
    if (data && size != 0)
        std::memcpy(entry.Data, data, size);
    BufferMap.emplace(name, entry);
}

// Gives each registered buffer its storage and contents again from the client copy, under the same
// name, target and usage. It binds as it goes and does not restore earlier bindings, so the last
// buffer visited for a target stays bound there.
template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::ReloadbufferMap()
{
    for (const auto& item : BufferMap)
    {
        const SBufferMapEntry& entry = item.second;
        this->GL.glBindBuffer(entry.Target, entry.Name);
        this->GL.glBufferData(entry.Target, static_cast<GLsizeiptr>(entry.Size), entry.Data, entry.Usage);
    }
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::unregisterBufferMap(std::uint32_t name)
{
    auto found = BufferMap.find(name);
    if (found == BufferMap.end())
        return;
    // Entries are copied into the map by value with a bare pointer, so erasing one frees nothing.
    // The memory has to be released first, while the iterator is still valid. An unknown name
    // returns above without effect.
    std::free(found->second.Data);
    BufferMap.erase(found);
}

template <class TBase, class TFunctions>
void CCommonGLDriver<TBase, TFunctions>::clearBufferMap()
{
    for (auto& item : BufferMap)
        std::free(item.second.Data);
    // Emptying the map after the frees leaves no dangling pointers behind, so a second call finds
    // nothing to free.
    BufferMap.clear();
}

// The member definitions live in this source file, so other sources can link only against
// combinations instantiated here. A driver with another base or function set needs its own line.
template class CCommonGLDriver<CProgrammableGLDriver<CGLSLShaderHandler>,
                               detail::CProgrammableGLFunctionPointerSet>;

} // namespace video
} // namespace vitrel
