#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/aabbox3d.h"
#include "engine/core/dimension2d.h"
#include "engine/core/matrix4.h"
#include "engine/core/position2d.h"
#include "engine/core/rect.h"
#include "engine/core/triangle3d.h"
#include "engine/core/vector3d.h"
#include "engine/core/vitrelString.h"
#include "engine/video/CFPSCounter.h"
#include "engine/video/ERenderStates.h"
#include "engine/video/E_PIXEL_FORMAT.h"
#include "engine/video/IBuffer.h"
#include "engine/video/IRenderTarget.h"
#include "engine/video/SColor.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <vector>

namespace vitrel
{
class IDevice;

namespace scene
{
class CMeshBuffer;
class CAppendMeshBuffer;
} // namespace scene

namespace video
{

class CDriverBinding;
class CGlobalMaterialParameterManager;
class CImage;
class IMultipleRenderTarget;
class IRenderBuffer;
class CLight;
class CMaterial;
class CMaterialRenderer;
class CMaterialRendererManager;
class CTextureManager;
class IBatchBaker;
class ITexture;
enum E_TEXTURE_CUBE_MAP_FACE : std::uint32_t;
struct STextureDesc;
class CPrimitiveStream;
class CVertexAttributeMap;
class CVertexStreams;
class IShader;
class IShaderManager;

namespace detail
{
namespace renderpass
{
struct SRenderState;
}
namespace driver
{
struct SRenderState;
}
} // namespace detail

/// While on, the driver's utility buffers and the buffers of driver bindings use the "Dynamic"
/// usage; while off (always, here) they are client memory drawn in place.
extern bool m_zor_UseVBOs;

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

/// Capabilities of a driver (`queryFeature`), bits 0-24.
enum E_VIDEO_DRIVER_FEATURE : std::uint32_t
{
    EVDF_GENERATE_MIPMAPS = 2,
    EVDF_STENCIL_BUFFER = 3,
    EVDF_TEXTURE_NSQUARE = 4,
    EVDF_TEXTURE_NPOT = 5,
    /// Texture types 0 "2D" to 3 "Rectangle" are bits 6 to 9.
    EVDF_TEXTURE_2D = 6,
    EVDF_TEXTURE_3D = 7,
    EVDF_TEXTURE_CUBEMAP = 8,
    EVDF_TEXTURE_RECTANGLE = 9,
    EVDF_FRAMEBUFFER_OBJECT = 11,
    EVDF_EARLY_UPLOAD = 13,
    EVDF_EARLY_UPLOAD_COMPRESSED = 14,
    EVDF_FORCE_COMMIT_TEXTURE = 24,
    EVDF_COUNT = 25
};

/// Transform slots.
enum E_TRANSFORMATION_STATE : std::uint32_t
{
    ETS_VIEW = 0,
    ETS_WORLD = 1,
    ETS_PROJECTION = 2
};

/// How the screen is turned against the framebuffer, in quarter turns.
enum E_ORIENTATION : std::uint32_t
{
    EOO_0 = 0,
    EOO_90 = 1,
    EOO_180 = 2,
    EOO_270 = 3
};

/// "0", "90", "180", "270".
const char* const* getStringsInternal(E_ORIENTATION*);

/// Kinds of process buffers.
enum E_PROCESS_BUFFER_TYPE : std::uint32_t
{
    /// A pooled scratch buffer for one frame.
    EPBT_SCRATCH = 0,
    /// The buffer of a driver binding, kept between frames.
    EPBT_BINDING = 1
};

/// Answers of `getProcessBuffer`.
enum E_DRIVER_ALLOCATION_RESULT : std::uint32_t
{
    /// Attached and ready.
    EDAR_SUCCESS = 4,
    /// The streams point into compiled batch data.
    EDAR_COMPILED = 5,
    /// Empty range or mask: nothing attached.
    EDAR_EMPTY = 8,
    /// The binding holds data of another range or mask, and no allocation was asked for.
    EDAR_MISMATCH = 9,
    /// Refused, or no data after the call.
    EDAR_FAILED = 16
};

/// The video driver: the single road by which everything draws. The base keeps the frame
/// statistics, options and features, the default light, utility geometry for debug drawing and
/// full-screen quads, the screen area and orientation with the render-target stack, and the
/// process buffers. The implementations fill in the graphics-library side. Main thread only.
class IVideoDriver : public IReferenceCounted
{
public:
    /// A window framebuffer. As the bottom of the render-target stack its size is the screen area;
    /// the whole framebuffer is (width + `ExtraWidth`) × (height + `ExtraHeight`) in screen
    /// orientation, with the area at (`OffsetX`, `OffsetY`).
    class IFramebuffer : public IRenderTarget
    {
    public:
        using IRenderTarget::IRenderTarget;

