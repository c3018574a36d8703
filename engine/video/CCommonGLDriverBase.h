#pragma once

#include "engine/core/matrix4.h"
#include "engine/video/CProgrammableGLFunctionPointerSet.h"
#include "engine/video/E_GL_EXTENSION.h"
#include "engine/video/IBuffer.h"
#include "engine/video/IMultipleRenderTarget.h"
#include "engine/video/IRenderBuffer.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"
#include "engine/video/SDriverRenderState.h"

#include <bitset>
#include <cstdint>
#include <vector>

namespace vitrel
{
namespace video
{

class CCommonGLDriverBase;

namespace detail
{
/// The function table OpenGL objects of `driver` call through: the driver's own for an OpenGL
/// driver, else the process default.
const CProgrammableGLFunctionPointerSet& getGLFunctions(const IVideoDriver* driver);

/// Applies the render state of a material pass through the shadow of `driver`, sending only what
/// differs. Does not flush: the draw path calls it where no batch is pending.
void apply(const renderpass::SRenderState& state, CCommonGLDriverBase& driver);
} // namespace detail

/// What the OpenGL drivers share below their function table: the render-state shadow, the six
/// fixed-function transforms, the bound-texture and bound-buffer shadows, the extension set, the
/// texture-format table, and the driver's probe results. Main thread only; every OpenGL call goes
/// through `GL`, the driver's own copy of the function table.
class CCommonGLDriverBase : public IVideoDriver
{
public:
    /// How textures and render buffers of one pixel format are made in OpenGL.
    struct STextureFormat
    {
        /// The format texture data is converted to before upload; 40 when it cannot be a texture.
        std::uint16_t UploadFormat = 40;
        /// The format of a render buffer asked for in this format; 40 when none can be made.
        std::uint16_t RenderBufferFormat = 40;
        /// Internal (or compressed) format; 0 where OpenGL has none, -1 for an always-converted one.
        std::int32_t InternalFormat = 0;
        std::int32_t Format = 0;
        std::int32_t Type = 0;
        /// Sized format for render-buffer storage; 0 where none.
        std::uint32_t StorageFormat = 0;
    };

    using ExtensionSet = std::bitset<EGLE_COUNT>;

    /// Rows 0-39 of the texture-format table for a context offering `extensions`; with `log`, the
    /// three S3TC lines are logged as the table is filled.
    static void fillTextureFormatTable(const ExtensionSet& extensions, STextureFormat* table, bool log);

    /// The window framebuffer: its OpenGL name (0, the default framebuffer, unless set-up found
    /// another bound) and the screen area inside it.
    class CFramebufferBase : public IFramebuffer
    {
    public:
        CFramebufferBase(CCommonGLDriverBase* driver, const core::dimension2d<int>& size, std::uint32_t name)
            : IFramebuffer(driver, size), Name(name)
        {
        }
        void unbind() override {}
        std::uint32_t getName() const { return Name; }

    protected:
        std::uint32_t Name;
    };

    /// Storage for a render-to-texture target: the OpenGL render buffer is made (with the storage
    /// format of its pixel format's row) when a target first uses it. Lives in the driver's list of
    /// render buffers from construction to destruction.
    class CRenderBufferBase : public IRenderBuffer
    {
    public:
        CRenderBufferBase(CCommonGLDriverBase* driver, E_PIXEL_FORMAT format,
                          const core::dimension2d<int>& size);
        /// Deletes the OpenGL render buffer and leaves the driver's list.
        ~CRenderBufferBase() override;
        /// Deletes the OpenGL render buffer; the next use makes a new one.
        void unbind();
        /// Forgets the OpenGL name without deleting it (its context is gone).
        void resetBind() { Name = 0; }
        /// Deletes the OpenGL render buffer and forgets the driver, which is going away.
        void detach()
        {
            unbind();
            Driver = nullptr;
        }
        std::uint32_t getGLName() const { return Name; }
        /// Makes the OpenGL render buffer with its storage when there is none yet.
        void compile();

