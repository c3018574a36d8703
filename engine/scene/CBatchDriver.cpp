/*
 * Records draws into an append buffer, optionally cutting each one into spatially compact pieces
 * first. draw goes to thisAppendBatch, which asks splitIntoPieces for pieces, has the baker write
 * each behind the data already in the buffer and reports it through the segment callback; flush
 * hands the finished batch to its own callback and empties it. The split makes one box per
 * triangle and groups the boxes by k-d tree or grid. Append buffer, baker and batch material must
 * be set before drawing, and the last batch needs a flush from outside, since a draw flushes only
 * when a piece does not fit.
 */
#include "engine/scene/CBatchDriver.h"

#include "engine/os/Printer.h"
#include "engine/video/CAppendMeshBuffer.h"
#include "engine/video/CVertexAttributeMap.h"
#include "engine/video/IBatchBaker.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vitrel
{
namespace video
{

using core::aabbox3d;
using core::SKdElement;
using core::vector3d;

// Clustering.

void kdTreeClustering(SClusters& clusters, const std::vector<SKdElement>& elements, std::uint32_t clusterSize,
                      const aabbox3d<float>& bounds)
{
    // The tree depth is the bit length of the expected cluster count: 1000 elements at size 100
    // give q = 10, binary 1010, so depth 4. A size of 0 gives depth 0 and, through k below, one
    // cluster per element.
    const std::uint32_t q = clusterSize > 0 ? static_cast<std::uint32_t>(elements.size()) / clusterSize : 0;
    std::uint32_t depth = 0;
    for (std::uint32_t v = q; v != 0; v >>= 1)
        ++depth;
    core::CKdTree<SKdElement> tree(depth, bounds);
    for (const SKdElement& e : elements)
        tree.addElement(e);
    // splitIntoPieces passes a size in vertices, so a third of it is the number of triangles
    // without shared corners: size 100 allows 33 neighbours, which with the seed make up to 34
    // members.
    const std::uint32_t k = clusterSize / 3;
    std::uint32_t key = 0;
    std::vector<SKdElement> found;
    // Each round takes the element findFarthest returns as seed and gathers its nearest neighbours
    // from what is left. Chosen elements leave the tree at once, so none lands in two clusters and
    // the loop comes to an end. The seed goes before the search, or it could be found as its own
    // neighbour. Keys count up from 0, so clusters must come in empty.
    while (tree.getElementCount() > 0)
    {
        SKdElement seed;
        if (!tree.findFarthest(seed))
            break;
        tree.removeElement(seed);
        std::vector<std::uint32_t>& cluster = clusters[key++];
        cluster.push_back(seed.first);
        if (k == 0)
            continue;
        tree.findKNearest(k, seed, found);
        for (const SKdElement& e : found)
        {
            cluster.push_back(e.first);
            tree.removeElement(e);
        }
    }
}

// Halves the box along the three axes in turn until depth reaches 0, then adds one random point
// per final box: depth 3 gives one point in each octant. The whole recursion shares remaining,
// which ends it early: depth 3 with remaining 5 fills only the first five boxes, lower halves
// first.
void distributeMeans(std::uint32_t depth, const aabbox3d<float>& box, std::vector<vector3d<float>>& means,
                     int axis, std::uint32_t& remaining)
{
    if (remaining == 0)
        return;
    if (depth > 0)
    {
        const float centre = core::axisOf(core::centreOf(box), axis);
        aabbox3d<float> lower = box, upper = box;
        (axis == 0 ? lower.MaxEdge.X : axis == 1 ? lower.MaxEdge.Y : lower.MaxEdge.Z) = centre;
        (axis == 0 ? upper.MinEdge.X : axis == 1 ? upper.MinEdge.Y : upper.MinEdge.Z) = centre;
        distributeMeans(depth - 1, lower, means, (axis + 1) % 3, remaining);
        distributeMeans(depth - 1, upper, means, (axis + 1) % 3, remaining);
        return;
    }
    // The platform's generator may reach beyond 32767: its low 15 bits keep the point inside.
    const float r1 = static_cast<float>(std::rand() % 32768) / 32767.0f;
    const float r2 = static_cast<float>(std::rand() % 32768) / 32767.0f;
    const float r3 = static_cast<float>(std::rand() % 32768) / 32767.0f;
    means.emplace_back(box.MinEdge.X + (box.MaxEdge.X - box.MinEdge.X) * r1,
                       box.MinEdge.Y + (box.MaxEdge.Y - box.MinEdge.Y) * r2,
                       box.MinEdge.Z + (box.MaxEdge.Z - box.MinEdge.Z) * r3);
    --remaining;
}

namespace
{

// The smallest number of bits whose power of two reaches value: 5 and 8 both give 3, 0 and 1 give
// 0.
std::uint32_t ceilLog2(std::uint32_t value)
{
    std::uint32_t bits = 0;
    while (bits < 32 && (1ull << bits) < value)
        ++bits;
    return bits;
}

} // namespace

// Alternates two steps: passes that assign each box to its nearest mean and move the means to
// their members' centroids, then a redistribution that gives crowded clusters more means and
// sparse ones none. The result is the assignment of the last pass; the means rebuilt after the
// fifth round do not affect it.
void kMeansClustering(SClusters& clusters, const std::vector<SKdElement>& elements,
                      std::uint32_t clusterCount, const aabbox3d<float>& bounds)
{
    // Rounded up to a power of two because the first means come from halving the box: 5 requested
    // clusters become 8 means at depth 3. The limit keeps the shift from reaching 0, where the
    // loop would never end.
    std::uint32_t n = 1;
    while (n < clusterCount && n < 0x80000000u)
        n <<= 1;
    const std::uint32_t depth = ceilLog2(n);
    // More clusters than elements would give a target of 0: every cluster then counts one per member.
    std::uint32_t target = static_cast<std::uint32_t>(elements.size()) / n;
    if (target == 0)
        target = 1;
    std::vector<vector3d<float>> means;
    std::uint32_t unlimited = 0xFFFFFFFFu;
    distributeMeans(depth, bounds, means, 0, unlimited);

    struct SCluster
    {
        std::uint32_t Members;
        aabbox3d<float> Box;
        vector3d<float> Sum;
    };
    std::vector<SCluster> records(n);
    std::vector<std::uint32_t> assignment(elements.size(), 0);
    // k-means settles in a few passes; the cap only guards against values that keep oscillating.
    const int maxPasses = 100;
    for (int round = 0; round < 5; ++round)
    {
        for (int pass = 0; pass < maxPasses; ++pass)
        {
            for (SCluster& c : records)
                c = {0, aabbox3d<float>(FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX), {0, 0, 0}};
            // Rounding target down can yield more means than records: 15 elements in 8 clusters
            // have target 1 and may ask for 15 means, of which the first 8 are used.
            const std::size_t usable = means.size() < n ? means.size() : n;
            for (std::size_t i = 0; i < elements.size(); ++i)
            {
                const vector3d<float> m = core::centreOf(elements[i].second);
                std::uint32_t best = 0;
                float bestDistance = FLT_MAX;
                for (std::uint32_t j = 0; j < usable; ++j)
                {
                    const float d = m.getDistanceFromSQ(means[j]);
                    if (d < bestDistance)
                    {
                        bestDistance = d;
                        best = j;
                    }
                }
                assignment[i] = best;
                SCluster& c = records[best];
                ++c.Members;
                c.Box.addInternalBox(elements[i].second);
                c.Sum += m;
            }
            float movement = 0.0f;
            for (std::uint32_t j = 0; j < usable; ++j)
            {
                if (records[j].Members == 0)
                    continue; // an empty cluster keeps its mean
                const vector3d<float> next = records[j].Sum / static_cast<float>(records[j].Members);
                // Only whether the sum passes the threshold matters, so adding stops once it has.
                if (movement <= 0.01f)
                    movement += next.getDistanceFromSQ(means[j]);
                means[j] = next;
            }
            if (movement <= 0.01f)
                break;
        }
        means.clear();
        for (const SCluster& c : records)
        {
            // A cluster gets one new mean per full target of members, spread inside its own box:
            // with target 12, 30 members give 2 and 11 give none. Since target is at least 1, the
            // inverted box of an empty cluster is never used.
            std::uint32_t w = c.Members / target;
            if (w >= 1)
                distributeMeans(ceilLog2(w), c.Box, means, 0, w);
        }
        if (means.size() < n)
        {
            std::uint32_t m = n - static_cast<std::uint32_t>(means.size());
            distributeMeans(ceilLog2(m), bounds, means, 0, m);
        }
    }
    for (std::size_t i = 0; i < elements.size(); ++i)
        clusters[assignment[i]].push_back(static_cast<std::uint32_t>(i));
}

namespace
{

/// The cell number of `value` for a cell of `size`: the quotient truncated toward zero; 0 for a
/// zero size, and bounded for quotients no integer holds.
long long cellOf(float value, float size)
{
    if (size == 0.0f)
        return 0;
    // The quotient is taken in single precision, as the centres and sizes are: 1.0 / 0.1 is 10.0
    // there (cell 10), where a double quotient gives 9.99999985 (cell 9).
    const float quotient = value / size;
    const double q = std::trunc(static_cast<double>(quotient));
    if (!(q == q))
        return 0;
    // The bound stays well inside long long, beyond which the cast is undefined, and limits each
    // number to 20 characters, so three of them and the final zero need 61 of the 80 bytes in
    // spatialGridClustering.
    if (q > 4.0e18)
        return 4000000000000000000ll;
    if (q < -4.0e18)
        return -4000000000000000000ll;
    return static_cast<long long>(q);
}

} // namespace

// Groups elements by the cell their box centre falls in, with a hash of the three cell numbers as
// key, so the number of clusters follows from the data. A cell size of 0 gives every element cell
// 0 on that axis, which then does not divide.
void spatialGridClustering(SClusters& clusters, const std::vector<SKdElement>& elements,
                           const vector3d<float>& cellSize)
{
    for (std::size_t i = 0; i < elements.size(); ++i)
    {
        const vector3d<float> m = core::centreOf(elements[i].second);
        char text[80];
        std::snprintf(text, sizeof(text), "%lld%lld%lld", cellOf(m.X, cellSize.X), cellOf(m.Y, cellSize.Y),
                      cellOf(m.Z, cellSize.Z));
        std::uint32_t h = 0;
        for (const char* c = text; *c; ++c)
        {
            const std::uint32_t ch =
                static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*c)));
            h ^= ch + 0x9E3779B9u + (h << 6) + (h >> 2);
        }
        clusters[h].push_back(static_cast<std::uint32_t>(i));
    }
}