        std::int32_t OffsetX = 0;
        std::int32_t OffsetY = 0;
        std::int32_t ExtraWidth = 0;
        std::int32_t ExtraHeight = 0;

        /// The window the framebuffer is shown in, when its drawable is not the framebuffer's own
        /// size: the drawable is `FitWindow` pixels and the whole framebuffer is drawn scaled into
        /// `FitArea` of it (drawable pixels, origin top left, device orientation). An empty
        /// `FitWindow` means the drawable is the framebuffer and nothing is scaled.
        core::dimension2d<int> FitWindow;
        core::rect<int> FitArea;

        void setSize(const core::dimension2d<int>& size) { Size = size; }
        /// Whole framebuffer width and height in screen orientation.
        std::int32_t getFullWidth() const { return Size.Width + ExtraWidth; }
        std::int32_t getFullHeight() const { return Size.Height + ExtraHeight; }
        bool isFitted() const { return FitWindow.Width > 0 && FitWindow.Height > 0; }
    };

    /// What static-geometry batching attaches to a driver binding.
    class ICompileData
    {
    public:
        virtual ~ICompileData() = default;
        /// For mesh `index` of the compilation: the vertex streams of the batch that now holds
        /// the mesh's vertices and the mesh's first vertex in it; false when the index is unknown.
        virtual bool getBatchVertices(std::uint32_t index, boost::intrusive_ptr<CVertexStreams>& streams,
                                      std::uint32_t& firstVertex) const = 0;
    };

    /// Keeps `device` (not owned; may be null) and takes ownership of `shaderManager` (may be null),
    /// which is then initialised for this driver once. Shares `renderers` when given, else makes
    /// and owns its own. Shares `globals` and `textures` (another driver's; both or neither) when
    /// given and takes the ids of its dynamic lights, ambient light and fog; else makes and owns
    /// its own. Shares `defaultLight` when given, else makes one (reset as
    /// `resetDefaultDynamicLight` does). The count starts at 0.
    explicit IVideoDriver(IDevice* device = nullptr, IShaderManager* shaderManager = nullptr,
                          CMaterialRendererManager* renderers = nullptr, CTextureManager* textures = nullptr,
                          CGlobalMaterialParameterManager* globals = nullptr,
                          const boost::intrusive_ptr<CLight>& defaultLight = nullptr);
    /// Destroys the shader manager and releases what the driver holds.
    ~IVideoDriver() override;

    IVideoDriver(const IVideoDriver&) = delete;
    IVideoDriver& operator=(const IVideoDriver&) = delete;

    // Frame bracket.

    /// Zeroes the per-frame counters.
    virtual bool beginScene();
    /// Hands the real time and the per-frame counters to the frame counter.
    virtual bool endScene();
    virtual bool beginScene2D() = 0;
    virtual bool endScene2D() = 0;

    // Debug drawing, through `draw` with the current material and transforms.

    virtual void draw3DLine(const core::vector3d<float>& start, const core::vector3d<float>& end,
                            SColor colour);
    /// `lineCount` pairs of 16-bit indices into `vertexCount` positions and colours.
    virtual void draw3DLines(const core::vector3d<float>* positions, const std::uint16_t* indices,
                             const SColor* colours, std::uint32_t vertexCount, std::uint32_t lineCount);
    virtual void draw3DTriangle(const core::triangle3d<float>& triangle, SColor colour);
    virtual void draw3DBox(const core::aabbox3d<float>& box, SColor colour);
    virtual void draw2DLine(const core::position2d<int>& start, const core::position2d<int>& end,
                            SColor colour);
    virtual void draw2DLines(const core::position2d<int>* positions, const std::uint16_t* indices,
                             const SColor* colours, std::uint32_t vertexCount, std::uint32_t lineCount);
    /// `colours` (four corners) may be null; `clip` may be null.
    virtual void draw2DRectangle(const core::rect<int>& destination, const core::rect<int>& source,
                                 const SColor* colours, const core::rect<int>* clip) = 0;

    // Context loss.

    virtual void reloadShaders() = 0;
    virtual bool dropTexturesData() = 0;
    virtual bool reloadTexturesData1() = 0;
    virtual bool ReinitDriver() = 0;
    virtual bool reloadTexturesData() = 0;
    virtual void resetTexturesLoader() = 0;
    virtual void registerBufferMap(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                                   const void* data) = 0;
    virtual void ReloadbufferMap() = 0;
    virtual void unregisterBufferMap(std::uint32_t id) = 0;
    virtual void clearBufferMap() = 0;

