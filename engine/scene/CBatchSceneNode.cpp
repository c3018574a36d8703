/*
 * Gathers the indices of a batch mesh's visible segments so that each batch goes out in one draw
 * call. setup and postCompile come first: they size one record per batch and a slot array shared
 * by the batches, and while the records are empty nothing is listed or drawn. Registration then
 * fills the slots, uses tick stamps to find batches whose list changed, and passes the scene
 * manager a number that render decodes into all solid batches, one solid batch or one transparent
 * segment. Gathered solid indices can persist in CacheIndices between frames, while transparent
 * ones are gathered anew at each flush.
 */
#include "engine/scene/CBatchSceneNode.h"

#include "engine/core/ProcessBuffer.h"
#include "engine/io/IAttributes.h"
#include "engine/os/Timer.h"
#include "engine/scene/CSceneManager.h"
#include "engine/scene/ICameraSceneNode.h"
#include "engine/scene/SViewFrustum.h"
#include "engine/video/CMaterialRendererManager.h"
#include "engine/video/IVideoDriver.h"

#include <climits>
#include <cstring>

namespace vitrel
{
namespace scene
{

CBatchSceneNode::CBatchSceneNode(int id)
    : CBatchSceneNode(id, boost::intrusive_ptr<CBatchMesh>(new CBatchMesh()))
{
}

CBatchSceneNode::CBatchSceneNode(int id, const boost::intrusive_ptr<CBatchMesh>& mesh)
    : IMeshSceneNode(id, core::vector3d<float>(0, 0, 0)), Mesh(mesh)
{
    // This setting belongs to the node as a whole. SegmentCulling is separate and is applied to
    // single segments in onRegisterSceneNode.
    setAutomaticCulling(EAC_FRUSTUM_BOX);
}

CBatchSceneNode::CBatchSceneNode(int id, boost::intrusive_ptr<CBatchMesh>& mesh,
                                 bool registerSolidBatchesOnce)
    : CBatchSceneNode(id, boost::intrusive_ptr<CBatchMesh>(mesh))
{
    // Decides whether registration makes one entry for all solid batches or one entry per batch
    // with its own material. The delegated constructor leaves it at true.
    RegisterSolidBatchesOnce = registerSolidBatchesOnce;
}

CBatchSceneNode::CBatchSceneNode(int id, const boost::intrusive_ptr<CBatchMesh>& mesh, CSceneManager* manager)
    : CBatchSceneNode(id, mesh)
{
    setSceneManager(manager);
}

CBatchSceneNode::~CBatchSceneNode()
{
    // Slots holds raw pointers to the mesh's segments, so the mesh reference is dropped last,
    // after the records that say which slots are in use.
    Records.clear();
    CacheHeaders.clear();
    TransparentIndexBuffer.reset();
    Mesh.reset();
}

void CBatchSceneNode::setup(bool skipPostCompile, video::IVideoDriver* driver)
{
    // The sort has to come first, because its return value splits the batches: indices below it
    // are solid, the rest transparent. It also replaces the 0xFFFFFFFF marker, so postCompile does
    // not count the solid batches again.
    SolidBatchCount = Mesh->sort(driver);
    CurrentTransparentBatch = SolidBatchCount;
    Mesh->updateBoundingBox();
    Mesh->initStaticSegmentBoundingBoxes();
    Mesh->init();
    // When this is skipped on a new node, Records stays empty, and registration and render do
    // nothing until postCompile is called.
    if (!skipPostCompile)
        postCompile();
}

// Lays out one area of CacheIndices per solid batch, each large enough for all of that batch's
// indices. Records must already hold at least SolidBatchCount entries, since their dirty bits are
// set here.
void CBatchSceneNode::buildCache()
{
    CacheHeaders.clear();
    CacheIndices.clear();
    const std::uint32_t solid = SolidBatchCount;
    // Start carries an offset of 6 * solid, which drawSolidBatch subtracts again. With two solid
    // batches of 300 and 120 indices, the starts are 12 and 312, the areas begin at elements 0 and
    // 300, and CacheIndices gets 432 - 12 = 420 elements. Both places must use the same offset.
    std::uint32_t start = 6 * solid;
    for (std::uint32_t b = 0; b < solid; ++b)
    {
        const CMeshBuffer* mb = Mesh->getBatches()[b].MeshBuffer.get();
        const std::uint32_t capacity = mb ? mb->getPrimitiveStream().IndexCount : 0;
        CacheHeaders.push_back({0, capacity, start});
        start += capacity;
        // The new header has a count of 0 and the area is about to be zeroed, so the next draw has
        // to gather instead of reusing what was there.
        Records[b].Dirty |= 1u;
    }
    CacheIndices.assign(start - 6 * solid, 0);
}

void CBatchSceneNode::postCompile()
{
    const std::vector<CBatchMesh::SBatch>& batches = Mesh->getBatches();
    const std::uint32_t count = static_cast<std::uint32_t>(batches.size());
    // The marker means that no sort result has been stored. The count stops at the first
    // transparent batch, so it relies on the solid batches standing in front.
    if (SolidBatchCount == 0xFFFFFFFFu)
    {
        std::uint32_t solid = 0;
        while (solid < count && !CBatchMesh::isTransparent(batches[solid].Material.get()))
            ++solid;
        SolidBatchCount = solid;
        CurrentTransparentBatch = solid;
    }
    // A count kept from an earlier, larger mesh must not reach past the batches, because
    // buildCache indexes Records up to it.
    if (SolidBatchCount > count)
        SolidBatchCount = count;
    Records.assign(count, SBatchRecord());
    std::uint32_t slot = 0;
    MaxSolidIndexCount = 0;
    MaxTransparentIndexCount = 0;
    for (std::uint32_t b = 0; b < count; ++b)
    {
        // Each batch starts dirty and owns a run of Slots as long as its segment count. Batches
        // with 4, 2 and 5 segments get SlotStart 0, 4 and 6, and Slots then has 11 entries.
        Records[b] = {0, 0, 0, 1u, slot};
        slot += batches[b].getSegmentCount();
        const std::uint32_t indices =
            batches[b].MeshBuffer ? batches[b].MeshBuffer->getPrimitiveStream().IndexCount : 0;
        // The two maxima later size the scratch memory, so that one allocation size fits whichever
        // batch of that kind is drawn.
        std::uint32_t& largest = b < SolidBatchCount ? MaxSolidIndexCount : MaxTransparentIndexCount;
        if (indices > largest)
            largest = indices;
    }
    Slots.assign(slot, nullptr);
    CacheHeaders.clear();
    CacheIndices.clear();
    // The cache is built last because it writes to the records assigned above.
    if (HasVisibleIndexCache && SolidBatchCount > 0)
        buildCache();
}

std::uint32_t CBatchSceneNode::computeMaxIndices(std::uint32_t batch) const
{
    return listedIndexTotal(batch);
}

// Sums the index ranges of the segments listed at the moment of the call, not of the whole batch.
// Listed ranges 0 to 36 and 60 to 96 give 72. A batch without a record gives 0.
std::uint32_t CBatchSceneNode::listedIndexTotal(std::uint32_t batch) const
{
    if (batch >= Records.size())
        return 0;
    std::uint32_t total = 0;
    const SBatchRecord& r = Records[batch];
    for (std::uint32_t i = 0; i < r.VisibleCount; ++i)
        total += Slots[r.SlotStart + i]->IndexEnd - Slots[r.SlotStart + i]->IndexStart;
    return total;
}

std::uint32_t CBatchSceneNode::clearVisibleSegments()
{
    // Only the counts are reset. Old pointers stay in Slots, but readers stop at VisibleCount and
    // so do not reach them.
    for (SBatchRecord& r : Records)
        r.VisibleCount = 0;
    return static_cast<std::uint32_t>(Records.size());
}

// Closes the listing for the batches in [first, end) and returns how many segments they list
// together; onRegisterSceneNode skips the solid entry when that is 0.
std::uint32_t CBatchSceneNode::updateInfo(std::uint32_t first, std::uint32_t end)
{
    std::uint32_t total = 0;
    for (std::uint32_t b = first; b < end && b < Records.size(); ++b)
    {
        SBatchRecord& r = Records[b];
        if (r.VisibleCount == 0)
            continue;
        // Tick may move on only after the segments are listed, because listSegment compares their
        // stamps with the tick of the previous listing.
        r.Tick = os::Timer::TickCount;
        // Catches segments that dropped out. Those that remain carry matching stamps, so
        // listSegment alone would not notice a list that shrank from 5 to 4.
        if (r.VisibleCount != r.CountAtLastDraw)
            r.Dirty |= 1u;
        total += r.VisibleCount;
    }
    return total;
}

// Marks one batch stale, or with 0xFFFFFFFF lays out the whole cache again, which also picks up
// changed index counts. An index past the records is ignored, and without the cache there is
// nothing to mark, as each draw gathers anyway.
void CBatchSceneNode::invalidateVisibleIndexCache(std::uint32_t batch)
{
    if (!HasVisibleIndexCache)
        return;
    if (batch != 0xFFFFFFFFu)
    {
        if (batch < Records.size())
            Records[batch].Dirty |= 1u;
        return;
    }
    if (!Records.empty() && SolidBatchCount > 0)
        buildCache();
}

void CBatchSceneNode::listSegment(CBatchMesh::SSegment* segment, std::uint32_t batch)
{
    SBatchRecord& r = Records[batch];
    const CBatchMesh::SBatch& b = Mesh->getBatches()[batch];
    // A batch's run in Slots ends here; one more entry would overwrite the first slot of the next
    // batch.
    if (r.VisibleCount >= b.getSegmentCount())
        return;
    // A segment that was in the previous list carries that list's tick. If the batch has Tick 40
    // and the segment's stamp is 37, it is a newcomer and the cached indices no longer fit. This
    // also catches one segment replacing another while the count stays equal, so the comparison
    // must precede the new stamp.
    if (r.Tick != segment->VisibleStamp)
        r.Dirty |= 1u;
    segment->VisibleStamp = os::Timer::TickCount;
    Slots[r.SlotStart + r.VisibleCount++] = segment;
}

bool CBatchSceneNode::onRegisterSceneNode()
{
    if (!isVisible())
        return true;
    preRegisterSceneNode();
    // Until the records exist there is nothing to list.
    if (Records.empty() || !m_sceneManager)
        return true;
    // Clearing comes before the culling test so that a culled node is left with empty lists and
    // not those of an earlier frame.
    clearVisibleSegments();
    if (m_sceneManager->isCulled(this))
        return true;

    const bool culling = m_sceneManager->isCullingEnabled();
    std::int32_t mode = EAC_OFF;
    const SViewFrustum* frustum = nullptr;
    if (culling)
    {
        ICameraSceneNode* camera = m_sceneManager->getActiveCamera();
        frustum = camera ? camera->getViewFrustum() : nullptr;
        // Without an active camera there is no frustum, and every segment that passes
        // isSegmentVisible is listed. Any mode other than EAC_OFF therefore guarantees a frustum
        // for the tests below.
        mode = frustum ? SegmentCulling : EAC_OFF;
        // Scene culling stays off until the end of this method, where it is restored only if it
        // was on. A return added in between would leave it off for the nodes that follow.
        m_sceneManager->setCullingEnabled(false);
    }
    const std::uint32_t now = os::Timer::TickCount;
    const std::vector<CBatchMesh::SBatch>& batches = Mesh->getBatches();
    for (std::uint32_t b = 0; b < batches.size(); ++b)
    {
        for (std::uint32_t k = batches[b].FirstSegment; k < batches[b].EndSegment; ++k)
        {
            CBatchMesh::SSegment* s = Mesh->getSegment(k);
            // A segment stamped with the current tick has already been listed, so it is not added
            // twice.
            if (s->VisibleStamp == now || !isSegmentVisible(*s))
                continue;
            bool listed = false;
            switch (mode)
            {
            // There is no sphere test for single segments, so this mode lists as much as EAC_OFF
            // does.
            case EAC_OFF:
            case EAC_FRUSTUM_SPHERE:
                listed = true;
                break;
            // In this and the following modes a segment without a box cannot be tested and is
            // listed.
            case EAC_BOX:
                listed = !s->Box || !frustum->missesBoundingBox(*s->Box);
                break;
            case EAC_FRUSTUM_BOX:
                listed = true;
                // The loop ends at the first plane that has the box entirely on its outer side.
                for (int plane = 0; listed && s->Box && plane < SViewFrustum::VF_PLANE_COUNT; ++plane)
                    listed = !frustum->isOutside(*s->Box, plane);
                break;
            case EAC_FRUSTUM_BOX_3:
                listed = !s->Box || (!frustum->isOutside(*s->Box, SViewFrustum::VF_LEFT_PLANE) &&
                                     !frustum->isOutside(*s->Box, SViewFrustum::VF_RIGHT_PLANE) &&
                                     !frustum->isOutside(*s->Box, SViewFrustum::VF_FAR_PLANE));
                break;
            default:
                break;
            }
            if (listed)
                listSegment(s, b);
        }
    }

    const std::uint32_t solid =
        SolidBatchCount < batches.size() ? SolidBatchCount : static_cast<std::uint32_t>(batches.size());
    if (RegisterSolidBatchesOnce)
    {
        // One entry with null data stands for all solid batches, and render then walks through
        // them itself.
        if (updateInfo(0, solid) != 0)
            m_sceneManager->registerNodeForRendering(this, nullptr, nullptr, ESNRP_AUTOMATIC, nullptr,
                                                     INT_MAX);
    }
    else
    {
        for (std::uint32_t b = 0; b < solid; ++b)
            if (Records[b].VisibleCount != 0)
                m_sceneManager->registerNodeForRendering(
                    this, batches[b].Material, reinterpret_cast<void*>(static_cast<std::uintptr_t>(b + 1)),
                    ESNRP_SOLID, nullptr, INT_MAX);
        for (std::uint32_t b = 0; b < solid; ++b)
        {
            // Empty batches are stamped too, unlike in updateInfo. They get no entry here, so no
            // draw resets their CountAtLastDraw, and the changed count marks them dirty for their
            // return.
            Records[b].Tick = now;
            if (Records[b].VisibleCount != Records[b].CountAtLastDraw)
                Records[b].Dirty |= 1u;
        }
    }

    for (std::uint32_t b = solid; b < batches.size(); ++b)
    {
        SBatchRecord& r = Records[b];
        for (std::uint32_t i = 0; i < r.VisibleCount; ++i)
        {
            const CBatchMesh::SSegment* s = Slots[r.SlotStart + i];
            core::aabbox3d<float> box;
            // The centre gives the scene manager a point to sort by. A segment without a stored
            // box has one computed from its vertex range.
            if (s->Box)
                box = *s->Box;
            else if (batches[b].MeshBuffer)
                batches[b].MeshBuffer->getVertexStreams()->computeBoundingBox(s->VertexStart, s->VertexEnd,
                                                                              box);
            const core::vector3d<float> centre = box.getCenter();
            // The segment's place in its batch, which `sort` wrote into the info table.
            const std::uint32_t k = s->getPosition();
            // The low 16 bits hold the batch and the bits above hold the position plus 1, which
            // keeps the value above 0xFFFF even for position 0. Batch 5, position 2 gives 0x30005.
            // Batch indices must fit in 16 bits.
            const std::uintptr_t data =
                static_cast<std::uintptr_t>(b) | (static_cast<std::uintptr_t>(k + 1) << 16);
            m_sceneManager->registerNodeForRendering(this, batches[b].Material, reinterpret_cast<void*>(data),
                                                     ESNRP_TRANSPARENT, &centre, s->RenderingLayer);
        }
        // The scene manager now has an entry for each of these segments. The same counter is
        // needed at zero for rendering, where it counts the segments waiting in the current run.
        r.VisibleCount = 0;
        r.Tick = now;
    }
    if (culling)
        m_sceneManager->setCullingEnabled(true);
    return true;
}

std::uint32_t CBatchSceneNode::updateIndices(std::uint32_t batch,
                                             const boost::intrusive_ptr<video::IBuffer>& destination,
                                             const boost::intrusive_ptr<const video::IBuffer>& source)
{
    if (batch >= Records.size() || !destination || !source)
        return 0;
    SBatchRecord& r = Records[batch];
    std::uint16_t* out = static_cast<std::uint16_t*>(destination->map(video::EBMA_CLIENT_WRITE));
    const std::uint16_t* in = static_cast<const std::uint16_t*>(source->map(video::EBRMA_CLIENT));
    // Sizes are in bytes and indices take 2 bytes each, so a 600-byte buffer holds 300.
    const std::uint32_t capacity = destination->getSize() / 2;
    const std::uint32_t available = source->getSize() / 2;
    std::uint32_t written = 0;
    if (out && in)
    {
        for (std::uint32_t i = 0; i < r.VisibleCount; ++i)
        {
            const CBatchMesh::SSegment* s = Slots[r.SlotStart + i];
            std::uint32_t first = 0, end = 0;
            Mesh->getIndexRange(first, end, s);
            if (end > available)
                end = available;
            if (first >= end)
                continue;
            std::uint32_t n = end - first;
            // The last segment is cut to the room left. With a capacity of 100 and 90 written, a
            // segment of 36 indices contributes 10.
            if (n > capacity - written)
                n = capacity - written;
            std::memcpy(out + written, in + first, static_cast<std::size_t>(n) * 2);
            written += n;
            if (written == capacity)
                break;
        }
    }
    // Each buffer is unmapped on its own condition, since one mapping can succeed while the other
    // fails.
    if (out)
        destination->unmap();
    if (in)
        source->unmap();
    r.Dirty &= ~1u;
    // Transparent flushes come through here as well and are counted along with solid gathers.
    ++GatherCount;
    return written;
}

void CBatchSceneNode::drawBatch(video::IVideoDriver* driver, std::uint32_t batch,
                                const boost::intrusive_ptr<video::IBuffer>& indices, std::uint32_t count)
{
    const CBatchMesh::SBatch& b = Mesh->getBatches()[batch];
    if (!b.MeshBuffer || !b.Material || count == 0)
        return;
    const video::CPrimitiveStream& source = b.MeshBuffer->getPrimitiveStream();
    // Only the index buffer and its range are replaced. The vertex range and the index and
    // primitive types come from the batch's own stream, so the gathered indices must keep the
    // format of the source.
    const video::CPrimitiveStream ps(indices, 0, count, source.VertexStart, source.VertexEnd,
                                     static_cast<video::E_INDEX_TYPE>(source.IndexType),
                                     static_cast<video::E_PRIMITIVE_TYPE>(source.PrimitiveType));
    const std::uint8_t technique = b.Material->getTechnique();
    driver->setMaterial(b.Material, technique, b.AttributeMap ? b.AttributeMap->getMaps(technique) : nullptr);
    driver->draw(b.MeshBuffer->getVertexStreams(), ps, nullptr, nullptr);
}

void CBatchSceneNode::drawSolidBatch(video::IVideoDriver* driver, std::uint32_t batch)
{
    SBatchRecord& r = Records[batch];
    const CBatchMesh::SBatch& b = Mesh->getBatches()[batch];
    // Gathering copies 16-bit values, so a batch with another index type or without an index
    // buffer is not drawn here.
    const bool sixteenBit = b.MeshBuffer &&
                            b.MeshBuffer->getPrimitiveStream().IndexType == video::EIT_16BIT &&
                            b.MeshBuffer->getPrimitiveStream().IndexBuffer;
    if (r.VisibleCount != 0 && sixteenBit)
    {
        const boost::intrusive_ptr<const video::IBuffer> source =
            b.MeshBuffer->getPrimitiveStream().IndexBuffer;
        if (HasVisibleIndexCache && batch < CacheHeaders.size())
        {
            SCacheHeader& h = CacheHeaders[batch];
            if (h.Capacity != 0)
            {
                // Removes the offset that buildCache added to Start. The buffer is created over
                // this part of CacheIndices, so what updateIndices writes is still there in the
                // next frame.
                std::uint16_t* area = CacheIndices.data() + (h.Start - 6 * CacheHeaders.size());
                boost::intrusive_ptr<video::IBuffer> buffer = driver->createBuffer(
                    video::EBT_INDEX, video::EBU_CLIENT_MEMORY, h.Capacity * 2, area, false);
                // A clean batch skips the gathering and draws the h.Count indices left by an
                // earlier frame.
                if (r.Dirty & 1u)
                    h.Count = updateIndices(batch, buffer, source);
                drawBatch(driver, batch, buffer, h.Count);
            }
        }
        else
        {
            std::uint32_t capacity = MaxSolidIndexCount;
            if (capacity == 0)
                capacity = listedIndexTotal(batch);
            char* scratch = capacity > 0 ? core::allocProcessBuffer(static_cast<int>(capacity * 2)) : nullptr;
            if (scratch)
            {
                boost::intrusive_ptr<video::IBuffer> buffer = driver->createBuffer(
                    video::EBT_INDEX, video::EBU_CLIENT_MEMORY, capacity * 2, scratch, false);
                const std::uint32_t count = updateIndices(batch, buffer, source);
                drawBatch(driver, batch, buffer, count);
                // The buffer refers to the scratch memory, so it is let go before that memory is
                // released.
                buffer.reset();
                core::releaseProcessBuffer(scratch);
            }
        }
    }
    // Recorded even when the list is empty, so that a batch coming back into view differs in count
    // and is gathered again.
    r.CountAtLastDraw = r.VisibleCount;
}

// Draws the segments collected for CurrentTransparentBatch in one call and ends the run. With
// nothing collected it returns at once, so callers need not check first.
void CBatchSceneNode::flushTransparentBatch(video::IVideoDriver* driver)
{
    const std::uint32_t batch = CurrentTransparentBatch;
    if (batch >= Records.size() || Records[batch].VisibleCount == 0)
        return;
    SBatchRecord& r = Records[batch];
    const CBatchMesh::SBatch& b = Mesh->getBatches()[batch];
    std::uint32_t capacity = MaxTransparentIndexCount;
    if (capacity == 0)
        capacity = listedIndexTotal(batch);
    const bool sixteenBit = b.MeshBuffer &&
                            b.MeshBuffer->getPrimitiveStream().IndexType == video::EIT_16BIT &&
                            b.MeshBuffer->getPrimitiveStream().IndexBuffer;
    char* scratch =
        capacity > 0 && sixteenBit ? core::allocProcessBuffer(static_cast<int>(capacity * 2)) : nullptr;
    if (scratch)
    {
        // The buffer object is kept between flushes and only pointed at new scratch memory each
        // time.
        if (!TransparentIndexBuffer)
            TransparentIndexBuffer = driver->createBuffer(video::EBT_INDEX, video::EBU_CLIENT_MEMORY,
                                                          capacity * 2, scratch, false);
        else
            TransparentIndexBuffer->reset(capacity * 2, scratch, false);
        const std::uint32_t count =
            updateIndices(batch, TransparentIndexBuffer, b.MeshBuffer->getPrimitiveStream().IndexBuffer);
        drawBatch(driver, batch, TransparentIndexBuffer, count);
        // The scratch goes back now: the buffer must not keep pointing at it.
        TransparentIndexBuffer->reset(0, nullptr, false);
        core::releaseProcessBuffer(scratch);
    }
    // Reset even if nothing could be drawn, because renderTransparentSegment takes a zero count as
    // the start of a new run.
    r.VisibleCount = 0;
}

void CBatchSceneNode::renderTransparentSegment(video::IVideoDriver* driver, CBatchMesh::SSegment& segment)
{
    const std::uint32_t batch = segment.getBatch();
    if (batch >= Records.size())
        return;
    // A zero count means that this batch has no run open, so whatever another batch has collected
    // is drawn first to keep the sorted order. For segments of batches 4, 4 and 5, the third call
    // draws both segments of batch 4 and then opens a run for batch 5.
    if (Records[batch].VisibleCount == 0)
    {
        flushTransparentBatch(driver);
        CurrentTransparentBatch = batch;
    }
    listSegment(&segment, batch);
    // When another node comes next, the run has to be drawn now, or its segments would appear
    // after that node's.
    if (m_sceneManager->getNextRenderedNode() != this)
        flushTransparentBatch(driver);
}

void CBatchSceneNode::render(void* data)
{
    video::IVideoDriver* driver = m_sceneManager ? m_sceneManager->getCurrentDriver() : nullptr;
    if (!driver || Records.empty())
        return;
    driver->setTransform(video::ETS_WORLD, getAbsoluteTransformation());
    // Batched geometry is drawn with its own gathered indices: the driver must not merge it.
    video::SScopedDriverOption batching(driver, video::EVDO_BATCHING, false);
    const std::uintptr_t value = reinterpret_cast<std::uintptr_t>(data);
    const std::uint32_t solid =
        SolidBatchCount < Records.size() ? SolidBatchCount : static_cast<std::uint32_t>(Records.size());
    // Decodes the number made in onRegisterSceneNode: 0 is all solid batches, 1 to 0xFFFF is solid
    // batch value - 1, and anything larger is a transparent segment.
    if (value == 0)
    {
        for (std::uint32_t b = 0; b < solid; ++b)
            drawSolidBatch(driver, b);
    }
    else if (value <= 0xFFFF)
    {
        if (value - 1 < solid)
            drawSolidBatch(driver, static_cast<std::uint32_t>(value - 1));
    }
    else
    {
        const std::uint32_t batch = static_cast<std::uint32_t>(value & 0xFFFF);
        // Undoes the packing: 0x30005 gives batch 5 and position 3 - 1 = 2. Both are checked
        // against the mesh before the segment is looked up.
        const std::uint32_t position = static_cast<std::uint32_t>((value >> 16) - 1);
        const std::vector<CBatchMesh::SBatch>& batches = Mesh->getBatches();
        if (batch < batches.size() && position < batches[batch].getSegmentCount())
            renderTransparentSegment(driver, *Mesh->getSegment(batches[batch].FirstSegment + position));
    }
}

void CBatchSceneNode::renderBatchBBoxes(video::IVideoDriver* driver, std::uint32_t batch)
{
    if (!driver || batch >= Records.size() || !driver->getMaterialRendererManager())
        return;
    video::CMaterialRendererManager* manager = driver->getMaterialRendererManager();
    const std::uint16_t id = manager->createMaterialRenderer(0);
    boost::intrusive_ptr<video::CMaterial> material = manager->getMaterialInstance(id, false);
    if (!material)
        return;
    driver->setMaterial(material, material->getTechnique(), nullptr);
    const SBatchRecord& r = Records[batch];
    // Only listed segments are outlined. A transparent batch has a zero count after registration,
    // so it shows boxes only while a run is being collected.
    for (std::uint32_t i = 0; i < r.VisibleCount; ++i)
        if (Slots[r.SlotStart + i]->Box)
            driver->draw3DBox(*Slots[r.SlotStart + i]->Box, video::SColor(0xff00ff00));
}

const core::aabbox3d<float>& CBatchSceneNode::getBoundingBox() const
{
    return Mesh->getBoundingBox();
}

const core::aabbox3d<float>& CBatchSceneNode::getTransformedBoundingBox() const
{
    return Mesh->getBoundingBox();
}

boost::intrusive_ptr<video::CMaterial> CBatchSceneNode::getMaterial(unsigned int index) const
{
    return Mesh->getMaterial(index);
}

unsigned int CBatchSceneNode::getMaterialCount() const
{
    return Mesh->getMeshBufferCount();
}

void CBatchSceneNode::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    if (!out)
        return;
    IMeshSceneNode::serializeAttributes(out, options);
    // By value, under each culling value's own literal: 4 and 8 included.
    out->addEnum("SegmentAutomaticCulling", getCullingTypeName(SegmentCulling), AutomaticCullingNames, false);
    out->addBool("RegisterSolidBatchesOnce", RegisterSolidBatchesOnce, false);
    out->addBool("HasVisibleIndexCache", HasVisibleIndexCache, false);
    // The three counts are written for information and are not read back by deserializeAttributes;
    // setup and postCompile derive them from the mesh.
    out->addInt("Max index count (solid)", static_cast<int>(MaxSolidIndexCount), true);
    out->addInt("Max index count (transparent)", static_cast<int>(MaxTransparentIndexCount), true);
    out->addInt("Solid batch count", static_cast<int>(SolidBatchCount), true);
}

void CBatchSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    if (!in)
        return;
    IMeshSceneNode::deserializeAttributes(in, options);
    SegmentCulling =
        static_cast<E_CULLING_TYPE>(getCullingTypeFromName(in->getEnum("SegmentAutomaticCulling")));
    RegisterSolidBatchesOnce = in->getBool("RegisterSolidBatchesOnce");
    const bool cache = in->getBool("HasVisibleIndexCache");
    // An unchanged setting keeps the existing cache and its gathered indices.
    if (cache == HasVisibleIndexCache)
        return;
    HasVisibleIndexCache = cache;
    if (cache)
    {
        // Before postCompile there are no records to mark, so only the flag is stored and
        // postCompile builds the cache later.
        if (!Records.empty() && SolidBatchCount != 0 && Mesh->getMeshBufferCount() != 0)
            buildCache();
    }
    else
    {
        // With the headers gone, drawSolidBatch gathers into scratch memory at every draw.
        CacheHeaders.clear();
        CacheIndices.clear();
    }
}

} // namespace scene
} // namespace vitrel