    protected:
        CCommonGLDriverBase* Driver;
        std::uint32_t Name = 0;
    };

    /// A render-to-texture target: up to `getMaxColorAttachments()` colour attachments, a depth
    /// and a stencil attachment (a packed depth-stencil object sits in both), compiled into an
    /// OpenGL framebuffer object at the first bind after any change. Binding it flips the picture
    /// vertically and inverts the front-face winding; binding the screen undoes both. Without
    /// framebuffer objects the screen is copied into the first texture when it is unbound.
    class CRenderTargetBase : public IMultipleRenderTarget
    {
    public:
        /// One attachment: kind 0 texture, 1 render buffer, 255 empty.
        struct SAttachment
        {
            enum : std::uint8_t
            {
                EK_TEXTURE = 0,
                EK_RENDER_BUFFER = 1,
                EK_EMPTY = 255
            };
            std::uint8_t Kind = EK_EMPTY;
            std::uint8_t Face = 0;
            std::uint8_t Level = 0;
            boost::intrusive_ptr<ITexture> Texture;
            boost::intrusive_ptr<IRenderBuffer> Buffer;

            bool empty() const { return Kind == EK_EMPTY; }
            /// The attached object, whichever kind it is (null when empty).
            const void* object() const
            {
                return Kind == EK_TEXTURE ? static_cast<const void*>(Texture.get())
                                          : static_cast<const void*>(Buffer.get());
            }
            E_PIXEL_FORMAT format() const;
            void release() { *this = SAttachment(); }
        };

        /// Size (-1, -1) until the first attachment fixes it.
        explicit CRenderTargetBase(CCommonGLDriverBase* driver);
        /// Deletes the OpenGL framebuffer and releases every attachment.
        ~CRenderTargetBase() override;

        E_PIXEL_FORMAT getColorFormat() const override { return static_cast<E_PIXEL_FORMAT>(ColorFormat); }
        bool addTarget(E_ATTACHMENT_TYPE type, const boost::intrusive_ptr<IRenderBuffer>& buffer) override;
        bool addTarget(E_ATTACHMENT_TYPE type, const boost::intrusive_ptr<ITexture>& texture,
                       E_TEXTURE_CUBE_MAP_FACE face, std::uint8_t level) override;
        bool setTarget(E_ATTACHMENT_TYPE type, const boost::intrusive_ptr<IRenderBuffer>& buffer,
                       std::uint32_t index) override;
        bool setTarget(E_ATTACHMENT_TYPE type, const boost::intrusive_ptr<ITexture>& texture,
                       E_TEXTURE_CUBE_MAP_FACE face, std::uint8_t level, std::uint32_t index) override;
        std::uint32_t getTargetCount(E_ATTACHMENT_TYPE type) const override;
        bool removeTarget(E_ATTACHMENT_TYPE type, std::uint32_t index) override;

        /// Sends the viewport, compiles the framebuffer when needed and binds it, and turns the
        /// flip on.
        bool bind() override;
        /// Without framebuffer objects: copies the screen into the first colour texture.
        void unbind() override;

        std::uint32_t getGLName() const { return Name; }
        bool needsCompile() const { return NeedsCompile != 0; }
        /// Forgets the framebuffer, whose name died with a lost context: the next bind makes and
        /// compiles a new one.
        void resetBind()
        {
            Name = 0;
            NeedsCompile = 1;
        }
        /// Deletes the framebuffer and forgets the driver, which is going away; binding does
        /// nothing afterwards.
        void detach();
        const SAttachment& getColorAttachment(std::uint32_t index) const { return Colors[index & 3]; }
        const SAttachment& getDepthAttachment() const { return Depth; }
        const SAttachment& getStencilAttachment() const { return Stencil; }