    /// The draw dispatch: nothing for an empty draw; with batching (0x100) the draw is appended to
    /// the pending batch, else `drawImpl`. The mesh buffer the draw comes from (may be null; not
    /// held) is for drivers that record draws; the base ignores it.
    virtual void draw(const boost::intrusive_ptr<const CVertexStreams>& streams,
                      const CPrimitiveStream& primitives, CDriverBinding** binding = nullptr,
                      const scene::CMeshBuffer* meshBuffer = nullptr);

    /// The name of the global parameter of dynamic light n is this text followed by n.
    static constexpr const char* DynamicLightParameterNamePrefix = "DynamicLight";

    virtual std::uint32_t getDriverType() const = 0;
    virtual std::uint32_t getMaximalPrimitiveCount() const { return 0xFFFFFFFFu; }
    virtual bool checkDriverReset() { return false; }
    /// `E_PIXEL_FORMAT` value of the window.
    virtual std::int32_t getColorFormat() const = 0;
    virtual void setTransform(E_TRANSFORMATION_STATE state, const core::CMatrix4<float>& matrix) = 0;
    virtual const core::CMatrix4<float>& getTransform(E_TRANSFORMATION_STATE state) const = 0;
    virtual void restoreShadowState() = 0;
    /// A new buffer over `data` (owned when `takeOwnership`).
    virtual boost::intrusive_ptr<IBuffer> createBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage,
                                                       std::uint32_t size, void* data,
                                                       bool takeOwnership) = 0;
    /// A new texture of `desc`, checked by `createTexture` already.
    virtual boost::intrusive_ptr<ITexture> createTextureImpl(const char* name, const STextureDesc& desc) = 0;
    /// A new texture of `desc`, or null with a logged refusal when the driver cannot make it
    /// (unsupported type, a zero, non-square or non-power-of-two size the driver lacks, or a size
    /// that is not a whole number of the pixel format's blocks).
    boost::intrusive_ptr<ITexture> createTexture(const char* name, const STextureDesc& desc);
    virtual void setMaxTextureSize(const core::dimension2d<int>& size) { MaxTextureSize = size; }
    /// A render buffer of `size` for render-to-texture targets; null (logged) when the driver
    /// cannot make one in `format` or any stand-in format.
    virtual boost::intrusive_ptr<IRenderBuffer> createRenderBuffer(const core::dimension2d<int>& size,
                                                                   E_PIXEL_FORMAT format) = 0;
    /// A render target drawing into level `mipLevel` of `texture`; null (logged) when refused.
    virtual boost::intrusive_ptr<IRenderTarget>
    createRenderTarget(const boost::intrusive_ptr<ITexture>& texture, std::uint32_t mipLevel) = 0;
    /// A render target without attachments.
    virtual boost::intrusive_ptr<IMultipleRenderTarget> createMultipleRenderTarget() = 0;
    /// The current render target's pixels as an R8G8B8 image, top row first; null when the driver
    /// cannot read them.
    virtual boost::intrusive_ptr<CImage> createScreenShot() = 0;
    /// Copies `source` of the current render target into level `mipLevel` of `face` of `texture`
    /// at `destination`; called by `captureFramebuffer` with a checked, clipped, non-empty source.
    virtual bool captureFramebufferImpl(const boost::intrusive_ptr<ITexture>& texture,
                                        const core::position2d<int>& destination,
                                        const core::rect<int>& source, std::uint8_t mipLevel,
                                        E_TEXTURE_CUBE_MAP_FACE face, bool flag) = 0;

    // Screen area, orientation and render targets.

    /// Pushes and binds `target`; returns what its `bind` returned.
    virtual bool pushRenderTarget(const boost::intrusive_ptr<IRenderTarget>& target);
    /// Unbinds and removes the top target and binds the one below; never removes the screen
    /// framebuffer (returned unchanged when it is alone). Null on an empty stack.
    virtual boost::intrusive_ptr<IRenderTarget> popRenderTarget();
    /// `size` in device orientation.
    virtual void onResize(const core::dimension2d<int>& size);
    /// Copies `source` (screen coordinates of the current render target) into level `mipLevel` of
    /// `face` of `texture` with its upper-left corner at `destination`. False for a null texture, a
    /// level, face or destination outside the texture, or a source with nothing inside the current
    /// viewport; otherwise what the driver's copy returns.
    bool captureFramebuffer(const boost::intrusive_ptr<ITexture>& texture,
                            const core::position2d<int>& destination, const core::rect<int>& source,
                            std::uint8_t mipLevel, E_TEXTURE_CUBE_MAP_FACE face, bool flag);
    /// The screen framebuffer keeps its size while the window's drawable is `window` pixels: the
    /// whole framebuffer is drawn scaled into `area` of the drawable (origin top left, device
    /// orientation) and the rest of the drawable is cleared black with each colour clear of the
    /// screen. An area that is the whole framebuffer at (0, 0) in a drawable of its size, an empty
    /// window or an empty area turn the scaling off.
    virtual void setWindowFit(const core::dimension2d<int>& window, const core::rect<int>& area);

