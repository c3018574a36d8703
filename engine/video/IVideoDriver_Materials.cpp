// Material binding, the draw dispatch and run-time batching of the driver.
#include "engine/os/Printer.h"
#include "engine/video/CAppendMeshBuffer.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/CPrimitiveStream.h"
#include "engine/video/CVertexAttributeMap.h"
#include "engine/video/IBatchBaker.h"
#include "engine/video/ITexture.h"
#include "engine/video/IVideoDriver.h"

#include <algorithm>
#include <cstring>

namespace vitrel
{
namespace video
{

// Sends each draw either straight to drawImpl or, with EVDO_BATCHING on, through appendBatch into
// a mapped append buffer that drawPendingBatch later draws in one call. setMaterial comes first:
// while batching it picks the baker and batch material from the shader and keeps a heap clone of
// the caller's material, which later bakes and direct draws read. The Current, LastCommitted and
// Batch members are shared by these methods, and drawPendingBatch draws with whatever is current.
// A batch therefore has to be drawn before its baker or material is replaced.
std::uint8_t IVideoDriver::DefaultAttribMap[30];

static_assert(sizeof(IVideoDriver::DefaultAttribMap) == CVertexAttributeMap::EntryCount,
              "the default map has one entry per attribute");

namespace
{

/// The mask bit of technique `t`; techniques 8 and above have none.
std::uint8_t techniqueBit(std::uint8_t technique)
{
    return technique < 8 ? static_cast<std::uint8_t>(1u << technique) : 0;
}

// Techniques 8 and above have a zero mask bit, so they report clean whatever changed in the
// material.
bool isParameterDirty(const CMaterial& material, std::uint8_t technique)
{
    return (material.getState().ParameterDirtyMask & techniqueBit(technique)) != 0;
}

/// Clears the parameter-dirty bit of `technique`, first bringing its hash up to date when that is
/// stale and the material's technique has one pass.
void clean(CMaterial& material, std::uint8_t technique)
{
    CMaterial::SStateWithoutRenderState& state = material.getState();
    const std::uint8_t bit = techniqueBit(technique);
    if ((state.ParameterDirtyMask & bit) == 0)
        return;
    // Only this technique's bit goes: a mask of 6 cleaned for technique 1 (bit 2) becomes 4, so
    // technique 2 stays dirty.
    state.ParameterDirtyMask = static_cast<std::uint8_t>(state.ParameterDirtyMask & ~bit);
    if ((state.HashDirtyMask & bit) == 0)
        return;
    const CMaterialRenderer::STechnique* effective =
        material.getMaterialRenderer()->getTechnique(material.getTechnique());
    if (effective && effective->PassCount == 1)
        material.updateParametersHashCode(technique);
}

} // namespace

// Commits the material unless the same material and technique were committed last and no parameter
// changed. commitCurrentMaterial takes no arguments, so callers store CurrentMaterial and
// CurrentTechnique before calling this.
void IVideoDriver::commitMaterial(CMaterial* material, std::uint8_t technique)
{
    if (material == LastCommittedMaterial && !isParameterDirty(*material, material->getTechnique()) &&
        technique == LastCommittedTechnique)
    {
        CMaterialRenderer* renderer = material->getMaterialRenderer().get();
        const CMaterialRenderer::STechnique* found = renderer->getTechnique(technique);
        // Even an unchanged material needs its renderer committed again when the technique has
        // several passes, or when its only pass has RenderStateChanged set. Otherwise nothing is
        // sent.
        if (found && (found->PassCount > 1 || (found->PassCount == 1 && found->Passes[0].RenderStateChanged)))
            commitMaterialRenderer(renderer);
        return;
    }
    commitCurrentMaterial();
    LastCommittedMaterial = material;
    LastCommittedTechnique = technique;
    clean(*material, technique);
}

// Keeps the address of the caller's smart pointer, not a reference to the map, so that pointer
// must outlive the draws that use it. The material is dereferenced by the commit and must not be
// null.
void IVideoDriver::setMaterialInternal(CMaterial* material, std::uint8_t technique,
                                       const boost::intrusive_ptr<CVertexAttributeMap>* attributeMap)
{
    CurrentAttributeMap = attributeMap;
    CurrentMaterial = material;
    CurrentTechnique = technique;
    commitMaterial(material, technique);
}

// Destroys the clone after dropping each member that may point to it, so none is left with a
// dangling address. Technique 0xFF goes with having no material.
void IVideoDriver::releaseBatchMaterialCopy()
{
    CMaterial* copy = BatchMaterialCopy;
    BatchMaterialCopy = nullptr;
    BatchMaterialSource = nullptr;
    BatchMaterialCopyTechnique = 0xFF;
    if (CurrentMaterial == copy)
    {
        // The clone can be current because appendBatch binds it for draws that bypass the batch.
        CurrentMaterial = nullptr;
        CurrentTechnique = 0xFF;
    }
    if (LastCommittedMaterial == copy)
    {
        // A later clone may be allocated at the same address. If this pointer stayed,
        // commitMaterial would take the new clone for the one already committed and skip it.
        LastCommittedMaterial = nullptr;
        LastCommittedTechnique = 0xFF;
    }
    CMaterial::destroyHeap(copy);
}

// With batching off, binds the material itself. With batching on, binds the baker's batch material
// instead and keeps the caller's material as a clone, so draws already submitted do not depend on
// later parameter changes.
void IVideoDriver::setMaterial(const boost::intrusive_ptr<CMaterial>& material, std::uint8_t technique,
                               const boost::intrusive_ptr<CVertexAttributeMap>* attributeMap)
{
    if (!(Options & EVDO_BATCHING))
    {
        // The copy too: it stands for the last material set while batching, and a draw after
        // batching comes back on must not go out with it.
        BatchBaker.reset();
        if (BatchMaterialCopy)
            releaseBatchMaterialCopy();
        if (!material)
        {
            CurrentAttributeMap = attributeMap;
            CurrentMaterial = nullptr;
            CurrentTechnique = 0xFF;
            return;
        }
        setMaterialInternal(material.get(), technique, attributeMap);
        return;
    }

    // A dirty parameter makes the material count as a new one, since the clone still holds the old
    // values.
    const bool same = material && material.get() == BatchMaterialSource &&
                      !isParameterDirty(*material, material->getTechnique()) && technique == CurrentTechnique;
    bool replaceCopy = !same;
    if (!BatchBaker)
    {
        resetBatchMaterial(material, technique);
    }
    else if (!same && (!material || !BatchBaker->isCompatible(material.get(), technique)))
    {
        // Pending vertices are drawn with the current batch material and the attribute map of
        // BatchBaker, so they must go out before the reset below replaces both. A compatible
        // material skips this and keeps filling the same batch.
        flush();
        resetBatchMaterial(material, technique);
        replaceCopy = true;
    }
    else if (InternalFlags & EIF_CONFIGURE_BATCH_BUFFER)
    {
        BatchBaker->configureAppendBuffer(CurrentBatchBuffer);
    }

    if (replaceCopy)
    {
        releaseBatchMaterialCopy();
        if (material)
        {
            // The clone is made even when there is no baker, because appendBatch uses it for
            // direct draws. If cloning fails, BatchMaterialSource stays null and the next
            // setMaterial tries again.
            BatchMaterialCopy = material->cloneHeap(nullptr);
            if (BatchMaterialCopy)
            {
                BatchMaterialCopyTechnique = technique;
                BatchMaterialSource = material.get();
            }
            else
            {
                os::Printer::log("setMaterial: no scratch memory for the batch copy", ELL_ERROR);
            }
            // Cleaning the source lets the next setMaterial recognise it as unchanged and keep the
            // clone.
            clean(*material, technique);
        }
    }

    // The flush above may have raised this flag by switching buffers. Wherever a baker is set, the
    // current buffer has been configured by now.
    InternalFlags &= ~static_cast<std::uint32_t>(EIF_CONFIGURE_BATCH_BUFFER);
    if (BatchMaterial)
    {
        setMaterialInternal(BatchMaterial.get(), 0, attributeMap);
    }
    else
    {
        // Without a batch material nothing is bound here; appendBatch binds the clone when a draw
        // arrives.
        CurrentAttributeMap = attributeMap;
        CurrentMaterial = nullptr;
        CurrentTechnique = 0xFF;
    }
}

// Looks up the baker through the shader of the technique's first pass. A missing technique, one
// without passes or a shader without a baker leaves both members null, and appendBatch then draws
// directly.
void IVideoDriver::resetBatchMaterial(const boost::intrusive_ptr<CMaterial>& material, std::uint8_t technique)
{
    if (!material)
    {
        BatchBaker.reset();
        BatchMaterial.reset();
        return;
    }
    const CMaterialRenderer::STechnique* found = material->getMaterialRenderer()->getTechnique(technique);
    IShader* shader = found && found->PassCount > 0 ? found->Passes[0].Shader.get() : nullptr;
    BatchBaker = shader ? shader->getBatchBaker() : nullptr;
    BatchMaterial = BatchBaker ? BatchBaker->getBatchMaterial(material.get(), technique) : nullptr;
    if (BatchBaker)
        BatchBaker->configureAppendBuffer(CurrentBatchBuffer);
}

void IVideoDriver::draw(const boost::intrusive_ptr<const CVertexStreams>& streams,
                        const CPrimitiveStream& primitives, CDriverBinding** binding,
                        const scene::CMeshBuffer*)
{
    // An empty draw stops here, so it neither maps a batch buffer nor forces a pending batch out.
    if (primitives.IndexCount == 0)
        return;
    if (Options & EVDO_BATCHING)
        appendBatch(streams, primitives, binding);
    else
        drawImpl(streams, primitives, binding);
}

// Bakes the draw into the current batch buffer if its kind and size allow, otherwise draws it
// directly with the cloned material.
bool IVideoDriver::appendBatch(const boost::intrusive_ptr<const CVertexStreams>& streams,
                               const CPrimitiveStream& primitives, CDriverBinding** binding)
{
    scene::CAppendMeshBuffer* buffer = CurrentBatchBuffer;
    if (!buffer)
    {
        // Without context data there is nothing to batch into.
        drawImpl(streams, primitives, binding);
        return true;
    }
    // An end below the start counts as no vertices; the plain unsigned difference of 4 and 10
    // would wrap to a huge number.
    const std::uint32_t n =
        primitives.VertexEnd > primitives.VertexStart ? primitives.VertexEnd - primitives.VertexStart : 0;
    const std::uint32_t p = primitives.getPrimitiveCount();
    // Without a baker or a batch material (none could be built, or no material was set since
    // batching came on) a draw goes out directly. Bakers rewrite triangle lists, strips and fans
    // only: quads and quad strips go out directly too rather than as triangles that draw nothing.
    const bool kindBatchable = n <= BatchVertexLimit && primitives.PrimitiveType > EPT_LINES &&
                               primitives.PrimitiveType < EPT_QUAD_STRIP &&
                               (!primitives.IndexBuffer || primitives.IndexType == EIT_16BIT) && BatchBaker &&
                               BatchMaterial;
    // Tests against an empty buffer, because drawing the pending batch cannot make room for
    // something larger than that.
    const bool batchable = kindBatchable && buffer->fitsEmpty(n, p);
    if (kindBatchable && !batchable)
        os::Printer::log("batching: draw too large for an empty batch buffer, drawn directly", ELL_WARNING);
    if (batchable)
    {
        if (!buffer->fits(n, p))
        {
            drawPendingBatch();
            // No setMaterial runs between the switch of buffers and the bake below, so a new
            // buffer with other slots has to be configured here.
            if (InternalFlags & EIF_CONFIGURE_BATCH_BUFFER)
            {
                InternalFlags &= ~static_cast<std::uint32_t>(EIF_CONFIGURE_BATCH_BUFFER);
                BatchBaker->configureAppendBuffer(CurrentBatchBuffer);
            }
            // drawPendingBatch may have moved on to the next buffer; the old pointer would append
            // to the one just drawn.
            buffer = CurrentBatchBuffer;
        }
        // The buffers are mapped on the first append and stay mapped for later ones until
        // drawPendingBatch unmaps them.
        if (!buffer->MappedVertices)
        {
            buffer->MappedVertices = static_cast<std::uint8_t*>(buffer->VertexBuffer->map(EBMA_CLIENT_WRITE));
            buffer->MappedIndices = static_cast<std::uint8_t*>(buffer->IndexBuffer->map(EBMA_CLIENT_WRITE));
        }
        const std::uint8_t* source = nullptr;
        if (CurrentAttributeMap && *CurrentAttributeMap)
        {
            source = (*CurrentAttributeMap)->getEntries();
        }
        else
        {
            const CVertexAttributeMap identity(streams);
            // The identity map dies at the end of this block, so its entries are copied to static
            // storage that is still valid during the bake. The next draw without a map overwrites
            // them.
            std::memcpy(DefaultAttribMap, identity.getEntries(), sizeof(DefaultAttribMap));
            source = DefaultAttribMap;
        }
        const boost::intrusive_ptr<CVertexAttributeMap>& batchMap = BatchBaker->getVertexAttributeMap();
        // Byte counts become element positions. With 640 bytes used at 32 per vertex the draw
        // starts at vertex 20; 120 index bytes at 2 each are 60 indices, so it starts at triangle
        // 20.
        const std::uint32_t firstVertex = buffer->VertexUsed / buffer->VertexSize;
        const std::uint32_t firstTriangle = buffer->IndexUsed / buffer->IndexSize / 3;
        BatchBaker->bake(streams, primitives, BatchMaterialCopy, BatchMaterialCopyTechnique, source,
                         buffer->getVertexStreams(), buffer->getPrimitiveStream(), BatchMaterial.get(),
                         batchMap ? batchMap->getEntries() : nullptr, this, primitives.VertexStart,
                         primitives.VertexEnd, 0, p, firstVertex, firstTriangle, 0xFFFFFFFFu);
        // Must take the same counts that fits checked, so that the next draw is placed right
        // behind this one.
        buffer->advance(n, p);
        return true;
    }

    if (!BatchMaterialCopy)
    {
        // No material was set since batching came on: the one committed before it (set while
        // batching was off) draws. After setMaterial(null) there is none and nothing is drawn.
        if (!BatchBaker && CurrentMaterial)
            drawImpl(streams, primitives, binding);
        return true;
    }
    // Drawing the pending batch first keeps the order of submission. It has to happen before the
    // clone becomes current, or the batch would be drawn with the clone. With
    // EVDO_DIRECT_DRAW_BESIDE_BATCH the direct draw overtakes the batch.
    if (!(Options & EVDO_DIRECT_DRAW_BESIDE_BATCH))
    {
        drawPendingBatch();
        if ((InternalFlags & EIF_CONFIGURE_BATCH_BUFFER) && BatchBaker)
        {
            InternalFlags &= ~static_cast<std::uint32_t>(EIF_CONFIGURE_BATCH_BUFFER);
            BatchBaker->configureAppendBuffer(CurrentBatchBuffer);
        }
    }
    CurrentMaterial = BatchMaterialCopy;
    CurrentTechnique = BatchMaterialCopyTechnique;
    commitMaterial(BatchMaterialCopy, BatchMaterialCopyTechnique);
    drawImpl(streams, primitives, binding);
    if (Options & EVDO_DIRECT_DRAW_BESIDE_BATCH)
    {
        if (BatchMaterial)
        {
            // In this mode the batch is still pending, so its material has to be current again
            // before it is drawn.
            setMaterialInternal(BatchMaterial.get(), 0, CurrentAttributeMap);
        }
        else
        {
            CurrentMaterial = nullptr;
            CurrentTechnique = 0xFF;
        }
    }
    return true;
}

// Draws what has been appended so far and moves on to the next buffer in the ring. With nothing
// appended it only unmaps, and the current buffer stays.
bool IVideoDriver::drawPendingBatch()
{
    scene::CAppendMeshBuffer* buffer = CurrentBatchBuffer;
    if (!buffer)
        return true;
    if (buffer->MappedVertices)
    {
        buffer->VertexBuffer->unmap();
        buffer->IndexBuffer->unmap();
        buffer->MappedVertices = nullptr;
        buffer->MappedIndices = nullptr;
    }
    const std::uint32_t vertices = buffer->VertexUsed / buffer->VertexSize;
    const std::uint32_t indices = buffer->IndexUsed / buffer->IndexSize;
    if (vertices == 0 || indices == 0)
        return true;
    CPrimitiveStream& primitives = buffer->getPrimitiveStream();
    primitives.IndexCount = indices;
    primitives.VertexStart = 0;
    primitives.VertexEnd = vertices;
    primitives.IndexType = EIT_16BIT;
    buffer->getVertexStreams()->setVertexCount(vertices);

    // Held by value, because setTransform replaces the driver's matrix. The batch is drawn under
    // an identity world matrix, so its vertices are taken as baked.
    const core::CMatrix4<float> world = getTransform(ETS_WORLD);
    const bool moved = !world.IdentityFlag;
    if (moved)
        setTransform(ETS_WORLD, core::CMatrix4<float>());
    const boost::intrusive_ptr<CVertexAttributeMap>* savedMap = CurrentAttributeMap;
    // Batch vertices have the baker's layout, so the caller's attribute map is set aside for this
    // one draw.
    if (BatchBaker)
        CurrentAttributeMap = &BatchBaker->getVertexAttributeMap();
    drawImpl(buffer->getVertexStreams(), primitives, nullptr);
    CurrentAttributeMap = savedMap;
    if (moved)
        setTransform(ETS_WORLD, world);

    buffer->clear();
    // The index wraps around: with three buffers, 2 is followed by 0.
    CurrentBatchBufferIndex = static_cast<std::uint32_t>((CurrentBatchBufferIndex + 1) % BatchBuffers.size());
    scene::CAppendMeshBuffer* next = BatchBuffers[CurrentBatchBufferIndex].get();
    // Only raises the flag; setMaterial or appendBatch configures the buffer before anything is
    // baked into it.
    if (next->ConfiguredSlots != buffer->ConfiguredSlots)
        InternalFlags |= EIF_CONFIGURE_BATCH_BUFFER;
    CurrentBatchBuffer = next;
    return true;
}

// Draws nothing itself, so a batch that should still appear has to be flushed before this call.
void IVideoDriver::releaseBatchingState()
{
    BatchBaker.reset();
    BatchMaterial.reset();
    releaseBatchMaterialCopy();
}

void IVideoDriver::flush()
{
    drawPendingBatch();
}

// The driver holds these materials by plain pointer without a reference, so they must be cleared
// when a material goes away.
void IVideoDriver::onMaterialDestroyed(CMaterial* material)
{
    if (material == CurrentMaterial)
    {
        CurrentMaterial = nullptr;
        CurrentAttributeMap = nullptr;
        CurrentTechnique = 0xFF;
    }
    if (material == LastCommittedMaterial)
    {
        LastCommittedMaterial = nullptr;
        LastCommittedTechnique = 0xFF;
    }
    // Only compared by address: a later material at the same place must not pass for the source.
    if (material == BatchMaterialSource)
        BatchMaterialSource = nullptr;
}

// Draws a single point with a material that has the texture set, then puts the previous material
// back. Does nothing unless the option is on and the streams and renderer manager exist.
void IVideoDriver::forceCommitTexture(const boost::intrusive_ptr<ITexture>& texture)
{
    if (!(Options & EVDO_FORCE_COMMIT_TEXTURE) || !texture || !ForceCommitStreams || !RendererManager)
        return;
    // Batching is off for the call, which draws the pending batch.
    SScopedDriverOption batching(this, EVDO_BATCHING, false);
    const std::uint16_t id = RendererManager->createMaterialRenderer(EMT_FORCE_COMMIT_TEXTURE);
    boost::intrusive_ptr<CMaterial> instance = RendererManager->getMaterialInstance(id, true);
    if (!instance)
        return;
    // Technique and parameter k serve textures of type k.
    const std::uint8_t k = static_cast<std::uint8_t>(texture->getType());
    // Also guards the index into ForceCommitAttributeMaps. Returning here is harmless to the
    // caller's binding, as no material has been bound yet.
    if (k >= instance->getMaterialRenderer()->getTechniqueCount() || k >= 4)
        return;
    instance->setParameter(k, 0u, texture);

    CMaterial* previous = CurrentMaterial;
    const std::uint8_t previousTechnique = CurrentTechnique;
    const boost::intrusive_ptr<CVertexAttributeMap>* previousMap = CurrentAttributeMap;
    setMaterialInternal(instance.get(), k, &ForceCommitAttributeMaps[k]);
    // With batching off this reaches drawImpl at once, while the texture is still set; the next
    // line takes it out of the instance again.
    draw(ForceCommitStreams, CPrimitiveStream(nullptr, 0, 1, 0, 1, EIT_NONE, EPT_POINTS));
    instance->setParameter(k, 0u, boost::intrusive_ptr<ITexture>());

    if (previous)
    {
        setMaterialInternal(previous, previousTechnique, previousMap);
    }
    else
    {
        // A null material cannot go through setMaterialInternal, which dereferences it, so the
        // members are restored by hand.
        CurrentAttributeMap = previousMap;
        CurrentTechnique = previousTechnique;
        CurrentMaterial = nullptr;
    }
}

} // namespace video
} // namespace vitrel