    protected:
        /// Picks the slot an attachment of `type`, `format` and `size` goes to (index -1 adds),
        /// releasing what it held; null (logged) when the attachment does not fit.
        SAttachment* setTarget(E_ATTACHMENT_TYPE type, E_PIXEL_FORMAT format,
                               const core::dimension2d<int>& size, const void* object, std::int32_t index);
        bool attachBuffer(E_ATTACHMENT_TYPE type, const boost::intrusive_ptr<IRenderBuffer>& buffer,
                          std::int32_t index);
        bool attachTexture(E_ATTACHMENT_TYPE type, const boost::intrusive_ptr<ITexture>& texture,
                           E_TEXTURE_CUBE_MAP_FACE face, std::uint8_t level, std::int32_t index);
        /// Every attachment has its OpenGL object.
        bool isReady() const;
        /// Attaches `attachment` at `point` of the bound framebuffer, making its OpenGL object first.
        void compileAttachment(GLenum point, const SAttachment& attachment);

        CCommonGLDriverBase* GLDriver;
        std::uint32_t Name = 0;
        SAttachment Colors[4];
        SAttachment Depth;
        SAttachment Stencil;
        std::uint8_t ColorFormat = UNKNOWN;
        std::uint8_t ColorCount = 0;
        std::uint8_t NeedsCompile = 1;
    };

    /// A vertex or index buffer whose OpenGL object is made at the first bind and uploaded again
    /// whenever the client copy changed. Mapping never maps OpenGL storage: it hands out the
    /// client copy. When OpenGL refuses the data the buffer turns into client memory for good.
    class CBufferBase : public IBuffer
    {
    public:
        /// The OpenGL upload failed (the buffer now draws from client memory).
        static constexpr std::uint8_t EBF_UPLOAD_FAILED = 0x10;

        CBufferBase(CCommonGLDriverBase* driver, E_BUFFER_TYPE type, E_BUFFER_USAGE usage, std::uint32_t size,
                    void* data, std::uint8_t flags)
            : IBuffer(type, usage, size, data, flags), Driver(driver)
        {
        }
        ~CBufferBase() override;

        bool bindImpl(bool dropClientData) override;
        void unbindImpl() override;
        /// Binds the buffer and uploads the client copy (all of it when dirty, else in place);
        /// sends nothing in place when there is no client copy.
        void update();
        /// Binds the OpenGL object through the driver's bound-buffer shadow.
        void bind() const;
        std::uint32_t getName() const { return Name; }

    protected:
        void* mapImpl(std::uint32_t access) const override;
        void unmapImpl() const override;
        void* getMappedPtr() const override { return MappedPtr; }
        boost::intrusive_ptr<IBuffer> cloneImpl() const override;
        /// `glBufferData` of the whole client copy; on an error the object is deleted and the
        /// buffer becomes client memory. False when OpenGL refused the data.
        bool upload();

        CCommonGLDriverBase* Driver;
        std::uint32_t Name = 0;
        mutable void* MappedPtr = nullptr;
    };

    /// A texture whose OpenGL object is made at the first bind, with only dirty levels, faces
    /// and sampler state sent afterwards. Uploads outside `setTexture` use the last unit.
    class CTextureBase : public ITexture
    {
    public:
        CTextureBase(const char* name, CCommonGLDriverBase* driver, const STextureDesc& desc)
            : ITexture(name, driver, desc), Driver(driver)
        {
        }
        ~CTextureBase() override;

        /// Forgets the OpenGL object without deleting it (after a lost context).
        void resetBind() override;
        std::uint32_t getGLName() const { return Name; }
        /// The OpenGL target of the texture's type.
        GLenum getTarget() const;
        /// Sends dirty sampler state, then dirty data; false when nothing was dirty or the upload
        /// failed.
        bool update(bool respecify);
        /// Sends the sampler state whose dirty bits are set, then clears them.
        void updateParameters();
        /// Uploads every dirty level of every face (whole images when `respecify`); an OpenGL
        /// error marks the texture bind-failed. False when it is.
        bool updateData(bool respecify);
        /// Makes the next bind respecify every level.
        void setFullRespecify(bool on) { FullRespecify = on; }