    /// Sets (`on`) or clears the option `bits` (E_VIDEO_DRIVER_OPTION).
    virtual void setOption(std::uint32_t bits, bool on);
    virtual bool swapBuffers(int flags) = 0;
    /// Bit 0 colour, bit 1 depth, bit 2 stencil.
    virtual void clearBuffers(int flags) = 0;
    /// Frees what nothing references any more: batch bakers, unused shared material instances,
    /// renderers nothing else holds, and the textures (placeholders included) only the texture
    /// manager holds.
    virtual void removeUnused();

    // Render state, each a getter and a setter.

    virtual bool getBlendEnable() const = 0;
    virtual void setBlendEnable(bool on) = 0;
    virtual SColor getBlendColor() const = 0;
    virtual void setBlendColor(SColor colour) = 0;
    virtual E_BLEND_EQUATION getBlendEquation() const = 0;
    virtual void setBlendEquation(E_BLEND_EQUATION equation) = 0;
    virtual void getBlendFunc(E_BLEND_FACTOR& source, E_BLEND_FACTOR& destination) const = 0;
    virtual void setBlendFunc(E_BLEND_FACTOR source, E_BLEND_FACTOR destination) = 0;
    virtual void getColorMask(bool& red, bool& green, bool& blue, bool& alpha) const = 0;
    virtual void setColorMask(bool red, bool green, bool blue, bool alpha) = 0;
    virtual SColor getClearColor() const = 0;
    virtual void setClearColor(SColor colour) = 0;
    virtual bool getCullFaceEnable() const = 0;
    virtual void setCullFaceEnable(bool on) = 0;
    virtual E_FACE_SIDE getCullFace() const = 0;
    virtual void setCullFace(E_FACE_SIDE side) = 0;
    virtual E_FACE_WINDING getFrontFace() const = 0;
    virtual void setFrontFace(E_FACE_WINDING winding) = 0;
    virtual bool getDepthTestEnable() const = 0;
    virtual void setDepthTestEnable(bool on) = 0;
    virtual E_COMPARE_FUNC getDepthFunc() const = 0;
    virtual void setDepthFunc(E_COMPARE_FUNC function) = 0;
    virtual bool getDepthMask() const = 0;
    virtual void setDepthMask(bool on) = 0;
    virtual float getClearDepth() const = 0;
    virtual void setClearDepth(float depth) = 0;
    virtual void getDepthRange(float& nearValue, float& farValue) const = 0;
    virtual void setDepthRange(float nearValue, float farValue) = 0;
    virtual bool getDitherEnable() const = 0;
    virtual void setDitherEnable(bool on) = 0;
    virtual float getLineWidth() const = 0;
    virtual void setLineWidth(float width) = 0;
    virtual float getPointSize() const = 0;
    virtual void setPointSize(float size) = 0;
    virtual E_POLYGON_MODE getPolygonModeFront() const = 0;
    virtual void setPolygonModeFront(E_POLYGON_MODE mode) = 0;
    virtual E_POLYGON_MODE getPolygonModeBack() const = 0;
    virtual void setPolygonModeBack(E_POLYGON_MODE mode) = 0;
    virtual bool getPolygonOffsetFillEnable() const = 0;
    virtual void setPolygonOffsetFillEnable(bool on) = 0;
    virtual bool getPolygonOffsetLineEnable() const = 0;
    virtual void setPolygonOffsetLineEnable(bool on) = 0;
    virtual bool getPolygonOffsetPointEnable() const = 0;
    virtual void setPolygonOffsetPointEnable(bool on) = 0;
    virtual void getPolygonOffset(float& factor, float& units) const = 0;
    virtual void setPolygonOffset(float factor, float units) = 0;
    virtual bool getSampleAlphaToCoverageEnable() const = 0;
    virtual void setSampleAlphaToCoverageEnable(bool on) = 0;
    virtual bool getSampleCoverageEnable() const = 0;
    virtual void setSampleCoverageEnable(bool on) = 0;
    virtual bool getSampleCoverageInvert() const = 0;
    virtual void setSampleCoverageInvert(bool on) = 0;
    virtual float getSampleCoverageValue() const = 0;
    virtual void setSampleCoverageValue(float value) = 0;
    virtual bool getScissorEnable() const = 0;
    virtual void setScissorEnable(bool on) = 0;
    virtual core::rect<int> getScissor() const = 0;
    virtual void setScissor(const core::rect<int>& area) = 0;
    virtual bool getStencilTestEnable() const = 0;
    virtual void setStencilTestEnable(bool on) = 0;
    virtual E_COMPARE_FUNC getStencilFunc() const = 0;
    virtual void setStencilFunc(E_COMPARE_FUNC function) = 0;
    virtual std::uint8_t getStencilFuncRef() const = 0;
    virtual void setStencilFuncRef(std::uint8_t reference) = 0;
    virtual std::uint8_t getStencilFuncMask() const = 0;
    virtual void setStencilFuncMask(std::uint8_t mask) = 0;
    virtual E_STENCIL_OP getStencilOpFail() const = 0;
    virtual void setStencilOpFail(E_STENCIL_OP operation) = 0;
    virtual E_STENCIL_OP getStencilOpZFail() const = 0;
    virtual void setStencilOpZFail(E_STENCIL_OP operation) = 0;
    virtual E_STENCIL_OP getStencilOpZPass() const = 0;
    virtual void setStencilOpZPass(E_STENCIL_OP operation) = 0;
    virtual std::uint8_t getStencilMask() const = 0;
    virtual void setStencilMask(std::uint8_t mask) = 0;
    virtual std::uint8_t getClearStencil() const = 0;
    virtual void setClearStencil(std::uint8_t value) = 0;
    /// Copies the driver-level state (not carried by passes) out, and applies it back.
    virtual void getRenderState(detail::driver::SRenderState& state) const = 0;
    virtual void setRenderState(const detail::driver::SRenderState& state) = 0;