// The batch driver.

CBatchDriver::CBatchDriver(std::uint32_t vertexBytes, std::uint32_t indexBytes, IVideoDriver* realDriver)
    : CNullDriver(realDriver), VertexCapacity(vertexBytes), IndexCapacity(indexBytes)
{
    setOption(EVDO_BATCHING, true);
    for (std::uint32_t f = 0; f < EVDF_COUNT; ++f)
        setFeature(static_cast<E_VIDEO_DRIVER_FEATURE>(f),
                   realDriver->queryFeature(static_cast<E_VIDEO_DRIVER_FEATURE>(f)));
}

CBatchDriver::~CBatchDriver()
{
    CompileInfo.MeshBuffer.reset();
    CompileInfo.VertexStreams.reset();
}

// BatchBuffers holds the reference that keeps the raw CurrentBatchBuffer pointer valid, so the two
// must change together. After null there is no current buffer: flush does nothing and draws are
// not recorded.
void CBatchDriver::setAppendBuffer(const boost::intrusive_ptr<scene::CAppendMeshBuffer>& buffer)
{
    BatchBuffers.clear();
    CurrentBatchBufferIndex = 0;
    CurrentBatchBuffer = buffer.get();
    if (buffer)
        BatchBuffers.push_back(buffer);
}

// Drops the batch without calling the end-of-batch callback. Unmapping comes first because
// setAppendBuffer may release the last reference to the buffer. Resetting CompileInfo lets go of
// the streams and mesh buffer of the last report.
void CBatchDriver::releaseCompileState()
{
    if (CurrentBatchBuffer && CurrentBatchBuffer->MappedVertices)
    {
        CurrentBatchBuffer->VertexBuffer->unmap();
        CurrentBatchBuffer->IndexBuffer->unmap();
        CurrentBatchBuffer->MappedVertices = nullptr;
        CurrentBatchBuffer->MappedIndices = nullptr;
    }
    setAppendBuffer(nullptr);
    releaseBatchingState();
    CompileInfo = scene::SCompileInfo();
}