    protected:
        bool bindImpl(bool releaseClientData) override;
        void unbindImpl() override;
        void* mapImpl(std::uint8_t access, E_TEXTURE_CUBE_MAP_FACE face, std::uint8_t level) override;
        void unmapImpl() const override {}
        void* getMappedPtr() const override { return nullptr; }
        void generateMipmapsImpl() override;
        /// Binds the texture on the active unit when the driver's table has it there, else on the
        /// last unit.
        void bindForUpload();

        CCommonGLDriverBase* Driver;
        std::uint32_t Name = 0;
        bool FullRespecify = false;
    };

    /// The shadowed OpenGL state.
    struct SCommonShadowState
    {
        bool BlendEnable = false;
        E_BLEND_EQUATION BlendEquation = EBE_ADD;
        E_BLEND_FACTOR BlendSource = EBF_ONE;
        E_BLEND_FACTOR BlendDestination = EBF_ZERO;
        SColor BlendColor = SColor(0);
        bool ColorMask[4] = {true, true, true, true};
        SColor ClearColor = SColor(0, 0, 0, 255);
        bool CullFaceEnable = false;
        E_FACE_SIDE CullFace = EFS_BACK;
        E_FACE_WINDING FrontFace = EFW_COUNTERCLOCKWISE;
        bool DepthTestEnable = true;
        E_COMPARE_FUNC DepthFunc = ECF_LEQUAL;
        bool DepthMask = true;
        float ClearDepth = 1.0f;
        float DepthRangeNear = 0.0f;
        float DepthRangeFar = 1.0f;
        bool DitherEnable = false;
        float LineWidth = 1.0f;
        float PointSize = 1.0f;
        E_POLYGON_MODE PolygonModeFront = EPM_FILL;
        E_POLYGON_MODE PolygonModeBack = EPM_FILL;
        bool PolygonOffsetFillEnable = false;
        bool PolygonOffsetLineEnable = false;
        bool PolygonOffsetPointEnable = false;
        float PolygonOffsetFactor = 0.0f;
        float PolygonOffsetUnits = 0.0f;
        bool SampleAlphaToCoverageEnable = false;
        bool SampleCoverageEnable = false;
        float SampleCoverageValue = 1.0f;
        bool SampleCoverageInvert = false;
        bool ScissorEnable = false;
        core::rect<int> Scissor;
        std::uint32_t ScissorKey = 0;
        core::rect<int> Viewport;
        std::uint32_t ViewportKey = 0;
        bool StencilTestEnable = false;
        E_COMPARE_FUNC StencilFunc = ECF_ALWAYS;
        std::uint8_t StencilFuncRef = 0;
        std::uint8_t StencilFuncMask = 0xFF;
        E_STENCIL_OP StencilOpFail = ESO_KEEP;
        E_STENCIL_OP StencilOpZFail = ESO_KEEP;
        E_STENCIL_OP StencilOpZPass = ESO_KEEP;
        std::uint8_t StencilMask = 0xFF;
        std::uint8_t ClearStencil = 0;
    };

    enum : std::uint32_t
    {
        MaxTextureUnits = 8,
        TextureTypeCount = 4
    };

    ~CCommonGLDriverBase() override;

    /// Bit `extension` of the extension set; false with a log line for a value beyond the table.
    bool queryExtension(E_GL_EXTENSION extension) const;
    /// Fills the extension set from an extension string (null leaves it empty), logging every name.
    void initExtensions(const unsigned char* extensions);
    const ExtensionSet& getExtensions() const { return Extensions; }
    /// The row of `format`; the empty row (40, 40, zeros) beyond 39.
    const STextureFormat& getTextureFormat(std::uint32_t format) const;