    /// Applies a viewport (pixels, of the current render target) to the graphics library.
    virtual void setViewportImpl(const core::rect<int>& viewport) = 0;
    virtual std::uint32_t getMaxUserClipPlanes() const = 0;

    // Process buffers and driver bindings.

    /// Attaches an interleaved vertex buffer to the attributes `mask` of `streams` for vertices
    /// [start, end): type 0 from the scratch heap with a pooled buffer object, type 1 kept in the
    /// binding (created in `*binding` when null).
    virtual E_DRIVER_ALLOCATION_RESULT getProcessBuffer(E_PROCESS_BUFFER_TYPE type, std::uint32_t start,
                                                        std::uint32_t end, std::uint32_t mask,
                                                        const boost::intrusive_ptr<CVertexStreams>& streams,
                                                        CDriverBinding** binding, bool allocate);
    /// Gives a process buffer back: type 0 returns its memory and the buffer object to the pool;
    /// type 1 frees the binding's block.
    virtual void releaseProcessBuffer(E_PROCESS_BUFFER_TYPE type,
                                      const boost::intrusive_ptr<CVertexStreams>& streams,
                                      std::uint32_t start, std::uint32_t mask, CDriverBinding* binding);
    /// A new binding of this driver with every field zero.
    virtual CDriverBinding* createBinding();

    /// Draws the pending batch.
    virtual void flush();
    virtual bool drawImpl(const boost::intrusive_ptr<const CVertexStreams>& streams,
                          const CPrimitiveStream& primitives, CDriverBinding** binding) = 0;
    /// Applies the current material with the current technique to the graphics library.
    virtual void commitCurrentMaterial() = 0;
    /// Applies the passes' render states of `renderer` again (multi-pass or changed state).
    virtual void commitMaterialRenderer(CMaterialRenderer* renderer) = 0;
    /// Forgets `material` wherever the driver remembers it.
    virtual void onMaterialDestroyed(CMaterial* material);
    /// Called by every shader's destructor: the driver forgets the shader if it is the last one it
    /// committed.
    virtual void onShaderDestroyed(IShader* shader);

    // Non-virtual services.

    /// Makes `material` current with `technique` and `attributeMap` (may be null; not held, must
    /// outlive the draws), committing it unless it is the committed one and clean. With batching
    /// the material joins the pending batch through its shader's batch baker, or ends it.
    void setMaterial(const boost::intrusive_ptr<CMaterial>& material, std::uint8_t technique,
                     const boost::intrusive_ptr<CVertexAttributeMap>* attributeMap);
    /// The commit step alone (`material` not null).
    void setMaterialInternal(CMaterial* material, std::uint8_t technique,
                             const boost::intrusive_ptr<CVertexAttributeMap>* attributeMap);
    /// Takes the batch baker of the shader of `material`'s technique and its batch material; null
    /// releases both.
    void resetBatchMaterial(const boost::intrusive_ptr<CMaterial>& material, std::uint8_t technique);
    /// Appends a draw to the pending batch, or draws it at once when it cannot be batched.
    bool appendBatch(const boost::intrusive_ptr<const CVertexStreams>& streams,
                     const CPrimitiveStream& primitives, CDriverBinding** binding);
    /// Draws the current batch buffer and moves on to the next one.
    bool drawPendingBatch();
    /// Pushes `texture` onto the graphics library while option 0x2000 is on.
    void forceCommitTexture(const boost::intrusive_ptr<ITexture>& texture);

