/*
 * Packs many mesh segments into a few batches, each batch owning a mesh buffer, a material and a
 * contiguous run of segment records. The records lie back to back in one raw storage block, while
 * a side table maps each segment id to its batch and position, so ids survive reordering. Batches
 * and segments are appended first and given their buffers and materials; sort then puts solid
 * batches ahead of blended ones and static segments ahead of dynamic ones inside a batch. The
 * counts that sort leaves behind drive the box computations, the quantization and the choice of
 * which boxes are refreshed on each tick. Later content updates bake new geometry into the range a
 * segment already holds.
 */
#include "engine/scene/CBatchMesh.h"

#include "engine/core/Aabbox3dfPool.h"
#include "engine/core/ProcessBuffer.h"
#include "engine/core/vitrelString.h"
#include "engine/os/Printer.h"
#include "engine/os/Timer.h"
#include "engine/video/BatchUtils.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CVertexAttributeMap.h"
#include "engine/video/IBatchBaker.h"
#include "engine/video/IShader.h"
#include "engine/video/IVideoDriver.h"

#include <cfloat>
#include <cstring>
#include <new>
#include <type_traits>

namespace vitrel
{
namespace scene
{

// Growing the storage, partitioning a batch and clearing a new record all treat records as plain
// bytes, so no constructor or destructor runs for them. A member with its own copy logic would
// break this, which is why box ownership is a flag handled by hand.
static_assert(std::is_trivially_copyable<CBatchMesh::SSegment>::value,
              "segment records are moved as bytes inside the storage");

namespace
{

// Stands in wherever there is no geometry to measure: a new mesh, a batch without static vertices
// or a fresh box entry.
const core::aabbox3d<float> DefaultBox(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f);

// The box must go back to the same pool; releaseBox does that for records whose OwnsBox is set.
core::aabbox3d<float>* newPoolBox(const core::aabbox3d<float>& value)
{
    return memory::Aabbox3dfPool.construct(value);
}

void merge(core::aabbox3d<float>& into, const core::aabbox3d<float>& box)
{
    into.addInternalBox(box);
}

// Bytes one record takes: the fixed part plus whatever the requested stride exceeds the default
// by, rounded up to a multiple of 8 so that each record starts on an 8-byte boundary. A sum of 61
// gives (61 + 7) & ~7 = 64, and 64 stays 64.
std::uint32_t recordSizeFor(std::uint32_t stride)
{
    const std::uint32_t extension =
        stride > CBatchMesh::DefaultSegmentStride ? stride - CBatchMesh::DefaultSegmentStride : 0;
    const std::uint32_t size = static_cast<std::uint32_t>(sizeof(CBatchMesh::SSegment)) + extension;
    return (size + 7u) & ~7u;
}

} // namespace

// Copies all fixed fields but not the extension bytes behind them. The target's former box is
// overwritten without being released, so a record that owns one needs releaseBox first.
void CBatchMesh::SSegment::clone(const SSegment& other)
{
    *this = other;
    // An owned box is duplicated, since two records sharing it would both hand it back to the
    // pool. A box that is not owned stays shared and must outlive both records.
    if (other.OwnsBox && other.Box)
        Box = newPoolBox(*other.Box);
}

// Can be called repeatedly: the pointer and the flag are cleared, so a second call finds nothing
// to free. Boxes in the static array are only detached, because their records do not carry
// OwnsBox.
void CBatchMesh::SSegment::releaseBox()
{
    if (OwnsBox && Box)
        memory::Aabbox3dfPool.destroy(Box);
    Box = nullptr;
    OwnsBox = 0;
}

CBatchMesh::CBatchMesh() : CBatchMesh(DefaultSegmentStride) {}

// A stride below the default is raised to it, so a record is never smaller than SSegment. A stride
// 5 above the default adds 5 extension bytes before rounding.
CBatchMesh::CBatchMesh(std::uint32_t stride)
    : IMesh(0), StaticBox(DefaultBox), WholeBox(DefaultBox),
      SegmentStride(stride < DefaultSegmentStride ? DefaultSegmentStride : stride),
      RecordSize(recordSizeFor(stride))
{
}

// The storage knows nothing of the records inside it, so the owned boxes have to be released
// explicitly.
CBatchMesh::~CBatchMesh()
{
    releaseSegments();
}

// Only ever grows, both the storage and the count. Growth may move the block, so a segment pointer
// obtained earlier is invalid afterwards.
void CBatchMesh::resizeStorage(std::uint32_t count)
{
    const std::size_t words = (static_cast<std::size_t>(count) * RecordSize + 7) / 8;
    if (words > Storage.size())
        Storage.resize(words, 0);
    if (count > SegmentCount)
        SegmentCount = count;
}

// The boxes go first, because clearing the storage loses the only pointers to them. Batches and
// the id table still describe the old records; clear empties those as well.
void CBatchMesh::releaseSegments()
{
    for (std::uint32_t i = 0; i < SegmentCount; ++i)
        getSegment(i)->releaseBox();
    Storage.clear();
    SegmentCount = 0;
}

// An index past the last batch gives null, here and in the two getters that follow.
boost::intrusive_ptr<CMeshBuffer> CBatchMesh::getMeshBuffer(std::uint32_t index) const
{
    return index < Batches.size() ? Batches[index].MeshBuffer : nullptr;
}

boost::intrusive_ptr<video::CMaterial> CBatchMesh::getMaterial(std::uint32_t index) const
{
    return index < Batches.size() ? Batches[index].Material : nullptr;
}

boost::intrusive_ptr<video::CMaterialVertexAttributeMap>
CBatchMesh::getMaterialVertexAttributeMap(std::uint32_t index) const
{
    return index < Batches.size() ? Batches[index].AttributeMap : nullptr;
}

// Stores both pointers as given, unlike setBuffer, which clones the material and builds the map
// itself.
void CBatchMesh::setMaterial(std::uint32_t index, const boost::intrusive_ptr<video::CMaterial>& material,
                             const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map)
{
    if (index >= Batches.size())
        return;
    Batches[index].Material = material;
    Batches[index].AttributeMap = map;
}

// The stamp keeps this box for the current tick even with dynamic batches present. A pending Dirty
// flag still forces a recomputation on the next read.
void CBatchMesh::setBoundingBox(const core::aabbox3d<float>& box)
{
    WholeBox = box;
    BoxStamp = os::Timer::TickCount;
}

// Static meshes are measured once after a sort; with dynamic batches the box is refreshed at most
// once per tick. A dynamic box that changes after the first read in a tick therefore shows up in
// the next one.
const core::aabbox3d<float>& CBatchMesh::getBoundingBox() const
{
    if (Dirty || (DynamicBatchCount != 0 && BoxStamp != os::Timer::TickCount))
        updateBoundingBox();
    return WholeBox;
}

// The range is half open: end is one past the last index used.
void CBatchMesh::getIndexRange(std::uint32_t& first, std::uint32_t& end, const SSegment* segment) const
{
    first = segment->IndexStart;
    end = segment->IndexEnd;
}

// Goes through the id table rather than using the id as a storage position, because sort moves
// records. With a batch starting at record 10, an id whose table position is 2 is found at record
// 12. Unknown ids give null.
CBatchMesh::SSegment* CBatchMesh::getSegmentById(std::uint32_t id)
{
    if (id >= SegmentInfos.size())
        return nullptr;
    const SSegmentInfo& info = SegmentInfos[id];
    if (info.Batch >= Batches.size())
        return nullptr;
    const std::uint32_t position = Batches[info.Batch].FirstSegment + info.Position;
    return position < SegmentCount ? getSegment(position) : nullptr;
}

// The id table grows by one with each segment, so its size is the storage position where the next
// record will go. The batch starts there, empty.
std::uint32_t CBatchMesh::addBatch()
{
    Batches.emplace_back(static_cast<std::uint32_t>(SegmentInfos.size()));
    return static_cast<std::uint32_t>(Batches.size() - 1);
}

// Appends to the last batch only, and places the record at the end of the storage. The two agree
// only while that batch's run ends at the storage end, so segments belong before sort, which can
// swap another batch into last place.
std::uint32_t CBatchMesh::addSegment(std::uint16_t vertexCount, std::uint32_t indexCount,
                                     std::int16_t renderingLayer)
{
    if (Batches.empty())
        addBatch();
    SBatch& batch = Batches.back();
    const std::uint32_t position = batch.EndSegment - batch.FirstSegment;
    std::uint16_t vertexStart = 0;
    std::uint32_t indexStart = 0;
    // Ranges continue within a batch and restart at zero in a new one. If the previous segment
    // ended at vertex 24 and index 36, one of 8 vertices and 12 indices gets 24 to 32 and 36 to
    // 48.
    if (position > 0)
    {
        const SSegment* previous = getSegment(batch.EndSegment - 1);
        vertexStart = previous->VertexEnd;
        indexStart = previous->IndexEnd;
    }
    ++batch.EndSegment;
    SegmentInfos.push_back({static_cast<std::uint32_t>(Batches.size() - 1), position});

    const std::uint32_t id = SegmentCount;
    // The previous record has been read by now; this call may move it.
    resizeStorage(id + 1);
    SSegment* segment = getSegment(id);
    // Clears the extension bytes too, and leaves Source and Box null, so a new segment counts as
    // static until a source is set.
    std::memset(static_cast<void*>(segment), 0, RecordSize);
    segment->InfoTable = &SegmentInfos;
    segment->Id = id;
    segment->IndexStart = indexStart;
    segment->IndexEnd = segment->IndexCapacityEnd = indexStart + indexCount;
    segment->Visible = 1;
    segment->RenderingLayer = renderingLayer;
    segment->VertexStart = vertexStart;
    // Vertex positions are 16 bits wide, so the vertices of one batch have to stay within that
    // range.
    segment->VertexEnd = segment->VertexCapacityEnd = static_cast<std::uint16_t>(vertexStart + vertexCount);
    return id;
}

// Without a material only the buffer is replaced, and the batch keeps its former material and
// attribute map.
void CBatchMesh::setBuffer(std::uint32_t batch, const boost::intrusive_ptr<CMeshBuffer>& meshBuffer,
                           const boost::intrusive_ptr<video::CMaterial>& material)
{
    if (batch >= Batches.size())
        return;
    SBatch& b = Batches[batch];
    b.MeshBuffer = meshBuffer;
    if (!material)
        return;
    const core::stringc name = core::randomString(14);
    b.Material = material->clone(name.c_str());
    // The map ties the renderer's attributes to the buffer's streams, so it can be built only when
    // both exist.
    if (b.Material && meshBuffer)
        b.AttributeMap = video::CMaterialVertexAttributeMap::allocate(b.Material->getMaterialRenderer(),
                                                                      meshBuffer->getVertexStreams());
}

// Judged by the blend state of the first pass of the current technique alone. A missing material,
// renderer, technique or pass counts as solid.
bool CBatchMesh::isTransparent(const video::CMaterial* material)
{
    if (!material || !material->getMaterialRenderer())
        return false;
    const video::CMaterialRenderer::STechnique* technique =
        material->getMaterialRenderer()->getTechnique(material->getTechnique());
    return technique && technique->PassCount > 0 && technique->Passes[0].RenderState.getBlendEnable();
}

// Partitions in place and returns the number of solid batches, which is also the index of the
// first transparent one. The order within either group is not kept. If given, order needs one
// entry per batch and receives the former index of the batch now at each place. The id table still
// names the old batch indices afterwards; sort rewrites it.
std::uint32_t CBatchMesh::sortBatches(const video::IVideoDriver*, std::uint32_t* order)
{
    std::uint32_t n = static_cast<std::uint32_t>(Batches.size());
    if (order)
        for (std::uint32_t i = 0; i < n; ++i)
            order[i] = i;
    std::uint32_t j = 0;
    while (j < n)
    {
        // The batch swapped in from the end has not been examined, so j stays put. For T1 S1 T2 S2
        // the result is S2 S1 T2 T1, the order array holds 3 1 2 0, and 2 is returned.
        if (isTransparent(Batches[j].Material.get()))
        {
            --n;
            std::swap(Batches[j], Batches[n]);
            if (order)
                std::swap(order[j], order[n]);
        }
        else
        {
            ++j;
        }
    }
    return n;
}

// Moves the static segments of one batch to its front, records and geometry alike, and returns
// false with nothing moved when that is impossible. The id table is left to sort.
bool CBatchMesh::partitionMixedBatch(SBatch& batch)
{
    const std::uint32_t s = batch.getSegmentCount();
    CMeshBuffer* meshBuffer = batch.MeshBuffer.get();
    if (!meshBuffer || !meshBuffer->getVertexStreams())
        return false;
    video::CVertexStreams& streams = *meshBuffer->getVertexStreams();
    const video::CPrimitiveStream& primitives = meshBuffer->getPrimitiveStream();
    const video::SVertexStream& first = *streams.getStreams();
    // Vertices are moved as whole blocks of stride bytes within the first stream's buffer, so all
    // active attributes must share that layout, and the index rewrite handles 16-bit values only.
    if (!first.Buffer || !primitives.IndexBuffer || primitives.IndexType != video::EIT_16BIT ||
        first.Stride == 0 || !streams.isHomogeneous(streams.getActiveAttributeMask()))
        return false;
    const std::uint32_t stride = first.Stride;
    std::uint32_t vertexTotal = 0;
    std::uint32_t indexTotal = 0;
    for (std::uint32_t k = 0; k < s; ++k)
    {
        const SSegment* seg = getSegment(batch.FirstSegment + k);
        if (seg->VertexEnd < seg->VertexStart || seg->IndexEnd < seg->IndexStart)
            return false;
        vertexTotal += seg->VertexEnd - seg->VertexStart;
        indexTotal += seg->IndexEnd - seg->IndexStart;
        // Ends are checked in 64 bits, so a large product cannot wrap around and pass.
        if (static_cast<std::uint64_t>(seg->VertexEnd) * stride > first.Buffer->getSize() ||
            primitives.Offset + static_cast<std::uint64_t>(seg->IndexEnd) * 2 >
                primitives.IndexBuffer->getSize())
            return false;
    }
    // Fitting one by one is not enough, since segments may overlap. Two segments both using
    // vertices 0 to 100 of a 100-vertex buffer each fit, yet written one after the other they need
    // 200.
    if (static_cast<std::uint64_t>(vertexTotal) * stride > first.Buffer->getSize() ||
        primitives.Offset + static_cast<std::uint64_t>(indexTotal) * 2 > primitives.IndexBuffer->getSize())
        return false;

    // Gather the geometry in the new order, rebasing the indices, then copy it back.
    std::uint8_t* vertices = static_cast<std::uint8_t*>(first.Buffer->map(video::EBMA_CLIENT_READ_WRITE));
    std::uint8_t* indexBytes =
        static_cast<std::uint8_t*>(primitives.IndexBuffer->map(video::EBMA_CLIENT_READ_WRITE));
    // The extra bytes keep the requests above zero when the segments are empty.
    char* scratchVertices = core::allocProcessBuffer(static_cast<int>(vertexTotal * stride + 1));
    char* scratchIndices = core::allocProcessBuffer(static_cast<int>(indexTotal * 2 + 2));
    bool ready = vertices && indexBytes && scratchVertices && scratchIndices;
    // Records change only once both mappings and both geometry scratch blocks exist, so a failure
    // cannot leave records that disagree with the buffers.
    if (ready)
    {
        // Stable partition of the records: static ones first.
        const std::size_t recordBytes = RecordSize;
        std::uint8_t* records = reinterpret_cast<std::uint8_t*>(getSegment(batch.FirstSegment));
        char* scratchRecords = core::allocProcessBuffer(static_cast<int>(recordBytes * s));
        ready = scratchRecords != nullptr;
        if (ready)
        {
            std::uint32_t out = 0;
            // Pass 0 collects segments without a source and pass 1 those with one, each in their
            // old order. Whole records are copied, extension bytes included.
            for (int pass = 0; pass < 2; ++pass)
                for (std::uint32_t k = 0; k < s; ++k)
                {
                    const SSegment* seg = reinterpret_cast<const SSegment*>(records + k * recordBytes);
                    if ((seg->Source != nullptr) == (pass == 1))
                        std::memcpy(scratchRecords + out++ * recordBytes, seg, recordBytes);
                }
            std::memcpy(records, scratchRecords, recordBytes * s);
            core::releaseProcessBuffer(scratchRecords);
        }
    }
    if (ready)
    {
        // Whole vertices move: vertex n is the stride bytes from n × stride of the shared buffer,
        // whatever the offsets of the streams inside it.
        std::uint16_t* indices = reinterpret_cast<std::uint16_t*>(indexBytes + primitives.Offset);
        std::uint16_t* newIndices = reinterpret_cast<std::uint16_t*>(scratchIndices);
        std::uint32_t v = 0;
        std::uint32_t i = 0;
        // Records are already in their new order but still hold the old ranges. Take a static
        // segment with vertices 4 to 7 and indices 6 to 9, now ahead of a dynamic one with
        // vertices 0 to 4 and indices 0 to 6. The static one moves to vertices 0 to 3, its index
        // value 5 becoming 5 - 4 + 0 = 1; the dynamic one moves to 3 to 7, its value 2 becoming 2
        // - 0 + 3 = 5.
        for (std::uint32_t k = 0; k < s; ++k)
        {
            SSegment* seg = getSegment(batch.FirstSegment + k);
            const std::uint32_t vertexCount = seg->VertexEnd - seg->VertexStart;
            const std::uint32_t indexCount = seg->IndexEnd - seg->IndexStart;
            std::memcpy(scratchVertices + static_cast<std::size_t>(v) * stride,
                        vertices + static_cast<std::size_t>(seg->VertexStart) * stride,
                        static_cast<std::size_t>(vertexCount) * stride);
            for (std::uint32_t n = 0; n < indexCount; ++n)
                newIndices[i + n] =
                    static_cast<std::uint16_t>(indices[seg->IndexStart + n] - seg->VertexStart + v);
            // The capacity end shifts by the same distance as the start, so it must be computed
            // before VertexStart is overwritten. The index fields follow the same order.
            seg->VertexCapacityEnd =
                static_cast<std::uint16_t>(seg->VertexCapacityEnd - seg->VertexStart + v);
            seg->VertexEnd = static_cast<std::uint16_t>(v + vertexCount);
            seg->VertexStart = static_cast<std::uint16_t>(v);
            seg->IndexCapacityEnd = seg->IndexCapacityEnd - seg->IndexStart + i;
            seg->IndexEnd = i + indexCount;
            seg->IndexStart = i;
            v += vertexCount;
            i += indexCount;
        }
        // Copying back waits until all segments are gathered, since an earlier write could
        // overwrite vertices a later segment still has to read.
        std::memcpy(vertices, scratchVertices, static_cast<std::size_t>(vertexTotal) * stride);
        std::memcpy(indices, newIndices, static_cast<std::size_t>(indexTotal) * 2);
    }
    else
    {
        os::Printer::log("sorting a batch mesh: geometry not mappable, segments left in place", ELL_ERROR);
    }
    core::releaseProcessBuffer(scratchVertices);
    core::releaseProcessBuffer(scratchIndices);
    if (vertices)
        first.Buffer->unmap();
    if (indexBytes)
        primitives.IndexBuffer->unmap();
    return ready;
}

// Returns the number of solid batches. It sets everything that depends on segment order: static
// counts, dynamic batch count, id table and static box pointers. Run it again after a segment
// gains or loses its source.
std::uint32_t CBatchMesh::sort(const video::IVideoDriver* driver)
{
    Dirty = true;
    DynamicBatchCount = 0;
    const std::uint32_t solid = sortBatches(driver, nullptr);
    std::uint32_t staticTotal = 0;
    for (std::uint32_t b = 0; b < Batches.size(); ++b)
    {
        SBatch& batch = Batches[b];
        const std::uint32_t s = batch.getSegmentCount();
        std::uint32_t statics = 0;
        for (std::uint32_t k = 0; k < s; ++k)
            if (!getSegment(batch.FirstSegment + k)->Source)
                ++statics;
        // Batches wholly static or wholly dynamic are already in order, so only mixed ones pay for
        // moving geometry.
        if (statics > 0 && statics < s)
        {
            if (!partitionMixedBatch(batch))
            {
                // Geometry that cannot be rearranged keeps its order: only the leading static
                // segments count as static.
                os::Printer::log(
                    "sorting a batch mesh: mixed batch not interleaved with 16-bit indices, left unsorted",
                    ELL_WARNING);
                // For static, dynamic, static the count becomes 1, and the last segment is treated
                // as dynamic.
                statics = 0;
                while (statics < s && !getSegment(batch.FirstSegment + statics)->Source)
                    ++statics;
            }
        }
        batch.StaticSegmentCount = statics;
        // An empty batch counts as dynamic as well. One such batch is enough to make
        // getBoundingBox refresh on each new tick.
        if (statics < s || s == 0)
        {
            ++DynamicBatchCount;
            if (batch.MeshBuffer)
                batch.MeshBuffer->setPerSegmentBounds(true);
        }
        for (std::uint32_t k = 0; k < s; ++k)
        {
            const SSegment* seg = getSegment(batch.FirstSegment + k);
            // The id travels with the record, so its table entry can be set to the new batch and
            // position.
            if (seg->Id < SegmentInfos.size())
                SegmentInfos[seg->Id] = {b, k};
        }
        staticTotal += statics;
    }
    // The static records take the entries of the static box array in storage order.
    StaticBoxes.resize(staticTotal, DefaultBox);
    // Batches may have been swapped, so walking them would not follow storage order; the flags
    // allow a walk by position.
    std::vector<std::uint8_t> staticAt(SegmentCount, 0);
    for (const SBatch& batch : Batches)
        for (std::uint32_t k = 0; k < batch.StaticSegmentCount; ++k)
            if (batch.FirstSegment + k < SegmentCount)
                staticAt[batch.FirstSegment + k] = 1;
    std::uint32_t next = 0;
    for (std::uint32_t position = 0; position < SegmentCount && next < staticTotal; ++position)
        if (staticAt[position])
        {
            SSegment* seg = getSegment(position);
            // Returns a pool box if the record owned one and clears OwnsBox, so the array entry is
            // never handed to the pool.
            seg->releaseBox();
            seg->Box = &StaticBoxes[next++];
        }
    return solid;
}

// Works in two stages: static geometry is measured from the vertices only when Dirty, then the
// current boxes of dynamic segments are added to that cached result.
void CBatchMesh::updateBoundingBox() const
{
    if (Dirty)
    {
        bool firstBatch = true;
        for (const SBatch& batch : Batches)
        {
            core::aabbox3d<float> box = DefaultBox;
            bool any = false;
            const video::CVertexStreams* streams =
                batch.MeshBuffer ? batch.MeshBuffer->getVertexStreams().get() : nullptr;
            for (std::uint32_t k = 0; streams && k < batch.StaticSegmentCount; ++k)
            {
                const SSegment* seg = getSegment(batch.FirstSegment + k);
                core::aabbox3d<float> segmentBox;
                streams->computeBoundingBox(seg->VertexStart, seg->VertexEnd, segmentBox);
                if (!any)
                    box = segmentBox;
                else
                    merge(box, segmentBox);
                any = true;
            }
            // The first batch replaces the old static box instead of growing it, so a
            // recomputation can also shrink it.
            if (firstBatch)
                StaticBox = box;
            else
                merge(StaticBox, box);
            firstBatch = false;
        }
        WholeBox = StaticBox;
        BoxStamp = os::Timer::TickCount;
        Dirty = false;
    }
    if (DynamicBatchCount != 0)
    {
        // Every batch holding dynamic segments is examined wherever it stands, and the static
        // box stays part of the whole box: mixed batches keep static geometry.
        core::aabbox3d<float> dynamic(FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX);
        bool any = false;
        for (const SBatch& batch : Batches)
            for (std::uint32_t k = batch.StaticSegmentCount; k < batch.getSegmentCount(); ++k)
            {
                const SSegment* seg = getSegment(batch.FirstSegment + k);
                if (seg->Box)
                {
                    merge(dynamic, *seg->Box);
                    any = true;
                }
            }
        // Restarting from the static box drops last tick's dynamic extent, which would otherwise
        // only accumulate.
        WholeBox = StaticBox;
        if (any)
            merge(WholeBox, dynamic);
        BoxStamp = os::Timer::TickCount;
    }
}

// Uses the static counts, so sort comes first. Without vertex streams the boxes keep the values
// they had.
void CBatchMesh::initStaticSegmentBoundingBoxes()
{
    for (const SBatch& batch : Batches)
    {
        const video::CVertexStreams* streams =
            batch.MeshBuffer ? batch.MeshBuffer->getVertexStreams().get() : nullptr;
        for (std::uint32_t k = 0; k < batch.StaticSegmentCount; ++k)
        {
            SSegment* seg = getSegment(batch.FirstSegment + k);
            // A record that sort pointed into the static array is filled in place; one without a
            // box gets its own from the pool, flagged for release.
            if (!seg->Box)
            {
                seg->Box = newPoolBox(DefaultBox);
                seg->OwnsBox = 1;
            }
            if (streams)
                streams->computeBoundingBox(seg->VertexStart, seg->VertexEnd, *seg->Box);
        }
    }
}

// Only batches whose segments are all static are converted. A null result leaves the batch with
// its present buffer.
void CBatchMesh::quantizeComponents(bool shortNormals, bool quantizePositions, video::IVideoDriver* driver)
{
    for (SBatch& batch : Batches)
    {
        if (batch.StaticSegmentCount != batch.getSegmentCount() || !batch.MeshBuffer)
            continue;
        boost::intrusive_ptr<CMeshBuffer> quantized =
            core::createQuantizedBuffer(*batch.MeshBuffer, shortNormals, quantizePositions, driver);
        if (quantized)
            batch.MeshBuffer = quantized;
    }
}

// The pointer argument carries a segment id, not an address. With bake zero, only the segment's
// ranges are updated to the size of the source.
void CBatchMesh::updateSegmentContent(void* segmentId, const CMeshBuffer* source, std::uint32_t bake, bool,
                                      const boost::intrusive_ptr<video::CMaterial>& material,
                                      const boost::intrusive_ptr<video::CVertexAttributeMap>& attributeMap,
                                      const video::IVideoDriver* driver)
{
    SSegment* seg = getSegmentById(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(segmentId)));
    if (!seg || !source)
        return;
    SBatch& batch = Batches[seg->getBatch()];
    const video::CPrimitiveStream& primitives = source->getPrimitiveStream();
    if (bake != 0)
    {
        // Only a bake reads the materials and the batch's buffers; without them nothing is
        // rebuilt, and the segment keeps its ranges.
        if (!material || !batch.MeshBuffer || !batch.Material)
            return;
        const video::CMaterialRenderer::STechnique* technique =
            material->getMaterialRenderer()->getTechnique(material->getTechnique());
        video::IShader* shader =
            technique && technique->PassCount > 0 ? technique->Passes[0].Shader.get() : nullptr;
        boost::intrusive_ptr<video::IBatchBaker> baker = shader ? shader->getBatchBaker() : nullptr;
        if (!baker)
            return;
        const std::uint8_t batchTechnique = batch.Material->getTechnique();
        const video::CMaterialVertexAttributeMap::MapPointer* maps =
            batch.AttributeMap ? batch.AttributeMap->getMaps(batchTechnique) : nullptr;
        // Takes the first map of the batch material's current technique, matching the first-pass
        // shader that supplied the baker. The baker gets null when there is none.
        const std::uint8_t* dstMap = maps && *maps ? (*maps)->getEntries() : nullptr;
        // The destination is given as a vertex position and a triangle number, hence the division:
        // index 36 is triangle 12. Segments must therefore start on a multiple of 3.
        baker->bake(source->getVertexStreams(), primitives, material.get(), material->getTechnique(),
                    attributeMap ? attributeMap->getEntries() : nullptr, batch.MeshBuffer->getVertexStreams(),
                    batch.MeshBuffer->getPrimitiveStream(), batch.Material.get(), dstMap,
                    const_cast<video::IVideoDriver*>(driver), primitives.VertexStart, primitives.VertexEnd, 0,
                    primitives.getPrimitiveCount(), seg->VertexStart, seg->IndexStart / 3, bake);
    }
    // Starts stay fixed and only the ends move. A segment at vertex 100 and index 36, fed source
    // vertices 20 to 50 and 10 triangles, ends at vertex 130 and index 66.
    seg->VertexEnd =
        static_cast<std::uint16_t>(seg->VertexStart + (primitives.VertexEnd - primitives.VertexStart));
    seg->IndexEnd = seg->IndexStart + 3 * primitives.getPrimitiveCount();
}

// Ids start again from zero afterwards, so ones handed out earlier must not be used.
void CBatchMesh::clear()
{
    releaseSegments();
    Batches.clear();
    SegmentInfos.clear();
}

// Counts the maps over the whole renderer, not just one technique; a null map or a map without a
// renderer gives 0.
std::uint16_t
getNbVertexAttributeMapsDataSize(const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map)
{
    if (!map || !map->getMaterialRenderer())
        return 0;
    return static_cast<std::uint16_t>(
        video::CMaterialVertexAttributeMap::totalMapCount(*map->getMaterialRenderer()));
}

} // namespace scene
} // namespace vitrel