    std::uint32_t getGLVersion() const { return GLVersion; }
    float getMaxAnisotropy() const { return MaxAnisotropy; }
    bool isAttribEnableShadowOff() const { return AttribEnableShadowOff; }
    bool getFlipWinding() const { return FlipWinding; }
    void setFlipWinding(bool on) { FlipWinding = on; }
    std::int32_t getColorFormat() const override { return ColorFormat; }
    const SCommonShadowState& getShadowState() const { return Shadow; }
    /// The OpenGL name bound as buffer `type` (0 vertex, 1 index) as far as the shadow knows.
    std::uint32_t getBoundBuffer(E_BUFFER_TYPE type) const { return BoundBuffers[type]; }
    void setBoundBuffer(E_BUFFER_TYPE type, std::uint32_t name) { BoundBuffers[type] = name; }
    /// The texture the shadow holds on `unit` for texture type `type`; null when none.
    const ITexture* getBoundTexture(std::uint32_t unit, std::uint32_t type) const
    {
        return unit < MaxTextureUnits && type < TextureTypeCount ? BoundTextures[unit][type] : nullptr;
    }

    /// Binds `texture` (null: forgets the unit's texture, no OpenGL call) on `unit` for drawing,
    /// uploading what is dirty. False for a unit beyond the unit count. Only this driver's
    /// textures may be passed.
    bool setTexture(std::uint32_t unit, ITexture* texture, E_TEXTURE_TYPE type);
    /// Makes `unit` the active one (only a change is sent).
    void activateTextureUnit(std::uint32_t unit);
    std::uint32_t getActiveTextureUnit() const { return ActiveTextureUnit; }
    /// The unit uploads and creation use: the last one.
    std::uint32_t getScratchTextureUnit() const { return TextureUnitCount > 0 ? TextureUnitCount - 1 : 0; }
    /// Sends the unpack alignment when it differs from the shadow.
    void setUnpackAlignment(std::int32_t alignment);
    std::int32_t getUnpackAlignment() const { return UnpackAlignment; }
    /// Checks and adapts `desc` for this driver and makes the texture (logs every refusal).
    boost::intrusive_ptr<ITexture> createTextureImpl(const char* name, const STextureDesc& desc) override;

    /// The current render target's pixels as an R8G8B8 image, top row first (read as RGBA, the
    /// pair every OpenGL ES 2 implementation can read, and converted); null without pixel memory.
    boost::intrusive_ptr<CImage> createScreenShot() override;
    /// Copying the framebuffer into a texture is not supported by this driver: always false.
    bool captureFramebufferImpl(const boost::intrusive_ptr<ITexture>&, const core::position2d<int>&,
                                const core::rect<int>&, std::uint8_t, E_TEXTURE_CUBE_MAP_FACE, bool) override
    {
        return false;
    }
    /// Also sends the screen's viewport and scissor again for the new window placement.
    void setWindowFit(const core::dimension2d<int>& window, const core::rect<int>& area) override;
    /// How many colour attachments a render target may have.
    std::uint32_t getMaxColorAttachments() const { return MaxColorAttachments; }
    /// The render buffers alive now, in creation order.
    const std::vector<CRenderBufferBase*>& getRenderBuffers() const { return RenderBuffers; }
    /// Deletes the OpenGL render buffer of every live render buffer; each is made again when a
    /// target next uses it.
    void clearRenderBuffers();

    /// This driver's function table (tests replace entries to count calls or answer errors).
    detail::CProgrammableGLFunctionPointerSet GL;

    /// Turns `area` (screen coordinates of the current target) into OpenGL's window rectangle:
    /// lower-left origin, device orientation, inside the screen framebuffer. False when the area is
    /// empty and `allowEmpty` is false.
    bool fixUpScreenArea(const core::rect<int>& area, int& x, int& y, int& width, int& height,
                         bool allowEmpty, bool force) const;
    /// Turns an engine projection (depth 0..1) into OpenGL's (depth -1..1), flips it vertically
    /// while rendering into a texture, and turns it for the screen orientation.
    void fixUpProjectionMatrix(core::CMatrix4<float>& matrix) const;
    /// Brings `buffer`'s OpenGL copy up to date and binds it through the shadow. Returns the base
    /// address the draw adds offsets to: the client data for client memory, else null.
    const std::uint8_t* prepareBuffer(IBuffer* buffer);