    CMaterial* getCurrentMaterial() const { return CurrentMaterial; }
    std::uint8_t getCurrentTechnique() const { return CurrentTechnique; }
    CMaterial* getLastCommittedMaterial() const { return LastCommittedMaterial; }
    std::uint8_t getLastCommittedTechnique() const { return LastCommittedTechnique; }
    const boost::intrusive_ptr<CVertexAttributeMap>* getCurrentAttributeMap() const
    {
        return CurrentAttributeMap;
    }
    const boost::intrusive_ptr<IBatchBaker>& getBatchBaker() const { return BatchBaker; }
    const boost::intrusive_ptr<CMaterial>& getBatchMaterial() const { return BatchMaterial; }
    /// The scratch copy of the last material set while batching, its source and technique.
    CMaterial* getBatchMaterialCopy() const { return BatchMaterialCopy; }
    CMaterial* getBatchMaterialSource() const { return BatchMaterialSource; }
    std::uint8_t getBatchMaterialCopyTechnique() const { return BatchMaterialCopyTechnique; }

    /// Rebuilt as the identity map of a draw's streams when a draw needs a map and none is current.
    static std::uint8_t DefaultAttribMap[30];

    /// Records the light limits and stencil bits, then registers the global parameters
    /// "DynamicLight0" .. (capacity of them, each holding the default light), "SceneAmbientLight",
    /// and the fog sets FogColor<i>, FogDensity<i>, FogStartEnd<i> for i = 0 .. 3, holding one use
    /// of each.
    void init(std::uint16_t maxLightCount, std::uint16_t dynamicLightCapacity, std::uint8_t stencilBits);
    /// Stores `light` in the next dynamic-light parameter; nothing once the capacity is reached.
    void addDynamicLight(const boost::intrusive_ptr<CLight>& light);
    /// Puts the default light back into the used dynamic-light parameters.
    void deleteAllDynamicLights();
    /// The light of dynamic light `index`; null at or beyond the current count.
    boost::intrusive_ptr<CLight> getDynamicLight(std::uint16_t index) const;
    std::uint16_t getDynamicLightCount() const { return DynamicLightCount; }
    std::uint16_t getDynamicLightCapacity() const { return DynamicLightCapacity; }
    std::uint16_t getMaxLightCount() const { return MaxLightCount; }
    std::uint16_t getDynamicLight0ID() const { return DynamicLight0ID; }
    std::uint16_t getSceneAmbientLightID() const { return SceneAmbientLightID; }
    /// The id of FogColor<set>; FogDensity<set> and FogStartEnd<set> follow it.
    std::uint16_t getFogColorID(std::uint32_t set) const { return set < 4 ? FogColorIDs[set] : 0xFFFF; }
    CGlobalMaterialParameterManager* getGlobalMaterialParameterManager() const { return GlobalParameters; }
    CMaterialRendererManager* getMaterialRendererManager() const { return RendererManager; }
    /// The current technique map: one row of a renderer manager's grid (a table pointer per
    /// material group), null when no map is current; and the manager whose tables it uses.
    const std::uint8_t* const* getCurrentTechniqueMap() const { return CurrentTechniqueMap; }
    CMaterialRendererManager* getTechniqueMapManager() const { return TechniqueMapManager; }
    void setCurrentTechniqueMap(const std::uint8_t* const* row, CMaterialRendererManager* manager)
    {
        CurrentTechniqueMap = row;
        TechniqueMapManager = manager;
    }
    /// The texture manager; every named texture is made and found through it.
    CTextureManager* getTextureManager() const { return TextureManager; }
    /// Releases the batch baker, the batch material and the batch copy of a material.
    void releaseBatchingState();

    /// Creates the pooled empty buffer, the utility buffers and stream sets, and (with feature 24)
    /// the force-commit geometry.
    void initImplementationDependentData();
    /// Drops what `initImplementationDependentData` made and the shader manager's graphics-library
    /// resources.
    void clearImplementationDependentData();

    /// Bit `feature` of the feature set; false with a log line beyond bit 24.
    bool queryFeature(E_VIDEO_DRIVER_FEATURE feature) const;
    void setFeature(E_VIDEO_DRIVER_FEATURE feature, bool on);
    std::uint32_t getOptions() const { return Options; }
    /// True when every one of `bits` is set.
    bool getOption(std::uint32_t bits) const { return (Options & bits) == bits; }
    /// True when the maximal primitive count allows `count`; else logs and answers false.
    bool checkPrimitiveCount(std::uint32_t count) const;

