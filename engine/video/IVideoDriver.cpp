/*
 * Implements the part of the video driver that does not depend on the graphics library: it checks
 * texture requests, keeps the frame counters, publishes lights and fog as global material
 * parameters, and draws lines, boxes and quads from caller memory. The constructor settles which
 * managers the driver owns, init() registers the global parameters, and
 * initImplementationDependentData() creates the utility buffers and vertex streams that the draw
 * helpers need. Those helpers point the shared utility buffers at the caller's data and pass a
 * matching stream set to draw(). clearImplementationDependentData() undoes most of that set-up,
 * and the destructor releases what is left according to the ownership flags.
 */
#include "engine/video/IVideoDriver.h"

#include "engine/core/ProcessBuffer.h"
#include "engine/core/SScopedProcessArray.h"
#include "engine/os/Printer.h"
#include "engine/core/IDevice.h"
#include "engine/os/Timer.h"
#include "engine/video/C2DDriver.h"
#include "engine/video/CAppendMeshBuffer.h"
#include "engine/video/CDriverBinding.h"
#include "engine/video/CGlobalMaterialParameterManager.h"
#include "engine/video/CLight.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/IBatchBaker.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CTextureManager.h"
#include "engine/video/CVertexAttributeMap.h"
#include "engine/video/CVertexStreams.h"
#include "engine/video/IShaderManager.h"
#include "engine/video/ITexture.h"
#include "engine/video/SPixelFormatDesc.h"

#include <cstdio>