void CBatchDriver::draw(const boost::intrusive_ptr<const CVertexStreams>& streams,
                        const CPrimitiveStream& primitives, CDriverBinding**,
                        const scene::CMeshBuffer* meshBuffer)
{
    thisAppendBatch(streams, primitives, meshBuffer);
}

// Unmaps before the callback, so the buffer it receives has its writing finished, and clears after
// it, so the used sizes can still be read. With the mapped pointers null, the next piece maps the
// buffers again. An empty batch makes no callback.
void CBatchDriver::flush()
{
    scene::CAppendMeshBuffer* buffer = CurrentBatchBuffer;
    if (!buffer)
        return;
    if (buffer->MappedVertices)
    {
        buffer->VertexBuffer->unmap();
        buffer->IndexBuffer->unmap();
        buffer->MappedVertices = nullptr;
        buffer->MappedIndices = nullptr;
    }
    if (EndOfBatchCallback && buffer->VertexUsed != 0)
        (*EndOfBatchCallback)(*buffer, BatchMaterial);
    buffer->clear();
}

// CompileInfo takes a plain pointer to the primitive stream, which may live in thisAppendBatch's
// local piece list, so a callback must not keep it after returning. The streams and the mesh
// buffer stay referenced until the next report or release.
void CBatchDriver::report(const boost::intrusive_ptr<CVertexStreams>& streams,
                          const CPrimitiveStream& primitives, const scene::CMeshBuffer* meshBuffer)
{
    CompileInfo.VertexStreams = streams;
    CompileInfo.PrimitiveStream = &primitives;
    CompileInfo.MeshBuffer = const_cast<scene::CMeshBuffer*>(meshBuffer);
}

