/*
 * Manages off-screen drawing: render buffers, render targets built from attachments, and reading
 * the picture back as an image. Attaching only checks and records objects in slots; the OpenGL
 * framebuffer is put together later, in bind(), when the slots have changed or an attached object
 * has lost its OpenGL name. Without framebuffer objects, drawing goes to the current framebuffer
 * and unbind() copies it into a colour texture. Binding a target also turns on the driver's
 * flipped winding, which createScreenShot consults to decide the row order. Render buffers and
 * targets register plain pointers with the driver and must leave its lists before they die.
 */
#include "engine/video/CCommonGLDriverBase.h"

#include "engine/os/Printer.h"
#include "engine/video/CImage.h"

#include <algorithm>
#include <vector>

namespace vitrel
{
namespace video
{

namespace
{

/// Messages of `glCheckFramebufferStatus`, by result minus GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT.
const char* const FramebufferStatusMessages[8] = {
    "Some attachments are incomplete", "Some attachments are missing",           nullptr,
    "Dimensions are not the same",     "Some attachments formats are not legal", "Draw buffer is not set",
    "Read buffer is not set",          "Framebuffer objects are not supported"};

// DEPTH24_STENCIL8 keeps depth and stencil in one object. setTarget uses this to insist that both
// slots then hold that same object.
bool isPacked(E_PIXEL_FORMAT format)
{
    return format == DEPTH24_STENCIL8;
}

// Halves each side once per level and stops at 1. A 256x64 texture at level 7 gives 2 and 0 by
// shifting, so the result is 2x1.
core::dimension2d<int> levelSize(const ITexture& texture, std::uint8_t level)
{
    const int width = static_cast<int>(texture.getWidth() >> level);
    const int height = static_cast<int>(texture.getHeight() >> level);
    return core::dimension2d<int>(std::max(width, 1), std::max(height, 1));
}

/// Re-sends the projection so that `fixUpProjectionMatrix` applies the current flip.
void resendProjection(CCommonGLDriverBase& driver)
{
    const core::CMatrix4<float> projection = driver.getTransform(ETS_PROJECTION);
    driver.setTransform(ETS_PROJECTION, projection);
}

} // namespace

// Render buffers.

CCommonGLDriverBase::CRenderBufferBase::CRenderBufferBase(CCommonGLDriverBase* driver, E_PIXEL_FORMAT format,
                                                          const core::dimension2d<int>& size)
    : IRenderBuffer(format, size), Driver(driver)
{
    // The driver's list holds a plain pointer and no reference, so the destructor has to take it
    // out again.
    Driver->RenderBuffers.push_back(this);
}

CCommonGLDriverBase::CRenderBufferBase::~CRenderBufferBase()
{
    // Without a driver there is no list to leave and no way to reach OpenGL, so nothing is left to
    // do.
    if (!Driver)
        return;
    unbind();
    std::vector<CRenderBufferBase*>& list = Driver->RenderBuffers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Name goes to 0 even when there is no driver to delete it with. A later compile() then makes a
// new object, and isReady() reports a target using this buffer as not ready.
void CCommonGLDriverBase::CRenderBufferBase::unbind()
{
    if (Name != 0 && Driver)
        Driver->GL.glDeleteRenderbuffers(1, &Name);
    Name = 0;
}

// Creates the object and its storage on first use. A Name other than 0 means the storage exists,
// so compileAttachment can call this each time without cost. The buffer is bound first because
// glRenderbufferStorage acts on the bound one.
void CCommonGLDriverBase::CRenderBufferBase::compile()
{
    if (Name != 0 || !Driver)
        return;
    Driver->GL.glGenRenderbuffers(1, &Name);
    Driver->GL.glBindRenderbuffer(GL_RENDERBUFFER, Name);
    Driver->GL.glRenderbufferStorage(GL_RENDERBUFFER, Driver->getTextureFormat(Format).StorageFormat,
                                     Size.Width, Size.Height);
}

// Render targets.

E_PIXEL_FORMAT CCommonGLDriverBase::CRenderTargetBase::SAttachment::format() const
{
    if (Kind == EK_TEXTURE)
        return Texture->getPixelFormat();
    if (Kind == EK_RENDER_BUFFER)
        return Buffer->getPixelFormat();
    // An empty slot reports UNKNOWN, which isPacked rejects. setTarget can therefore test the
    // format of a slot without first asking whether it is filled.
    return UNKNOWN;
}

// The size -1x-1 means "not decided yet"; setTarget replaces it with the size of the first
// attachment it accepts.
CCommonGLDriverBase::CRenderTargetBase::CRenderTargetBase(CCommonGLDriverBase* driver)
    : IMultipleRenderTarget(driver, core::dimension2d<int>(-1, -1)), GLDriver(driver)
{
    GLDriver->RenderTargets.push_back(this);
}

CCommonGLDriverBase::CRenderTargetBase::~CRenderTargetBase()
{
    if (!GLDriver)
        return;
    detach();
}

// Cuts the target loose from its driver: the framebuffer is deleted, the list entry removed and
// GLDriver set to null. After that bind() and the attach methods return false, and a second call,
// such as the destructor's, does nothing.
void CCommonGLDriverBase::CRenderTargetBase::detach()
{
    if (!GLDriver)
        return;
    if (Name != 0)
        GLDriver->GL.glDeleteFramebuffers(1, &Name);
    Name = 0;
    std::vector<CRenderTargetBase*>& list = GLDriver->RenderTargets;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    GLDriver = nullptr;
}

// Checks a new attachment against those already present and returns its slot, emptied, for the
// caller to fill. A negative index adds, any other index replaces. Null means refusal. The caller
// must fill the slot at once, because for an added colour ColorCount already includes it.
CCommonGLDriverBase::CRenderTargetBase::SAttachment*
CCommonGLDriverBase::CRenderTargetBase::setTarget(E_ATTACHMENT_TYPE type, E_PIXEL_FORMAT format,
                                                  const core::dimension2d<int>& size, const void* object,
                                                  std::int32_t index)
{
    // The size check holds for replacements too, even of a sole attachment. removeTarget leaves
    // Size alone, so a target that has been emptied still asks for its earlier size.
    const bool sizeUnset = Size.Width == -1 && Size.Height == -1;
    if (!sizeUnset && Size != size)
    {
        os::Printer::logf(ELL_ERROR, "render target attachment size %dx%d does not match the target's %dx%d",
                          size.Width, size.Height, Size.Width, Size.Height);
        return nullptr;
    }
    const bool adding = index < 0;
    SAttachment* slot = nullptr;
    switch (type)
    {
    case EAT_COLOR:
        if (adding)
        {
            if (ColorCount >= GLDriver->getMaxColorAttachments())
            {
                os::Printer::log("Color attachment overflow!", ELL_WARNING);
                return nullptr;
            }
            // The first colour attachment sets ColorFormat, and those added after it must have the
            // same format.
            if (ColorCount > 0 && format != ColorFormat)
            {
                os::Printer::log("color attachment format does not match the other color attachments",
                                 ELL_ERROR);
                return nullptr;
            }
            ColorFormat = static_cast<std::uint8_t>(format);
            slot = &Colors[ColorCount++];
            break;
        }
        // Replacing cannot append: with two colour attachments the indexes 0 and 1 are valid, and
        // 2 is refused.
        if (static_cast<std::uint32_t>(index) >= ColorCount)
        {
            os::Printer::log("color attachment index out of bounds", ELL_INFORMATION);
            return nullptr;
        }
        // A sole colour attachment may be replaced by one of another format, since there is no
        // other colour to match. With two or more, the shared format has to stay.
        if (ColorCount == 1)
            ColorFormat = static_cast<std::uint8_t>(format);
        else if (format != ColorFormat)
        {
            os::Printer::log("color attachment format does not match the other color attachments", ELL_ERROR);
            return nullptr;
        }
        slot = &Colors[index];
        break;
    case EAT_DEPTH:
        if (adding && !Depth.empty())
        {
            os::Printer::log("depth attachement already added", ELL_ERROR);
            return nullptr;
        }
        // A packed object serves depth and stencil together, so it may join a filled stencil slot
        // only if that slot holds the very same object. A different packed object is refused.
        if (isPacked(format) && !Stencil.empty() && Stencil.object() != object)
        {
            os::Printer::log(
                "invalid packed depth stencil attachment (does not match added stencil attachment)",
                ELL_ERROR);
            return nullptr;
        }
        // The opposite case: a plain depth format cannot sit beside a packed object in the stencil
        // slot. An empty stencil slot passes, because its format is UNKNOWN.
        if (!isPacked(format) && isPacked(Stencil.format()))
        {
            os::Printer::log(
                "invalid depth attachment (does not match added packed depth stencil attachment)", ELL_ERROR);
            return nullptr;
        }
        slot = &Depth;
        break;
    case EAT_STENCIL:
        if (adding && !Stencil.empty())
        {
            os::Printer::log("depth attachement already added", ELL_ERROR);
            return nullptr;
        }
        // Same rules as for depth, with the two slots exchanged. A packed object added first as
        // depth and then as stencil is accepted, as both slots then share it.
        if (isPacked(format) && !Depth.empty() && Depth.object() != object)
        {
            os::Printer::log(
                "invalid packed depth stencil attachment (does not match added depth attachment)", ELL_ERROR);
            return nullptr;
        }
        if (!isPacked(format) && isPacked(Depth.format()))
        {
            os::Printer::log(
                "invalid stencil attachment (does not match added packed depth stencil attachment)",
                ELL_ERROR);
            return nullptr;
        }
        slot = &Stencil;
        break;
    case EAT_DEPTH_STENCIL:
        if (!isPacked(format))
        {
            os::Printer::log("invalid depth stencil pixel format", ELL_ERROR);
            return nullptr;
        }
        // Adding a pair needs both slots empty. Replacing empties the stencil slot here and the
        // depth slot at the end; the caller then fills Depth and copies it into Stencil.
        if (!Depth.empty() || !Stencil.empty())
        {
            if (adding)
            {
                os::Printer::log("depth or stencil attachment already added", ELL_ERROR);
                return nullptr;
            }
            Stencil.release();
        }
        slot = &Depth;
        break;
    default:
        os::Printer::logf(ELL_ERROR, "render target attachment type %u is unknown",
                          static_cast<unsigned>(type));
        return nullptr;
    }
    // The size is fixed only once an attachment is accepted, so a refusal changes nothing.
    if (sizeUnset)
    {
        Size = size;
        setViewport(core::rect<int>(0, 0, size.Width, size.Height));
    }
    // Clears what the slot held before, so that a switch from a texture to a render buffer does
    // not leave the old texture referenced.
    slot->release();
    // Makes the next bind() attach the slots again, even when all the objects already have their
    // OpenGL names.
    NeedsCompile = 1;
    return slot;
}

bool CCommonGLDriverBase::CRenderTargetBase::attachBuffer(E_ATTACHMENT_TYPE type,
                                                          const boost::intrusive_ptr<IRenderBuffer>& buffer,
                                                          std::int32_t index)
{
    // Render buffers can be used only through framebuffer objects, so without that feature they
    // are refused, for colour as well.
    if (!buffer || !GLDriver || !GLDriver->queryFeature(EVDF_FRAMEBUFFER_OBJECT))
        return false;
    SAttachment* slot = setTarget(type, buffer->getPixelFormat(), buffer->getSize(), buffer.get(), index);
    if (!slot)
        return false;
    slot->Kind = SAttachment::EK_RENDER_BUFFER;
    slot->Buffer = buffer;
    // Both slots now name one object. getTargetCount and removeTarget recognise a packed pair by
    // exactly this.
    if (type == EAT_DEPTH_STENCIL)
        Stencil = *slot;
    return true;
}

bool CCommonGLDriverBase::CRenderTargetBase::attachTexture(E_ATTACHMENT_TYPE type,
                                                           const boost::intrusive_ptr<ITexture>& texture,
                                                           E_TEXTURE_CUBE_MAP_FACE face, std::uint8_t level,
                                                           std::int32_t index)
{
    // A colour texture is accepted even without framebuffer objects, because unbind() can then
    // fill it by copying. Depth and stencil have no such fallback.
    if (!texture || !GLDriver || texture->getType() == ETT_3D ||
        (type != EAT_COLOR && !GLDriver->queryFeature(EVDF_FRAMEBUFFER_OBJECT)))
        return false;
    // The size compared is that of the chosen level, not of the whole texture: level 1 of a
    // 512x512 texture fits a 256x256 target.
    SAttachment* slot =
        setTarget(type, texture->getPixelFormat(), levelSize(*texture, level), texture.get(), index);
    if (!slot)
        return false;
    slot->Kind = SAttachment::EK_TEXTURE;
    slot->Face = static_cast<std::uint8_t>(face);
    slot->Level = level;
    slot->Texture = texture;
    if (type == EAT_DEPTH_STENCIL)
        Stencil = *slot;
    return true;
}

bool CCommonGLDriverBase::CRenderTargetBase::addTarget(E_ATTACHMENT_TYPE type,
                                                       const boost::intrusive_ptr<IRenderBuffer>& buffer)
{
    return attachBuffer(type, buffer, -1);
}

bool CCommonGLDriverBase::CRenderTargetBase::addTarget(E_ATTACHMENT_TYPE type,
                                                       const boost::intrusive_ptr<ITexture>& texture,
                                                       E_TEXTURE_CUBE_MAP_FACE face, std::uint8_t level)
{
    return attachTexture(type, texture, face, level, -1);
}

bool CCommonGLDriverBase::CRenderTargetBase::setTarget(E_ATTACHMENT_TYPE type,
                                                       const boost::intrusive_ptr<IRenderBuffer>& buffer,
                                                       std::uint32_t index)
{
    // Negative indexes mean "add" further down, so large values are held at the highest positive
    // one. Without this, 0xFFFFFFFF would turn into -1 and append an attachment; now it fails the
    // bounds check for colours.
    return attachBuffer(type, buffer, static_cast<std::int32_t>(std::min<std::uint32_t>(index, 0x7FFFFFFF)));
}

bool CCommonGLDriverBase::CRenderTargetBase::setTarget(E_ATTACHMENT_TYPE type,
                                                       const boost::intrusive_ptr<ITexture>& texture,
                                                       E_TEXTURE_CUBE_MAP_FACE face, std::uint8_t level,
                                                       std::uint32_t index)
{
    return attachTexture(type, texture, face, level,
                         static_cast<std::int32_t>(std::min<std::uint32_t>(index, 0x7FFFFFFF)));
}

std::uint32_t CCommonGLDriverBase::CRenderTargetBase::getTargetCount(E_ATTACHMENT_TYPE type) const
{
    switch (type)
    {
    case EAT_COLOR:
        return ColorCount;
    case EAT_DEPTH:
        return Depth.empty() ? 0u : 1u;
    case EAT_STENCIL:
        return Stencil.empty() ? 0u : 1u;
    case EAT_DEPTH_STENCIL:
        // Counts a pair when both slots hold the same object, whether it came as EAT_DEPTH_STENCIL
        // or was attached to each slot in turn. The same object is also counted under EAT_DEPTH
        // and under EAT_STENCIL.
        return !Depth.empty() && Depth.object() == Stencil.object() ? 1u : 0u;
    default:
        return 0;
    }
}

bool CCommonGLDriverBase::CRenderTargetBase::removeTarget(E_ATTACHMENT_TYPE type, std::uint32_t index)
{
    switch (type)
    {
    case EAT_COLOR:
        if (index >= ColorCount)
            return false;
        // Closes the gap and keeps the order: removing index 0 of three moves 1 to 0 and 2 to 1.
        // Attachments behind the removed one therefore change their index.
        for (std::uint32_t i = index; i + 1 < ColorCount; ++i)
            Colors[i] = Colors[i + 1];
        // After the shift the last slot still repeats its neighbour, or holds the removed
        // attachment itself; releasing it drops that extra reference.
        Colors[--ColorCount].release();
        break;
    case EAT_DEPTH:
        Depth.release();
        break;
    case EAT_STENCIL:
        Stencil.release();
        break;
    case EAT_DEPTH_STENCIL:
        // Two separate depth and stencil objects are not a pair and must be removed one at a time.
        if (Depth.empty() || Depth.object() != Stencil.object())
            return false;
        Depth.release();
        Stencil.release();
        break;
    default:
        return false;
    }
    NeedsCompile = 1;
    return true;
}

// Asks whether each attached object still has an OpenGL name. An object that was unbound since the
// last bind() has Name 0, and attaching it again is what gives it a new one. Empty slots count as
// ready.
bool CCommonGLDriverBase::CRenderTargetBase::isReady() const
{
    auto ready = [](const SAttachment& attachment)
    {
        if (attachment.Kind == SAttachment::EK_TEXTURE)
            return static_cast<const CTextureBase*>(attachment.Texture.get())->getGLName() != 0;
        if (attachment.Kind == SAttachment::EK_RENDER_BUFFER)
            return static_cast<const CRenderBufferBase*>(attachment.Buffer.get())->getGLName() != 0;
        return true;
    };
    for (std::uint32_t i = 0; i < ColorCount; ++i)
        if (!ready(Colors[i]))
            return false;
    return ready(Depth) && ready(Stencil);
}

void CCommonGLDriverBase::CRenderTargetBase::compileAttachment(GLenum point, const SAttachment& attachment)
{
    auto& gl = GLDriver->GL;
    if (attachment.Kind == SAttachment::EK_RENDER_BUFFER)
    {
        // The cast is unchecked, here and for textures below, so attachments must be objects made
        // by this family of drivers.
        auto* buffer = static_cast<CRenderBufferBase*>(attachment.Buffer.get());
        buffer->compile();
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, buffer->getGLName());
        return;
    }
    if (attachment.Kind != SAttachment::EK_TEXTURE)
        return;
    auto* texture = static_cast<CTextureBase*>(attachment.Texture.get());
    // Bound on the scratch unit first so that it has its OpenGL object and data.
    if (texture->getDirty() != 0 || texture->getGLName() == 0)
        GLDriver->setTexture(GLDriver->getScratchTextureUnit(), texture, texture->getType());
    // The six cube map face targets have consecutive values, so face 2 gives
    // GL_TEXTURE_CUBE_MAP_POSITIVE_X + 2, which is the positive Y face. Other textures attach with
    // their own target.
    const GLenum target = texture->getType() == ETT_CUBE_MAP
                              ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + attachment.Face
                              : texture->getTarget();
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, point, target, texture->getGLName(), attachment.Level);
}

bool CCommonGLDriverBase::CRenderTargetBase::bind()
{
    if (!GLDriver)
        return false;
    GLDriver->setViewportImpl(Viewport);
    auto& gl = GLDriver->GL;
    if (GLDriver->queryFeature(EVDF_FRAMEBUFFER_OBJECT))
    {
        // Attaching and checking are skipped while nothing has changed, which leaves a single
        // glBindFramebuffer for the usual switch of targets.
        if (NeedsCompile || !isReady())
        {
            if (Name == 0)
                gl.glGenFramebuffers(1, &Name);
            gl.glBindFramebuffer(GL_FRAMEBUFFER, Name);
            for (std::uint32_t i = 0; i < ColorCount; ++i)
                compileAttachment(GL_COLOR_ATTACHMENT0 + i, Colors[i]);
            if (!Depth.empty())
                compileAttachment(GL_DEPTH_ATTACHMENT, Depth);
            if (!Stencil.empty())
                compileAttachment(GL_STENCIL_ATTACHMENT, Stencil);
            const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
            // The subtraction is unsigned. GL_FRAMEBUFFER_COMPLETE lies one below the base, so it
            // wraps to 0xFFFFFFFF and fails the test for 8 entries, and nothing is logged.
            // GL_FRAMEBUFFER_UNSUPPORTED lies 7 above and picks the last message.
            const std::uint32_t message = status - GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT;
            if (message < 8 && FramebufferStatusMessages[message])
                os::Printer::log(FramebufferStatusMessages[message], ELL_ERROR);
            // Cleared whatever the status was, so a problem is logged when the attachments are
            // compiled and not again at each later bind while they stay ready.
            NeedsCompile = 0;
        }
        gl.glBindFramebuffer(GL_FRAMEBUFFER, Name);
    }
    // Going from one render target to another finds the flip already on and sends nothing.
    // Otherwise the flag is set first, because the projection sent afterwards is fixed up
    // according to it.
    if (!GLDriver->getFlipWinding())
    {
        GLDriver->setFlipWinding(true);
        GLDriver->sendFrontFace(GLDriver->getShadowState().FrontFace);
        resendProjection(*GLDriver);
    }
    return true;
}

void CCommonGLDriverBase::CRenderTargetBase::unbind()
{
    if (!GLDriver)
        return;
    // With framebuffer objects the drawing is already in the attachments, so there is nothing to
    // copy.
    if (GLDriver->queryFeature(EVDF_FRAMEBUFFER_OBJECT))
        return;
    for (std::uint32_t i = 0; i < ColorCount; ++i)
    {
        if (Colors[i].Kind != SAttachment::EK_TEXTURE)
            continue;
        auto* texture = static_cast<CTextureBase*>(Colors[i].Texture.get());
        const std::uint32_t unit = GLDriver->getScratchTextureUnit();
        GLDriver->setTexture(unit, texture, texture->getType());
        // setTexture returns without switching units when the texture is already in that slot and
        // not dirty, so the unit is made active here. The copy below writes to the texture of the
        // active unit.
        GLDriver->activateTextureUnit(unit);
        // Copies a rectangle of the texture's size from the framebuffer's lower left corner into
        // level 0. The return after it means that the first colour texture alone receives the
        // picture.
        GLDriver->GL.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0,
                                         static_cast<GLsizei>(texture->getWidth()),
                                         static_cast<GLsizei>(texture->getHeight()));
        return;
    }
}