namespace vitrel
{
namespace video
{

// Read only while the utility vertex and colour buffers are being created, so a later change does
// not affect buffers that already exist.
bool m_zor_UseVBOs = false;

namespace
{

// Ended by a null entry, so a reader can walk the table without knowing its length.
const char* const OrientationNames[] = {"0", "90", "180", "270", nullptr};

// Usage for the utility vertex and colour buffers. The utility index buffer does not ask here and
// stays in client memory.
E_BUFFER_USAGE utilityUsage()
{
    return m_zor_UseVBOs ? EBU_DYNAMIC : EBU_CLIENT_MEMORY;
}

/// Points `buffer` at `data` (not owned); the reset marks it for upload unless it is client
/// memory.
void pointAt(const boost::intrusive_ptr<IBuffer>& buffer, std::uint32_t size, const void* data)
{
    // The cast only satisfies the parameter type of reset(). Since the buffer does not own the
    // data, the caller's array has to outlive the draw that reads it.
    buffer->reset(size, const_cast<void*>(data), false);
}

/// Describes one stream of a utility set.
void describe(CVertexStreams& streams, E_VERTEX_ATTRIBUTE attribute,
              const boost::intrusive_ptr<IBuffer>& buffer, std::uint32_t offset, std::uint16_t valueType,
              std::uint16_t components, std::uint16_t stride)
{
    // The stream is used without a check, so the attribute has to be one that the set provides.
    SVertexStream* stream = streams.getStream(attribute);
    stream->Buffer = buffer;
    stream->Offset = offset;
    stream->ValueType = valueType;
    stream->ComponentCount = components;
    stream->Stride = stride;
}

} // namespace

// The pointer argument is never read; its type alone picks this table among the overloads.
const char* const* getStringsInternal(E_ORIENTATION*)
{
    return OrientationNames;
}

// A null renderer manager, globals or texture manager means "make your own", and the driver
// records that it must delete it. Managers passed in stay with their owner, except the shader
// manager, which the destructor deletes in every case.
IVideoDriver::IVideoDriver(IDevice* device, IShaderManager* shaderManager,
                           CMaterialRendererManager* renderers, CTextureManager* textures,
                           CGlobalMaterialParameterManager* globals,
                           const boost::intrusive_ptr<CLight>& defaultLight)
    : IReferenceCounted(0), DefaultDynamicLight(defaultLight), Device(device), ShaderManager(shaderManager),
      RendererManager(renderers), GlobalParameters(globals), TextureManager(textures)
{
    if (!RendererManager)
    {
        RendererManager = new CMaterialRendererManager(this);
        InternalFlags |= EIF_OWNS_RENDERER_MANAGER;
    }
    if (!DefaultDynamicLight)
    {
        DefaultDynamicLight = CLight::allocate();
        resetDefaultDynamicLight();
    }
    // Shared globals may already hold the light and fog parameters, so their ids are looked up by
    // name instead of being registered again. An id of 0xFFFF means the name is not there, and the
    // fog and ambient ids are then left alone.
    if (GlobalParameters)
    {
        DynamicLight0ID = GlobalParameters->getParameterID("DynamicLight0");
        if (DynamicLight0ID != 0xFFFF)
        {
            char name[32];
            for (std::uint32_t i = 0; i < 4; ++i)
            {
                std::snprintf(name, sizeof(name), "%s%u", "FogColor", i);
                // Only the colour id of each fog set is kept; clearImplementationDependentData()
                // reaches the other two by adding 1 and 2 to it.
                FogColorIDs[i] = GlobalParameters->getParameterID(name);
            }
            SceneAmbientLightID = GlobalParameters->getParameterID("SceneAmbientLight");
        }
    }
    else
    {
        GlobalParameters = new CGlobalMaterialParameterManager(this);
        InternalFlags |= EIF_OWNS_TEXTURES_AND_GLOBALS;
    }
    // One flag covers both managers: a driver given another's globals without its textures still
    // makes its own texture manager, which it then owns alone.
    if (!TextureManager)
    {
        TextureManager = new CTextureManager(this);
        OwnsTextureManager = true;
    }
    // The technique-map state points at the renderer manager; no map is current yet.
    TechniqueMapManager = RendererManager;
    // Comes last because the shader manager receives this driver, whose manager pointers are all
    // set by now.
    if (ShaderManager)
        ShaderManager->init(this, true);
}

// Each manager pointer is nulled right after its manager is deleted or let go, so anything that a
// later release calls back on this driver finds null instead of a dangling pointer.
IVideoDriver::~IVideoDriver()
{
    if (InternalFlags & EIF_OWNS_RENDERER_MANAGER)
        delete RendererManager;
    RendererManager = nullptr;
    if (InternalFlags & EIF_OWNS_TEXTURES_AND_GLOBALS)
    {
        // The values still held (lights, textures) are released before the block goes.
        GlobalParameters->clearParameters();
        delete GlobalParameters;
    }
    GlobalParameters = nullptr;
    // Kept apart from the globals flag, since a driver can borrow the globals and still own its
    // textures.
    if (OwnsTextureManager)
        delete TextureManager;
    TextureManager = nullptr;
    ForceCommitStreams.reset();
    for (boost::intrusive_ptr<CVertexAttributeMap>& map : ForceCommitAttributeMaps)
        map.reset();
    BatchBaker.reset();
    BatchMaterial.reset();
    releaseBatchMaterialCopy();
    BatchBuffers.clear();
    // A raw pointer into BatchBuffers, so it has to be nulled whenever the vector is cleared.
    CurrentBatchBuffer = nullptr;
    delete ShaderManager;
    ShaderManager = nullptr;
    RenderTargetStack.clear();
    ProcessBuffers.clear();
    UtilityVertexBuffer.reset();
    UtilityColourBuffer.reset();
    UtilityIndexBuffer.reset();
    InterleavedColouredStreams.reset();
    SeparateColouredStreams.reset();
    TexturedColouredStreams.reset();
    DefaultDynamicLight.reset();
}

// Zeroes the per-frame counters that endScene() hands to the FPS counter. Without this call the
// next frame would also report the work of the previous one.
bool IVideoDriver::beginScene()
{
    PrimitivesDrawn = 0;
    DrawCalls = 0;
    DrawCalls2D = 0;
    TextureBindings = 0;
    return true;
}

bool IVideoDriver::endScene()
{
    FPSCounter.registerFrame(os::Timer::getRealTime(), PrimitivesDrawn, DrawCalls, DrawCalls2D,
                             TextureBindings);
    return true;
}

// Selects the figure: 0 is the value of the last registered frame, 1 the average, and any other
// number the total. The counters of the frame in progress are not included until endScene()
// registers them.
std::uint32_t IVideoDriver::getPrimitiveCountDrawn(std::uint32_t which) const
{
    switch (which)
    {
    case 0:
        return FPSCounter.getPrimitive();
    case 1:
        return FPSCounter.getPrimitiveAverage();
    default:
        return FPSCounter.getPrimitiveTotal();
    }
}

// Takes a mask, so several options can change in one call. Turning options on needs no further
// work; turning batching off has to push out pending geometry.
void IVideoDriver::setOption(std::uint32_t bits, bool on)
{
    if (on)
    {
        Options |= bits;
        return;
    }
    // The bits are cleared before the flush, so flush() already runs with the option off.
    Options &= ~bits;
    // Whatever was batched must go out before batching stops.
    if (bits & EVDO_BATCHING)
        flush();
}

// The range check comes before the shift, because shifting by the width of the word or more is
// undefined. An unknown feature is logged and reported as absent.
bool IVideoDriver::queryFeature(E_VIDEO_DRIVER_FEATURE feature) const
{
    if (feature >= EVDF_COUNT)
    {
        os::Printer::logf(ELL_ERROR, "queryFeature: no feature %u (the last is %u)",
                          static_cast<unsigned>(feature), static_cast<unsigned>(EVDF_COUNT - 1));
        return false;
    }
    return (Features >> feature) & 1u;
}

// Unlike queryFeature(), this ignores an unknown feature without logging it.
void IVideoDriver::setFeature(E_VIDEO_DRIVER_FEATURE feature, bool on)
{
    if (feature >= EVDF_COUNT)
        return;
    if (on)
        Features |= 1u << feature;
    else
        Features &= ~(1u << feature);
}

namespace
{

bool isPowerOfTwo(std::uint32_t value)
{
    // A power of two has a single set bit, and subtracting 1 flips that bit and all below it: 64 &
    // 63 is 0, while 96 & 95 is 64. Zero needs its own test because it would otherwise pass.
    return value != 0 && (value & (value - 1)) == 0;
}

} // namespace

// Runs the checks that hold for every driver and leaves the creation itself to
// createTextureImpl(). The first check that fails logs its reason and returns null, so callers
// have to test the result.
boost::intrusive_ptr<ITexture> IVideoDriver::createTexture(const char* name, const STextureDesc& desc)
{
    const char* safeName = name ? name : "";
    // Only the four texture types have a feature bit; any other value is not a type.
    const bool knownType = desc.Type <= ETT_RECTANGLE;
    // The type is tested first, so a value such as ETT_UNKNOWN (255) never reaches the shift or
    // the name table. The four feature bits have to follow each other in the order of
    // E_TEXTURE_TYPE.
    if (!knownType || !((Features >> (EVDF_TEXTURE_2D + desc.Type)) & 1u))
    {
        os::Printer::logf(ELL_ERROR, "adding texture %s: %s type not supported", safeName,
                          knownType ? getStringsInternal(static_cast<E_TEXTURE_TYPE*>(nullptr))[desc.Type]
                                    : "unknown");
        return nullptr;
    }
    const bool is3D = desc.Type == ETT_3D;
    // Depth counts only for 3D textures; for the others the shape and block tests below see 1.
    const std::uint32_t depth = is3D ? desc.Depth : 1u;
    // Tests the depth as given, so a 2D texture described with a depth of 0 is refused as well.
    if (desc.Width == 0 || desc.Height == 0 || desc.Depth == 0)
    {
        os::Printer::logf(ELL_ERROR, "adding texture %s: null dimension not supported (provided: %ux%ux%u)",
                          safeName, desc.Width, desc.Height, desc.Depth);
        return nullptr;
    }
    // For a 3D texture square means cubic: 64x64x32 is refused without this feature, while a 64x64
    // 2D texture passes whatever its depth.
    if (!((Features >> EVDF_TEXTURE_NSQUARE) & 1u) &&
        (desc.Width != desc.Height || (is3D && depth != desc.Width)))
    {
        os::Printer::logf(ELL_ERROR,
                          "adding texture %s: non square dimension not supported (provided: %ux%ux%u)",
                          safeName, desc.Width, desc.Height, desc.Depth);
        return nullptr;
    }
    // Rectangle textures are exempt from the power-of-two rule, though not from the square rule
    // above.
    if (desc.Type != ETT_RECTANGLE && !((Features >> EVDF_TEXTURE_NPOT) & 1u) &&
        (!isPowerOfTwo(desc.Width) || !isPowerOfTwo(desc.Height) || (is3D && !isPowerOfTwo(depth))))
    {
        os::Printer::logf(ELL_ERROR,
                          "adding texture %s: non power-of-two dimension not supported (provided: %ux%ux%u)",
                          safeName, desc.Width, desc.Height, desc.Depth);
        return nullptr;
    }
    const pixel_format::SPixelFormatDesc& format = pixel_format::getDesc(desc.PixelFormat);
    // A block dimension of 0 in the format table is taken as 1, which also keeps the remainders
    // below from dividing by zero.
    const std::uint32_t blockWidth = format.BlockWidth ? format.BlockWidth : 1u;
    const std::uint32_t blockHeight = format.BlockHeight ? format.BlockHeight : 1u;
    const std::uint32_t blockDepth = format.BlockDepth ? format.BlockDepth : 1u;
    // The base level has to consist of whole blocks: with 4x4 blocks a width of 10 leaves a
    // remainder of 2 and is refused, while 12 passes.
    if (desc.Width % blockWidth != 0 || desc.Height % blockHeight != 0 || depth % blockDepth != 0)
    {
        os::Printer::logf(
            ELL_ERROR,
            "adding texture %s: texture size is not a multiple of its pixel format's (%s) block "
            "size (%ux%ux%u)",
            safeName, pixel_format::getName(desc.PixelFormat), blockWidth, blockHeight, blockDepth);
        return nullptr;
    }
    // The description goes on unchanged, so for a type other than 3D the implementation can still
    // see a depth above 1.
    return createTextureImpl(safeName, desc);
}

bool IVideoDriver::checkPrimitiveCount(std::uint32_t count) const
{
    const std::uint32_t maximum = getMaximalPrimitiveCount();
    if (maximum >= count)
        return true;
    os::Printer::logf(ELL_ERROR, "Could not draw triangles, too many primitives(%u), maxium is %u.", count,
                      maximum);
    return false;
}

// Rewrites the light object in place, so every global parameter that points at it sees the new
// values without being set again.
void IVideoDriver::resetDefaultDynamicLight()
{
    CLight& light = *DefaultDynamicLight;
    light.AmbientColor = SColorf(0.0f, 0.0f, 0.0f, 0.0f);
    light.DiffuseColor = SColorf(0.0f, 0.0f, 0.0f, 0.0f);
    light.SpecularColor = SColorf(0.0f, 0.0f, 0.0f, 0.0f);
    light.Attenuation = core::vector3d<float>(1.0f, 0.0f, 0.0f);
    light.Radius = 0.0f;
    light.InnerConeAngle = 0.0f;
    light.OuterConeAngle = 0.0f;
    light.Falloff = 0.0f;
    light.Type = ELT_AMBIENT;
    light.CastShadows = false;
}

// Works from users to resources: the 2D driver and the material renderers let go first and the
// texture manager comes last, so that textures which only they were holding can go in the same
// call.
void IVideoDriver::removeUnused()
{
    if (C2DDriver* driver2D = C2DDriver::get(this))
        driver2D->freeTextures();
    RendererManager->removeAllBatchBaker();
    RendererManager->clearUnusedInstances();
    RendererManager->removeAll();
    TextureManager->clearPlaceHolders();
    TextureManager->removeAll(false);
}

// Registers the lights, the ambient colour and four fog sets in the globals. Each parameter gets
// an internal grab, which clearImplementationDependentData() gives back when this driver owns the
// globals.
void IVideoDriver::init(std::uint16_t maxLightCount, std::uint16_t dynamicLightCapacity,
                        std::uint8_t stencilBits)
{
    MaxLightCount = maxLightCount;
    DynamicLightCapacity = dynamicLightCapacity;
    StencilBits = stencilBits;
    CGlobalMaterialParameterManager& globals = *GlobalParameters;
    char name[64];
    for (std::uint16_t i = 0; i < dynamicLightCapacity; ++i)
    {
        std::snprintf(name, sizeof(name), "%s%u", "DynamicLight", static_cast<unsigned>(i));
        const std::uint16_t id =
            globals.addParameter(name, ESPT_LIGHT, ESPVT_LIGHT, 1, static_cast<std::uint8_t>(i));
        globals.grabInternal(id);
        // Slots without a real light hold the default one, so a shader reading any slot finds a
        // valid light.
        globals.setParameter(id, 0, DefaultDynamicLight);
        // Only the first id is stored. The other slots are reached as DynamicLight0ID + i, so the
        // lights have to receive consecutive ids and nothing else may be registered inside this
        // loop.
        if (i == 0)
            DynamicLight0ID = id;
    }
    SceneAmbientLightID =
        globals.addParameter("SceneAmbientLight", ESPT_SCENE_AMBIENT_LIGHT, ESPVT_COLORF, 1, 255);
    globals.grabInternal(SceneAmbientLightID);
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        std::snprintf(name, sizeof(name), "%s%u", "FogColor", i);
        // Colour, density and start/end have to be added in this order with nothing between them.
        // Clearing drops colour, colour + 1 and colour + 2, so a colour id of 20 stands for 20, 21
        // and 22.
        const std::uint16_t colour = globals.addParameter(name, ESPT_FOG_COLOR, ESPVT_COLOR, 1, 255);
        globals.grabInternal(colour);
        globals.setParameter(colour, 0, SColor(255, 0, 128, 255));
        std::snprintf(name, sizeof(name), "%s%u", "FogDensity", i);
        const std::uint16_t density = globals.addParameter(name, ESPT_FOG_DENSITY, ESPVT_FLOAT, 1, 255);
        globals.grabInternal(density);
        globals.setParameter(density, 0, 1.0f);
        std::snprintf(name, sizeof(name), "%s%u", "FogStartEnd", i);
        const std::uint16_t startEnd = globals.addParameter(name, ESPT_FOG_START_END, ESPVT_FLOAT2, 1, 255);
        globals.grabInternal(startEnd);
        globals.setParameter(startEnd, 0, core::vector2d<float>(0.0f, 1.0f));
        FogColorIDs[i] = colour;
    }
}

// Puts the light in the next free slot: with a first id of 10 and two lights present it goes to id
// 12. Once the capacity is reached, further lights are dropped silently.
void IVideoDriver::addDynamicLight(const boost::intrusive_ptr<CLight>& light)
{
    if (DynamicLightCount >= DynamicLightCapacity)
        return;
    GlobalParameters->setParameter(static_cast<std::uint16_t>(DynamicLight0ID + DynamicLightCount), 0, light);
    ++DynamicLightCount;
}

// Only the slots in use are put back to the default light; those above the count hold it already.
// This also releases the references to the removed lights.
void IVideoDriver::deleteAllDynamicLights()
{
    for (std::uint16_t i = 0; i < DynamicLightCount; ++i)
        GlobalParameters->setParameter(static_cast<std::uint16_t>(DynamicLight0ID + i), 0,
                                       DefaultDynamicLight);
    DynamicLightCount = 0;
}

// Returns null for an index at or beyond the current count, even though that slot holds the
// default light.
boost::intrusive_ptr<CLight> IVideoDriver::getDynamicLight(std::uint16_t index) const
{
    boost::intrusive_ptr<CLight> light;
    if (index < DynamicLightCount)
        GlobalParameters->getParameter(static_cast<std::uint16_t>(DynamicLight0ID + index), 0, light);
    return light;
}

// Forgets the pointer so that a new shader allocated at the same address is not mistaken for the
// one committed last.
void IVideoDriver::onShaderDestroyed(IShader* shader)
{
    if (shader == LastCommittedShader)
        LastCommittedShader = nullptr;
}

// Creates everything that goes through createBuffer(). Until it has run the stream sets are null,
// and the line and quad helpers return without drawing.
void IVideoDriver::initImplementationDependentData()
{
    ProcessBuffers.push_back(createBuffer(EBT_VERTEX, EBU_CLIENT_MEMORY, 0, nullptr, true));

    UtilityVertexBuffer = createBuffer(EBT_VERTEX, utilityUsage(), 0, nullptr, true);
    UtilityColourBuffer = createBuffer(EBT_VERTEX, utilityUsage(), 0, nullptr, true);
    UtilityIndexBuffer = createBuffer(EBT_INDEX, EBU_CLIENT_MEMORY, 0, nullptr, true);

    if (queryFeature(EVDF_FORCE_COMMIT_TEXTURE))
    {
        // Twelve zero bytes make one position of three floats at the origin. The buffer takes
        // ownership of the array through the last argument of createBuffer().
        std::uint8_t* origin = new std::uint8_t[12]();
        boost::intrusive_ptr<IBuffer> buffer = createBuffer(EBT_VERTEX, EBU_STATIC, 12, origin, true);
        // Uploads now unless the buffer lives in client memory or already has clean storage, so
        // the first forced commit does not have to.
        if (buffer->getUsage() != EBU_CLIENT_MEMORY &&
            ((buffer->getFlags() & IBuffer::EBF_HAS_STORAGE) == 0 ||
             (buffer->getFlags() & IBuffer::EBF_DIRTY) != 0))
            buffer->bindImpl(true);
        ForceCommitStreams = CVertexStreams::allocate(0u);
        ForceCommitStreams->setupStreams(buffer, 0xFFFFFFFFu);
        ForceCommitStreams->setVertexCount(1);
        // Shader attributes Position and TexCoord0 both read the one position stream.
        std::uint8_t entries[CVertexAttributeMap::EntryCount];
        // Every entry starts as unmapped, so only the two attributes set below read a stream.
        for (std::uint8_t& entry : entries)
            entry = CVertexAttributeMap::Unmapped;
        entries[EVA_POSITION] = EVA_POSITION;
        entries[EVA_TEXCOORD0] = EVA_POSITION;
        boost::intrusive_ptr<CVertexAttributeMap> map(new CVertexAttributeMap(entries));
        // All slots share this one map; each holds its own reference.
        for (boost::intrusive_ptr<CVertexAttributeMap>& slot : ForceCommitAttributeMaps)
            slot = map;
        // Switched on last, once the streams and maps that a forced commit uses exist.
        setOption(EVDO_FORCE_COMMIT_TEXTURE, true);
    }

    const std::uint32_t colour = 1u << EVA_COLOR0;
    InterleavedColouredStreams = CVertexStreams::allocate(colour);
    // Has to match SColouredVertex: the colour takes bytes 0 to 3 and the position bytes 4 to 15,
    // which gives the stride of 16.
    describe(*InterleavedColouredStreams, EVA_COLOR0, UtilityVertexBuffer, 0, EVAVT_UBYTE, 4, 16);
    describe(*InterleavedColouredStreams, EVA_POSITION, UtilityVertexBuffer, 4, EVAVT_FLOAT, 3, 16);
    InterleavedColouredStreams->updateHomogeneityInternal(false);

    SeparateColouredStreams = CVertexStreams::allocate(colour);
    // Positions and colours come from separate buffers here, so draw3DLines() can use the caller's
    // two arrays without interleaving them.
    describe(*SeparateColouredStreams, EVA_POSITION, UtilityVertexBuffer, 0, EVAVT_FLOAT, 3, 12);
    describe(*SeparateColouredStreams, EVA_COLOR0, UtilityColourBuffer, 0, EVAVT_UBYTE, 4, 4);
    SeparateColouredStreams->updateHomogeneityInternal(false);

    TexturedColouredStreams = CVertexStreams::allocate(colour | (1u << EVA_TEXCOORD0));
    // One vertex is 8 bytes of texture coordinates, 4 of colour and 12 of position, 24 in all.
    describe(*TexturedColouredStreams, EVA_TEXCOORD0, UtilityVertexBuffer, 0, EVAVT_FLOAT, 2, 24);
    describe(*TexturedColouredStreams, EVA_COLOR0, UtilityVertexBuffer, 8, EVAVT_UBYTE, 4, 24);
    describe(*TexturedColouredStreams, EVA_POSITION, UtilityVertexBuffer, 12, EVAVT_FLOAT, 3, 24);
    TexturedColouredStreams->updateHomogeneityInternal(false);

    SCreationParameters defaults;
    // A driver without a device sizes its batch buffers from the default creation parameters.
    const SCreationParameters& parameters = Device ? Device->getCreationParameters() : defaults;
    for (int i = 0; i < 2; ++i)
        BatchBuffers.push_back(new scene::CAppendMeshBuffer(
            parameters.AppendVertexSize, parameters.AppendIndexSize, this, EBU_CLIENT_MEMORY, 0xFFFFFFFFu));
    // The buffers start with one reference each, now held by the vector.
    for (const auto& buffer : BatchBuffers)
        buffer->drop();
    CurrentBatchBufferIndex = 0;
    CurrentBatchBuffer = BatchBuffers.front().get();
}

// Counterpart of initImplementationDependentData() and, for a driver that owns its globals, of
// init(). A driver working on borrowed globals leaves the parameters alone, since another driver
// registered them.
void IVideoDriver::clearImplementationDependentData()
{
    ForceCommitStreams.reset();
    for (boost::intrusive_ptr<CVertexAttributeMap>& map : ForceCommitAttributeMaps)
        map.reset();
    InterleavedColouredStreams.reset();
    SeparateColouredStreams.reset();
    TexturedColouredStreams.reset();
    UtilityVertexBuffer.reset();
    UtilityColourBuffer.reset();
    UtilityIndexBuffer.reset();
    BatchBuffers.clear();
    CurrentBatchBuffer = nullptr;
    CurrentBatchBufferIndex = 0;
    BatchMaterial.reset();
    releaseBatchMaterialCopy();
    // Without registered light parameters there are no grabs to give back, so only the textures
    // are cleared. A second call also ends up here, because the branch below resets the id to
    // 0xFFFF.
    if ((InternalFlags & EIF_OWNS_TEXTURES_AND_GLOBALS) && DynamicLight0ID == 0xFFFF && TextureManager)
        TextureManager->clearDriverSpecificResources();
    else if ((InternalFlags & EIF_OWNS_TEXTURES_AND_GLOBALS) && DynamicLight0ID != 0xFFFF)
    {
        for (std::uint16_t i = 0; i < DynamicLightCapacity; ++i)
            GlobalParameters->dropInternal(static_cast<std::uint16_t>(DynamicLight0ID + i));
        GlobalParameters->dropInternal(SceneAmbientLightID);
        for (std::uint16_t& colour : FogColorIDs)
        {
            // Covers the colour, density and start/end parameters that init() registered one after
            // another.
            for (std::uint16_t k = 0; k < 3; ++k)
                GlobalParameters->dropInternal(static_cast<std::uint16_t>(colour + k));
            colour = 0xFFFF;
        }
        DynamicLight0ID = 0xFFFF;
        SceneAmbientLightID = 0xFFFF;
        // The internal grabs have to be dropped before this call, as they mark parameters the
        // driver still needs.
        GlobalParameters->clearParameters();
        if (TextureManager)
            TextureManager->clearDriverSpecificResources();
    }
    if (ShaderManager)
        ShaderManager->clearDriverSpecificResources();
}

// The vertices have to be laid out like SColouredVertex, 16 bytes each. The array is only pointed
// at, never copied here.
void IVideoDriver::drawInterleavedColoured(void* vertices, std::uint32_t vertexCount,
                                           std::uint16_t primitiveType)
{
    if (!InterleavedColouredStreams)
        return;
    pointAt(UtilityVertexBuffer, vertexCount * 16, vertices);
    InterleavedColouredStreams->setVertexCount(vertexCount);
    // There is no index buffer, so the vertex count serves both as the number of elements to draw
    // and as the size of the vertex range.
    const CPrimitiveStream primitives(nullptr, 0, vertexCount, 0, vertexCount, EIT_NONE,
                                      static_cast<E_PRIMITIVE_TYPE>(primitiveType));
    draw(InterleavedColouredStreams, primitives, nullptr, nullptr);
}

namespace
{

/// One vertex of the interleaved coloured set.
struct SColouredVertex
{
    // The member order matters as much as the size: the interleaved streams read the colour at
    // offset 0 and the position at offset 4.
    SColor Colour;
    float X, Y, Z;
};

static_assert(sizeof(SColouredVertex) == 16, "the coloured vertex is 16 bytes");

} // namespace

void IVideoDriver::draw3DLine(const core::vector3d<float>& start, const core::vector3d<float>& end,
                              SColor colour)
{
    SColouredVertex vertices[2] = {{colour, start.X, start.Y, start.Z}, {colour, end.X, end.Y, end.Z}};
    drawInterleavedColoured(vertices, 2, EPT_LINES);
}

// Converts the pixel positions to floats at z = 0 and sets no transform, so the matrices in force
// decide where the line lands.
void IVideoDriver::draw2DLine(const core::position2d<int>& start, const core::position2d<int>& end,
                              SColor colour)
{
    SColouredVertex vertices[2] = {{colour, static_cast<float>(start.X), static_cast<float>(start.Y), 0.0f},
                                   {colour, static_cast<float>(end.X), static_cast<float>(end.Y), 0.0f}};
    drawInterleavedColoured(vertices, 2, EPT_LINES);
}

// Draws indexed lines straight from the caller's arrays, with one colour per vertex and two
// indices per line. Each index has to be below vertexCount.
void IVideoDriver::draw3DLines(const core::vector3d<float>* positions, const std::uint16_t* indices,
                               const SColor* colours, std::uint32_t vertexCount, std::uint32_t lineCount)
{
    if (!SeparateColouredStreams)
        return;
    pointAt(UtilityVertexBuffer, vertexCount * 12, positions);
    pointAt(UtilityColourBuffer, vertexCount * 4, colours);
    // Two 16-bit indices make 4 bytes per line, so 12 lines take 48 bytes.
    pointAt(UtilityIndexBuffer, lineCount * 4, indices);
    SeparateColouredStreams->setVertexCount(vertexCount);
    const CPrimitiveStream primitives(UtilityIndexBuffer, 0, 2 * lineCount, 0, vertexCount, EIT_16BIT,
                                      EPT_LINES);
    draw(SeparateColouredStreams, primitives, nullptr, nullptr);
}

void IVideoDriver::draw2DLines(const core::position2d<int>* positions, const std::uint16_t* indices,
                               const SColor* colours, std::uint32_t vertexCount, std::uint32_t lineCount)
{
    // Scratch memory for the widened positions, held by the scope guard. It has to last until
    // draw3DLines() returns, because the utility buffer only points at it.
    core::SScopedProcessArray<core::vector3d<float>> converted(reinterpret_cast<core::vector3d<float>*>(
        core::allocProcessBuffer(static_cast<int>(vertexCount * sizeof(core::vector3d<float>)))));
    // A null block is an error only when there is something to convert; with no vertices the loop
    // is skipped and the call goes on.
    if (!converted && vertexCount != 0)
    {
        os::Printer::log("draw2DLines: no scratch memory for the positions", ELL_ERROR);
        return;
    }
    for (std::uint32_t i = 0; i < vertexCount; ++i)
        converted[i] = core::vector3d<float>(static_cast<float>(positions[i].X),
                                             static_cast<float>(positions[i].Y), 0.0f);
    draw3DLines(converted.get(), indices, colours, vertexCount, lineCount);
}

void IVideoDriver::draw3DTriangle(const core::triangle3d<float>& triangle, SColor colour)
{
    const core::vector3d<float> corners[3] = {triangle.pointA, triangle.pointB, triangle.pointC};
    // Draws the outline only: the three edges A-B, B-C and C-A share three corners.
    const std::uint16_t indices[6] = {0, 1, 1, 2, 2, 0};
    const SColor colours[3] = {colour, colour, colour};
    draw3DLines(corners, indices, colours, 3, 3);
}

void IVideoDriver::draw3DBox(const core::aabbox3d<float>& box, SColor colour)
{
    const core::vector3d<float>& a = box.MinEdge;
    const core::vector3d<float>& b = box.MaxEdge;
    // Corner i takes x, y and z from the maximum where bits 0, 1 and 2 of i are set.
    core::vector3d<float> corners[8];
    // Corner 5, binary 101, takes the maximum x, the minimum y and the maximum z.
    for (int i = 0; i < 8; ++i)
        corners[i] = core::vector3d<float>(i & 1 ? b.X : a.X, i & 2 ? b.Y : a.Y, i & 4 ? b.Z : a.Z);
    // The first four pairs go round the face at minimum z, the next four round the face at maximum
    // z, and the last four join each corner i to i + 4. The two corners of a pair always differ in
    // one bit, which makes it an edge and not a diagonal.
    const std::uint16_t indices[24] = {0, 1, 1, 3, 3, 2, 2, 0, 4, 5, 5, 7,
                                       7, 6, 6, 4, 0, 4, 1, 5, 2, 6, 3, 7};
    SColor colours[8];
    for (SColor& c : colours)
        c = colour;
    draw3DLines(corners, indices, colours, 8, 12);
}

// Needs four colours, for the corners (-1,-1), (-1,1), (1,-1) and (1,1) in that order. With all
// three transforms set to identity, these positions span the whole view.
void IVideoDriver::drawFullScreenQuad(const SColor* colours)
{
    // Taken as copies, because the setTransform() calls below replace the driver's matrices before
    // they are restored.
    const core::CMatrix4<float> world = getTransform(ETS_WORLD);
    const core::CMatrix4<float> view = getTransform(ETS_VIEW);
    const core::CMatrix4<float> projection = getTransform(ETS_PROJECTION);
    const core::CMatrix4<float> identity;
    setTransform(ETS_WORLD, identity);
    setTransform(ETS_VIEW, identity);
    setTransform(ETS_PROJECTION, identity);
    SColouredVertex vertices[4] = {{colours[0], -1.0f, -1.0f, 0.0f},
                                   {colours[1], -1.0f, 1.0f, 0.0f},
                                   {colours[2], 1.0f, -1.0f, 0.0f},
                                   {colours[3], 1.0f, 1.0f, 0.0f}};
    // The corners are in strip order: the first three form one triangle and the last three the
    // other.
    drawInterleavedColoured(vertices, 4, EPT_TRIANGLE_STRIP);
    setTransform(ETS_WORLD, world);
    setTransform(ETS_VIEW, view);
    setTransform(ETS_PROJECTION, projection);
}

} // namespace video
} // namespace vitrel