    /// Statistics of the last frames.
    std::int32_t getFPS() const { return FPSCounter.getFPS(); }
    /// 0 the last frame's count, 1 the average per second, others the running total.
    std::uint32_t getPrimitiveCountDrawn(std::uint32_t which = 0) const;
    std::uint32_t getDrawCallCount() const { return FPSCounter.getDrawCalls(); }
    std::uint32_t getDrawCall2DCount() const { return FPSCounter.getDrawCalls2D(); }
    std::uint32_t getTextureBindingCount() const { return FPSCounter.getTextureBindings(); }

    /// Colours (0, 0, 0, 0), attenuation (1, 0, 0), radius, cones and falloff 0, type "Ambient",
    /// no shadows.
    void resetDefaultDynamicLight();
    const boost::intrusive_ptr<CLight>& getDefaultDynamicLight() const { return DefaultDynamicLight; }

    /// Draws a quad over the whole target with one colour per corner, (-1, -1), (-1, 1), (1, -1),
    /// (1, 1), with identity transforms (restored afterwards).
    void drawFullScreenQuad(const SColor* colours);

    /// Makes `area` (screen coordinates) the screen area of the screen framebuffer.
    void setFramebufferScreen(const core::rect<int>& area);
    /// The clamping part of `setFramebufferScreen`; returns the previous size.
    core::dimension2d<int> setFramebufferScreenInternal(const core::rect<int>& area);
    void setOrientation(E_ORIENTATION orientation);
    E_ORIENTATION getOrientation() const { return Orientation; }
    /// Turns a projection matrix for the orientation while drawing to the screen.
    void fixUpProjectionMatrixOrientation(core::CMatrix4<float>& matrix) const;
    /// Point and rectangle conversions between screen and device coordinates, for int and float.
    template <class T>
    void screen2DevicePos(T& x, T& y) const;
    template <class T>
    void device2ScreenPos(T& x, T& y) const;
    /// Converts both corners and puts them back in order.
    template <class T>
    void screen2Device(core::rect<T>& area) const;
    template <class T>
    void device2Screen(core::rect<T>& area) const;
    /// Clips a 2D rectangle with its texture rectangle and optional corner colours (upper left,
    /// lower left, lower right, upper right) to `clipRect`; false when nothing is left.
    static bool clip(core::rect<int>& destination, core::rect<float>& textureCoordinates,
                     const core::rect<int>& clipRect, SColor* colours);

    /// The binding in `*binding`, created first when null.
    CDriverBinding* ensureBinding(CDriverBinding** binding);

    IDevice* getDevice() const { return Device; }
    IShaderManager* getShaderManager() const { return ShaderManager; }
    /// The shader whose program was committed last; null when none.
    IShader* getLastCommittedShader() const { return LastCommittedShader; }
    const core::stringc& getName() const { return Name; }
    const core::stringc& getVendorName() const { return VendorName; }
    const core::dimension2d<int>& getMaxTextureSize() const { return MaxTextureSize; }
    std::uint32_t getTextureUnitCount() const { return TextureUnitCount; }
    std::uint32_t getInternalFlags() const { return InternalFlags; }
    std::size_t getProcessBufferPoolSize() const { return ProcessBuffers.size(); }
    /// The run-time batching buffers, and the one being filled (null before the context data
    /// exists).
    const std::vector<boost::intrusive_ptr<scene::CAppendMeshBuffer>>& getBatchBuffers() const
    {
        return BatchBuffers;
    }
    scene::CAppendMeshBuffer* getCurrentBatchBuffer() const { return CurrentBatchBuffer; }

    /// The render target on top of the stack, the one drawn into; null when the stack is empty.
    IRenderTarget* getCurrentRenderTarget() const
    {
        return RenderTargetStack.empty() ? nullptr : RenderTargetStack.back().get();
    }
    /// The bottom of the stack; null when the stack is empty.
    IFramebuffer* getScreenFramebuffer() const
    {
        return RenderTargetStack.empty() ? nullptr
                                         : static_cast<IFramebuffer*>(RenderTargetStack.front().get());
    }
    std::size_t getRenderTargetCount() const { return RenderTargetStack.size(); }

    /// Internal flag bits.
    enum : std::uint32_t
    {
        EIF_SCREEN_AREA_SET = 0x1,
        EIF_DRAWING = 0x2,
        EIF_PUSHING_RENDER_TARGET = 0x4,
        EIF_CONFIGURE_BATCH_BUFFER = 0x8,
        EIF_OWNS_RENDERER_MANAGER = 0x10,
        EIF_OWNS_TEXTURES_AND_GLOBALS = 0x20
    };

protected:
    /// Commit steps 2 and 3 for `material` and `technique`.
    void commitMaterial(CMaterial* material, std::uint8_t technique);
    /// Destroys the batch copy of a material.
    void releaseBatchMaterialCopy();

    /// Draws with the interleaved coloured set (Color0 at byte 0, Position at byte 4 of a
    /// 16-byte vertex) over `vertices` (not copied).
    void drawInterleavedColoured(void* vertices, std::uint32_t vertexCount, std::uint16_t primitiveType);