    /// The key the scissor and viewport are sent under: the screen's orientation while drawing to
    /// the screen, a key of its own while drawing into a texture. The two map one rectangle to
    /// different OpenGL rectangles, so a rectangle sent for one must be re-sent for the other.
    std::uint32_t getOrientationKey() const
    {
        return RenderTargetStack.size() <= 1 ? static_cast<std::uint32_t>(Orientation) : TextureTargetKey;
    }
    static constexpr std::uint32_t TextureTargetKey = 0xFFFFFFFFu;

    /// Re-sends the shadow to OpenGL without comparing (after foreign code disturbed it).
    void restoreRenderState();
    void applyRenderStateScissor(const detail::driver::SRenderState& state);
    void applyRenderStateNonGrouped(const detail::driver::SRenderState& state);

    // The shadow's getters.
    bool getBlendEnable() const override { return Shadow.BlendEnable; }
    SColor getBlendColor() const override { return Shadow.BlendColor; }
    E_BLEND_EQUATION getBlendEquation() const override { return Shadow.BlendEquation; }
    void getBlendFunc(E_BLEND_FACTOR& source, E_BLEND_FACTOR& destination) const override
    {
        source = Shadow.BlendSource;
        destination = Shadow.BlendDestination;
    }
    void getColorMask(bool& red, bool& green, bool& blue, bool& alpha) const override
    {
        red = Shadow.ColorMask[0];
        green = Shadow.ColorMask[1];
        blue = Shadow.ColorMask[2];
        alpha = Shadow.ColorMask[3];
    }
    SColor getClearColor() const override { return Shadow.ClearColor; }
    bool getCullFaceEnable() const override { return Shadow.CullFaceEnable; }
    E_FACE_SIDE getCullFace() const override { return Shadow.CullFace; }
    E_FACE_WINDING getFrontFace() const override { return Shadow.FrontFace; }
    bool getDepthTestEnable() const override { return Shadow.DepthTestEnable; }
    E_COMPARE_FUNC getDepthFunc() const override { return Shadow.DepthFunc; }
    bool getDepthMask() const override { return Shadow.DepthMask; }
    float getClearDepth() const override { return Shadow.ClearDepth; }
    void getDepthRange(float& nearValue, float& farValue) const override
    {
        nearValue = Shadow.DepthRangeNear;
        farValue = Shadow.DepthRangeFar;
    }
    bool getDitherEnable() const override { return Shadow.DitherEnable; }
    float getLineWidth() const override { return Shadow.LineWidth; }
    float getPointSize() const override { return Shadow.PointSize; }
    E_POLYGON_MODE getPolygonModeFront() const override { return Shadow.PolygonModeFront; }
    E_POLYGON_MODE getPolygonModeBack() const override { return Shadow.PolygonModeBack; }
    bool getPolygonOffsetFillEnable() const override { return Shadow.PolygonOffsetFillEnable; }
    bool getPolygonOffsetLineEnable() const override { return Shadow.PolygonOffsetLineEnable; }
    bool getPolygonOffsetPointEnable() const override { return Shadow.PolygonOffsetPointEnable; }
    void getPolygonOffset(float& factor, float& units) const override
    {
        factor = Shadow.PolygonOffsetFactor;
        units = Shadow.PolygonOffsetUnits;
    }
    bool getSampleAlphaToCoverageEnable() const override { return Shadow.SampleAlphaToCoverageEnable; }
    bool getSampleCoverageEnable() const override { return Shadow.SampleCoverageEnable; }
    bool getSampleCoverageInvert() const override { return Shadow.SampleCoverageInvert; }
    float getSampleCoverageValue() const override { return Shadow.SampleCoverageValue; }
    bool getScissorEnable() const override { return Shadow.ScissorEnable; }
    core::rect<int> getScissor() const override { return Shadow.Scissor; }
    bool getStencilTestEnable() const override { return Shadow.StencilTestEnable; }
    E_COMPARE_FUNC getStencilFunc() const override { return Shadow.StencilFunc; }
    std::uint8_t getStencilFuncRef() const override { return Shadow.StencilFuncRef; }
    std::uint8_t getStencilFuncMask() const override { return Shadow.StencilFuncMask; }
    E_STENCIL_OP getStencilOpFail() const override { return Shadow.StencilOpFail; }
    E_STENCIL_OP getStencilOpZFail() const override { return Shadow.StencilOpZFail; }
    E_STENCIL_OP getStencilOpZPass() const override { return Shadow.StencilOpZPass; }
    std::uint8_t getStencilMask() const override { return Shadow.StencilMask; }
    std::uint8_t getClearStencil() const override { return Shadow.ClearStencil; }
    /// Fills the driver record from the shadow; bits outside the record's fields keep their value.
    void getRenderState(detail::driver::SRenderState& state) const override;