// Screenshots.

boost::intrusive_ptr<CImage> CCommonGLDriverBase::createScreenShot()
{
    flush();
    IRenderTarget* target = getCurrentRenderTarget();
    if (!target)
        return nullptr;
    // The screen is read in its framebuffer's own orientation.
    struct SOrientationRestore
    {
        IVideoDriver* Driver;
        E_ORIENTATION Saved;
        bool Active;
        // Runs on each way out of the function, the early returns with null included, so the
        // caller's orientation comes back in all cases.
        ~SOrientationRestore()
        {
            if (Active)
                Driver->setOrientation(Saved);
        }
    } restore{this, Orientation, RenderTargetStack.size() == 1};
    if (restore.Active)
        setOrientation(EOO_0);

    // Read after the change of orientation, so that the image gets the size that belongs to the
    // orientation being read.
    const core::dimension2d<int> size = getCurrentRenderTarget()->getSize();
    if (size.Width <= 0 || size.Height <= 0)
        return nullptr;
    boost::intrusive_ptr<CImage> image(new CImage(R8G8B8, size));
    std::uint8_t* pixels = image->getData();
    if (!pixels)
        return nullptr;

    int x = 0, y = 0, width = 0, height = 0;
    // Turns the image's rectangle into the framebuffer area that shows it. The area may differ in
    // size from the image, which selects the scaled copy further down.
    fixUpScreenArea(core::rect<int>(0, 0, size.Width, size.Height), x, y, width, height, false, false);
    // Also protects the buffer size below, where a negative value cast to std::size_t would become
    // huge.
    if (width <= 0 || height <= 0)
        return nullptr;
    // RGBA rows are always a multiple of 4 bytes, so the default pack alignment fits them.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4u;
    std::vector<std::uint8_t> rgba(rowBytes * static_cast<std::size_t>(height));
    // OpenGL ES 2 accepts GL_RGBA with GL_UNSIGNED_BYTE whatever the framebuffer's own format. The
    // copies below take the first three bytes of each pixel and drop alpha.
    GL.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());

    // OpenGL reads bottom row first. A texture target holds its picture flipped already (its top
    // row is OpenGL's row 0), so only the screen's rows are reversed.
    const bool reverse = !FlipWinding;
    if (width != size.Width || height != size.Height)
    {
        // The screen is shown scaled in its window: each pixel of the image takes the window
        // pixel under its centre.
        for (int imageRow = 0; imageRow < size.Height; ++imageRow)
        {
            // Counts from the bottom for the screen, as the pixels were read: in an image 600
            // high, image row 0 takes row 599.
            const int row = reverse ? size.Height - 1 - imageRow : imageRow;
            // This is (row + 0.5) * height / size.Height in whole numbers. Row 1 of 4 in an area 8
            // high gives 3 * 8 / 8 = 3, and the last row gives 7, so the result stays below
            // height. The 2LL factors keep the products in 64 bits.
            const int sourceRow = static_cast<int>((2LL * row + 1) * height / (2LL * size.Height));
            const std::uint8_t* source = rgba.data() + static_cast<std::size_t>(sourceRow) * rowBytes;
            // Steps by the image's own pitch, since its rows need not be exactly three bytes per
            // pixel long.
            std::uint8_t* destination = pixels + static_cast<std::size_t>(imageRow) * image->getPitch();
            for (int column = 0; column < size.Width; ++column)
            {
                const int sourceColumn = static_cast<int>((2LL * column + 1) * width / (2LL * size.Width));
                destination[column * 3] = source[sourceColumn * 4];
                destination[column * 3 + 1] = source[sourceColumn * 4 + 1];
                destination[column * 3 + 2] = source[sourceColumn * 4 + 2];
            }
        }
        return image;
    }
    const int rows = std::min(height, size.Height);
    const int columns = std::min(width, size.Width);
    for (int row = 0; row < rows; ++row)
    {
        const std::uint8_t* source = rgba.data() + static_cast<std::size_t>(row) * rowBytes;
        // For the screen the first row read is the bottom one, so with 600 rows it lands in image
        // row 599.
        const int destinationRow = reverse ? rows - 1 - row : row;
        std::uint8_t* destination = pixels + static_cast<std::size_t>(destinationRow) * image->getPitch();
        for (int column = 0; column < columns; ++column)
        {
            destination[column * 3] = source[column * 4];
            destination[column * 3 + 1] = source[column * 4 + 1];
            destination[column * 3 + 2] = source[column * 4 + 2];
        }
    }
    return image;
}

} // namespace video
} // namespace vitrel