namespace
{

std::uint32_t elementSize(const SVertexStream& s)
{
    return s.ComponentCount * detail::SVertexAttributeTypeInspection::valueSize(s.ValueType);
}

} // namespace

// Returns false when the draw is to stay whole; pieces may then already hold some entries, which
// the caller clears. Each piece gets its own vertex copies and indices numbered from 0, and the
// source streams are left as they are.
bool CBatchDriver::splitIntoPieces(const boost::intrusive_ptr<const CVertexStreams>& streams,
                                   const CPrimitiveStream& primitives, std::vector<SPiece>& pieces)
{
    const bool kd = KdTreeClustering && ClusterBytes != 0;
    const bool grid = !KdTreeClustering && (CellSize.X != 0.0f || CellSize.Y != 0.0f || CellSize.Z != 0.0f);
    if ((!kd && !grid) || primitives.PrimitiveType != EPT_TRIANGLES || primitives.IndexType != EIT_16BIT ||
        !primitives.IndexBuffer || !streams)
        return false;
    // The first stream is taken as the position: at least three floats, of which the first three
    // make the triangle boxes.
    const SVertexStream& first = *streams->getStreams();
    if (!first.Buffer || first.ValueType != EVAVT_FLOAT || first.ComponentCount < 3 || first.Stride == 0)
        return false;
    const std::uint32_t triangles = primitives.getPrimitiveCount();
    if (triangles == 0 || primitives.VertexEnd <= primitives.VertexStart)
        return false;
    // Every stream must hold the draw's vertices and every index must name one of them, so that
    // no copy below reads outside a buffer.
    for (const SVertexStream* s = streams->getStreams(); s != streams->getStreamsEnd(); ++s)
        if (s->Buffer && !s->covers(0, primitives.VertexEnd))
        {
            os::Printer::log("compiling: a draw's stream is shorter than its vertex range, kept whole",
                             ELL_WARNING);
            return false;
        }
    if (static_cast<std::uint64_t>(primitives.Offset) + static_cast<std::uint64_t>(triangles) * 6 >
        primitives.IndexBuffer->getSize())
        return false;

    SMapBufferRead indexMap(primitives.IndexBuffer, EBRMA_CLIENT);
    SMapBufferRead positionMap(first.Buffer, EBRMA_CLIENT);
    if (!indexMap.Pointer || !positionMap.Pointer)
        return false;
    const std::uint8_t* indexBytes = static_cast<const std::uint8_t*>(indexMap.Pointer) + primitives.Offset;
    const std::uint8_t* positions = static_cast<const std::uint8_t*>(positionMap.Pointer) + first.Offset;
    std::vector<SKdElement> elements(triangles);
    aabbox3d<float> overall(FLT_MAX, FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (std::uint32_t j = 0; j < triangles; ++j)
    {
        std::uint16_t idx[3];
        std::memcpy(idx, indexBytes + 6 * static_cast<std::size_t>(j), 6);
        aabbox3d<float> box;
        for (int c = 0; c < 3; ++c)
        {
            if (idx[c] < primitives.VertexStart || idx[c] >= primitives.VertexEnd)
            {
                os::Printer::log("compiling: an index outside the draw's vertex range, kept whole",
                                 ELL_WARNING);
                return false;
            }
            float p[3];
            std::memcpy(p, positions + static_cast<std::size_t>(idx[c]) * first.Stride, 12);
            if (c == 0)
                box.reset(p[0], p[1], p[2]);
            else
                box.addInternalPoint(p[0], p[1], p[2]);
        }
        elements[j] = SKdElement(j, box);
        overall.addInternalBox(box);
    }

    SClusters clusters;
    if (kd)
    {
        // m is the number of pieces the vertex data fills at ClusterBytes each: 10000 vertices of
        // 32 bytes at 64000 bytes give m = 5 and a cluster size of 2000 vertices. Below 2 nothing
        // is clustered, the map stays empty and the draw is kept whole.
        const std::uint32_t n = primitives.VertexEnd - primitives.VertexStart;
        const std::uint64_t m = static_cast<std::uint64_t>(n) * first.Stride / ClusterBytes;
        if (m >= 2)
            kdTreeClustering(clusters, elements, static_cast<std::uint32_t>(n / m), overall);
    }
    else
    {
        spatialGridClustering(clusters, elements, CellSize);
    }
    if (clusters.size() < 2)
        return false;

    // Layout: interleaved when the streams share one buffer and one stride and fit inside it.
    std::uint32_t smallest = 0xFFFFFFFFu, largestEnd = 0, sumSizes = 0;
    bool interleaved = true;
    for (const SVertexStream* s = streams->getStreams(); s != streams->getStreamsEnd(); ++s)
    {
        if (!s->Buffer)
            continue;
        if (s->Stride != first.Stride || s->Buffer != first.Buffer)
            interleaved = false;
        smallest = s->Offset < smallest ? s->Offset : smallest;
        largestEnd = s->Offset + elementSize(*s) > largestEnd ? s->Offset + elementSize(*s) : largestEnd;
        sumSizes += elementSize(*s);
    }
    // Elements of 12, 12 and 8 bytes at offsets 0, 12 and 24 end at 32 and fit a stride of 32. The
    // size test is needed because each vertex is copied by its full stride, padding included,
    // which can reach past the last element.
    interleaved =
        interleaved && largestEnd - smallest <= first.Stride &&
        smallest + static_cast<std::uint64_t>(primitives.VertexEnd) * first.Stride <= first.Buffer->getSize();
    const std::uint32_t vertexSize = interleaved ? first.Stride : sumSizes;

    for (const auto& cluster : clusters)
    {
        const std::uint32_t t = static_cast<std::uint32_t>(cluster.second.size());
        const std::uint32_t vertexBytes = t * 3 * vertexSize;
        std::uint8_t* vertexData = new std::uint8_t[vertexBytes > 0 ? vertexBytes : 1];
        std::uint8_t* indexData = new std::uint8_t[t * 6];
        boost::intrusive_ptr<IBuffer> vb = createBuffer(
            EBT_VERTEX, m_zor_UseVBOs ? EBU_DYNAMIC : EBU_CLIENT_MEMORY, vertexBytes, vertexData, true);
        boost::intrusive_ptr<IBuffer> ib = createBuffer(EBT_INDEX, EBU_CLIENT_MEMORY, t * 6, indexData, true);
        boost::intrusive_ptr<CVertexStreams> copy = streams->clone();
        std::uint32_t running = 0;
        struct SSource
        {
            const std::uint8_t* Data;
            std::uint32_t Stride;
            std::uint32_t Size;
        };
        std::vector<SSource> sources;
        for (SVertexStream* s = copy->getStreams(); s != copy->getStreamsEnd(); ++s)
        {
            if (!s->Buffer)
                continue;
            // The source address and stride are taken before the lines below point the stream at
            // the new buffer.
            if (!interleaved)
                sources.push_back({static_cast<const std::uint8_t*>(s->Buffer->getData()) + s->Offset,
                                   s->Stride, elementSize(*s)});
            s->Buffer = vb;
            if (interleaved)
            {
                s->Offset -= smallest;
            }
            else
            {
                // Elements are packed one after another: sizes 12, 12 and 8 get offsets 0, 12 and
                // 24 in a 32-byte vertex.
                s->Offset = running;
                s->Stride = static_cast<std::uint16_t>(vertexSize);
                running += elementSize(*s);
            }
        }
        copy->updateHomogeneityInternal(false);

        const std::uint8_t* interleavedSource =
            static_cast<const std::uint8_t*>(positionMap.Pointer) + smallest;
        // Maps a source index to its number in the piece, so a shared vertex is copied once:
        // triangles 40 41 42 and 42 41 43 become 0 1 2 and 2 1 3 with four vertices copied.
        // Numbers follow first use, which keeps counter equal to the map's size and cursor at the
        // next free vertex.
        std::map<std::uint16_t, std::uint16_t> remap;
        std::uint16_t counter = 0;
        std::uint16_t* out = reinterpret_cast<std::uint16_t*>(indexData);
        std::uint8_t* cursor = vertexData;
        for (std::uint32_t j : cluster.second)
        {
            std::uint16_t idx[3];
            std::memcpy(idx, indexBytes + 6 * static_cast<std::size_t>(j), 6);
            for (std::uint16_t source : idx)
            {
                const auto found = remap.find(source);
                if (found != remap.end())
                {
                    *out++ = found->second;
                    continue;
                }
                if (remap.size() == 0xFFFFu)
                {
                    // A piece counts its vertices in 16 bits: this cluster needs more.
                    os::Printer::log(
                        "compiling: a cluster uses more vertices than a piece can number, kept whole",
                        ELL_WARNING);
                    return false;
                }
                remap.emplace(source, counter);
                // copyVertex: the whole stride when interleaved, else each stream's element.
                if (interleaved)
                {
                    std::memcpy(cursor, interleavedSource + static_cast<std::size_t>(source) * first.Stride,
                                first.Stride);
                    cursor += first.Stride;
                }
                else
                {
                    for (const SSource& s : sources)
                    {
                        std::memcpy(cursor, s.Data + static_cast<std::size_t>(source) * s.Stride, s.Size);
                        cursor += s.Size;
                    }
                }
                *out++ = counter++;
            }
        }
        copy->setVertexCount(counter);
        pieces.push_back({copy, CPrimitiveStream(ib, 0, 3 * t, 0, counter, EIT_16BIT, EPT_TRIANGLES)});
    }
    return true;
}

// Splits the draw if the choice callback and the settings allow it, else treats it as a single
// piece, then bakes the pieces in turn into the current batch. The append buffer is read once at
// the start, so the callbacks must not replace it during a draw.
void CBatchDriver::thisAppendBatch(const boost::intrusive_ptr<const CVertexStreams>& streams,
                                   const CPrimitiveStream& primitives, const scene::CMeshBuffer* meshBuffer)
{
    scene::CAppendMeshBuffer* buffer = CurrentBatchBuffer;
    bool split = true;
    if (SplitChoiceCallback)
    {
        report(boost::const_pointer_cast<CVertexStreams>(streams), primitives, meshBuffer);
        split = (*SplitChoiceCallback)(nullptr, nullptr, CompileInfo);
    }
    std::vector<SPiece> pieces;
    if (!split || !splitIntoPieces(streams, primitives, pieces))
    {
        pieces.clear();
        pieces.push_back({boost::const_pointer_cast<CVertexStreams>(streams), primitives});
    }
    if (!buffer || !BatchBaker || !BatchMaterial)
    {
        os::Printer::log("compiling: a draw without append buffer, baker or batch material is not recorded",
                         ELL_WARNING);
        return;
    }
    for (const SPiece& piece : pieces)
    {
        const CPrimitiveStream& ps = piece.Primitives;
        // Bakers write triangle lists, strips and fans; quads, other index sizes and unindexed
        // draws are neither baked nor reported.
        if (ps.PrimitiveType <= EPT_LINES || ps.PrimitiveType >= EPT_QUAD_STRIP ||
            ps.IndexType != EIT_16BIT || !ps.IndexBuffer)
            continue;
        const std::uint32_t n = ps.VertexEnd > ps.VertexStart ? ps.VertexEnd - ps.VertexStart : 0;
        const std::uint32_t p = ps.getPrimitiveCount();
        // Tested before fits, so a piece that could never fit does not flush the batch for
        // nothing.
        if (!buffer->fitsEmpty(n, p))
        {
            os::Printer::log("compiling: a piece larger than an empty batch is skipped", ELL_WARNING);
            continue;
        }
        if (!buffer->fits(n, p))
            flush();
        if (!buffer->MappedVertices)
        {
            buffer->MappedVertices = static_cast<std::uint8_t*>(buffer->VertexBuffer->map(EBMA_CLIENT_WRITE));
            buffer->MappedIndices = static_cast<std::uint8_t*>(buffer->IndexBuffer->map(EBMA_CLIENT_WRITE));
        }
        const std::uint8_t* sourceMap = nullptr;
        if (CurrentAttributeMap && *CurrentAttributeMap)
        {
            sourceMap = (*CurrentAttributeMap)->getEntries();
        }
        else
        {
            // Without a map from outside, each attribute gets the position of its stream: streams
            // for attributes 0 and 3 set entry 0 to 0 and entry 3 to 1, and the rest stay 0xFF. If
            // two streams share an attribute, the later one wins.
            std::memset(DefaultAttribMap, 0xFF, sizeof(DefaultAttribMap));
            std::uint8_t k = 0;
            for (const SVertexStream* s = piece.Streams->getStreams(); s != piece.Streams->getStreamsEnd();
                 ++s, ++k)
                if (s->Attribute < sizeof(DefaultAttribMap))
                    DefaultAttribMap[s->Attribute] = k;
            sourceMap = DefaultAttribMap;
        }
        const boost::intrusive_ptr<CVertexAttributeMap>& batchMap = BatchBaker->getVertexAttributeMap();
        // The piece lands behind what the batch holds, so the used sizes become a vertex number
        // and a triangle number: 3200 bytes at 32 mean vertex 100, and 960 index bytes at 2 mean
        // 480 indices, triangle 160. These positions must be read before advance counts the piece.
        BatchBaker->bake(piece.Streams, ps, BatchMaterialCopy, BatchMaterialCopyTechnique, sourceMap,
                         buffer->getVertexStreams(), buffer->getPrimitiveStream(), BatchMaterial.get(),
                         batchMap ? batchMap->getEntries() : nullptr, this, ps.VertexStart, ps.VertexEnd, 0,
                         p, buffer->VertexUsed / buffer->VertexSize,
                         buffer->IndexUsed / buffer->IndexSize / 3, 0xFFFFFFFFu);
        buffer->advance(n, p);
        // Runs once per piece and after advance, so the batch already counts the piece. The
        // streams and primitives reported are the piece's, while the mesh buffer is that of the
        // original draw.
        if (SegmentCallback)
        {
            report(piece.Streams, ps, meshBuffer);
            (*SegmentCallback)(nullptr, nullptr, CompileInfo);
        }
    }
}

} // namespace video
} // namespace vitrel