    // Sending one piece of state; each checks the engine value against its table first and, for a
    // value outside it, leaves OpenGL unchanged with a log line and answers false.
    bool sendBlendEquation(E_BLEND_EQUATION equation);
    bool sendBlendFunc(E_BLEND_FACTOR source, E_BLEND_FACTOR destination);
    bool sendCullFace(E_FACE_SIDE side);
    /// Sends `winding`, inverted while the flip-winding flag is set.
    bool sendFrontFace(E_FACE_WINDING winding);
    bool sendDepthFunc(E_COMPARE_FUNC function);
    bool sendStencilFunc(E_COMPARE_FUNC function, std::uint8_t reference, std::uint8_t mask);
    bool sendStencilOp(E_STENCIL_OP fail, E_STENCIL_OP depthFail, E_STENCIL_OP depthPass);
    /// Sends a line width above 0; a width of 0 or less (which OpenGL refuses) is not sent.
    bool sendLineWidth(float width);
    void sendColor(void (*function)(GLfloat, GLfloat, GLfloat, GLfloat), SColor colour);
    void sendCapability(GLenum capability, bool on)
    {
        on ? GL.glEnable(capability) : GL.glDisable(capability);
    }
    /// Enables or disables `capability` when `shadow` differs from `on`, and stores it.
    void setCapability(GLenum capability, bool& shadow, bool on)
    {
        if (shadow == on)
            return;
        sendCapability(capability, on);
        shadow = on;
    }
    void sendScissor(const core::rect<int>& area);

protected:
    /// Sets the shadow, transforms and tables to their start values; no OpenGL call is made.
    CCommonGLDriverBase(IDevice* device, IShaderManager* shaderManager);

    friend void detail::apply(const detail::renderpass::SRenderState& state, CCommonGLDriverBase& driver);

    SCommonShadowState Shadow;
    core::CMatrix4<float> FixedTransforms[6];
    const ITexture* BoundTextures[MaxTextureUnits][TextureTypeCount] = {};
    std::uint32_t BoundBuffers[EBT_COUNT] = {};
    std::uint32_t ActiveTextureUnit = 0;
    /// What set-up sends.
    std::int32_t UnpackAlignment = 1;
    ExtensionSet Extensions;
    STextureFormat TextureFormats[40];
    std::uint32_t GLVersion = 0;
    float MaxAnisotropy = 0.0f;
    std::int32_t ColorFormat = 10;
    bool AttribEnableShadowOff = false;
    bool FlipWinding = false;
    std::uint32_t MaxColorAttachments = 1;
    std::vector<CRenderBufferBase*> RenderBuffers;
    /// Live render targets (not counted): their framebuffer names die with a lost context and
    /// with the driver.
    std::vector<CRenderTargetBase*> RenderTargets;
};

} // namespace video
} // namespace vitrel