    core::stringc Name;
    core::stringc VendorName;
    std::uint16_t DynamicLight0ID = 0xFFFF;
    std::uint16_t DynamicLightCount = 0;
    std::uint16_t DynamicLightCapacity = 0;
    std::uint16_t MaxLightCount = 0;
    boost::intrusive_ptr<CLight> DefaultDynamicLight;
    core::dimension2d<int> MaxTextureSize;
    std::uint32_t TextureUnitCount = 8;
    CFPSCounter FPSCounter;
    std::uint32_t PrimitivesDrawn = 0;
    std::uint32_t DrawCalls = 0;
    std::uint32_t DrawCalls2D = 0;
    std::uint32_t TextureBindings = 0;
    std::uint32_t Options = EVDO_MIPMAPS;
    /// Bits 0-24.
    std::uint32_t Features = 1u << EVDF_TEXTURE_2D;
    /// 1 while 2D mode is on, 2 otherwise; set by the implementation.
    std::uint32_t RenderMode = 0;
    boost::intrusive_ptr<CVertexStreams> InterleavedColouredStreams;
    boost::intrusive_ptr<CVertexStreams> SeparateColouredStreams;
    boost::intrusive_ptr<CVertexStreams> TexturedColouredStreams;
    boost::intrusive_ptr<IBuffer> UtilityVertexBuffer;
    boost::intrusive_ptr<IBuffer> UtilityColourBuffer;
    boost::intrusive_ptr<IBuffer> UtilityIndexBuffer;
    std::vector<boost::intrusive_ptr<IBuffer>> ProcessBuffers;
    /// Entry 0 is the screen framebuffer; the last entry is current.
    std::vector<boost::intrusive_ptr<IRenderTarget>> RenderTargetStack;
    IDevice* Device;
    const std::uint8_t* const* CurrentTechniqueMap = nullptr;
    CMaterialRendererManager* TechniqueMapManager = nullptr;
    IShaderManager* ShaderManager;
    IShader* LastCommittedShader = nullptr;
    CMaterialRendererManager* RendererManager = nullptr;
    CGlobalMaterialParameterManager* GlobalParameters = nullptr;
    CTextureManager* TextureManager = nullptr;
    /// Set when the driver made its texture manager.
    bool OwnsTextureManager = false;
    std::uint16_t FogColorIDs[4] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    std::uint8_t StencilBits = 0;
    std::uint16_t SceneAmbientLightID = 0xFFFF;
    std::uint32_t InternalFlags = 0;
    E_ORIENTATION Orientation = EOO_0;
    boost::intrusive_ptr<CVertexStreams> ForceCommitStreams;
    boost::intrusive_ptr<CVertexAttributeMap> ForceCommitAttributeMaps[4];
    /// The largest vertex range of a draw that may be batched.
    std::uint32_t BatchVertexLimit = 64;
    std::vector<boost::intrusive_ptr<scene::CAppendMeshBuffer>> BatchBuffers;
    std::uint32_t CurrentBatchBufferIndex = 0;
    scene::CAppendMeshBuffer* CurrentBatchBuffer = nullptr;
    const boost::intrusive_ptr<CVertexAttributeMap>* CurrentAttributeMap = nullptr;
    CMaterial* CurrentMaterial = nullptr;
    CMaterial* LastCommittedMaterial = nullptr;
    std::uint8_t CurrentTechnique = 0xFF;
    std::uint8_t LastCommittedTechnique = 0xFF;
    boost::intrusive_ptr<CMaterial> BatchMaterial;
    boost::intrusive_ptr<IBatchBaker> BatchBaker;
    CMaterial* BatchMaterialCopy = nullptr;
    CMaterial* BatchMaterialSource = nullptr;
    std::uint8_t BatchMaterialCopyTechnique = 0xFF;
};

/// Sets a driver option for a scope: records the option's state to restore, and puts it back at
/// the end of the scope when it differs then.
struct SScopedDriverOption
{
    SScopedDriverOption(IVideoDriver* driver, std::uint32_t bits, bool value)
        : Driver(driver), Bits(bits), Restore(driver->getOption(bits))
    {
        if (driver->getOption(bits) != value)
            driver->setOption(bits, value);
    }
    ~SScopedDriverOption()
    {
        if (Driver && Driver->getOption(Bits) != Restore)
            Driver->setOption(Bits, Restore);
        Driver = nullptr;
    }
    SScopedDriverOption(const SScopedDriverOption&) = delete;
    SScopedDriverOption& operator=(const SScopedDriverOption&) = delete;

    IVideoDriver* Driver;
    std::uint32_t Bits;
    bool Restore;
};

} // namespace video
} // namespace vitrel
