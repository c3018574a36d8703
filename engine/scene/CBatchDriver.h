#pragma once

#include "engine/scene/CKdTree.h"
#include "engine/scene/SCompileInfo.h"
#include "engine/video/CNullDriver.h"

#include <cstdint>
#include <map>
#include <vector>

namespace vitrel
{
namespace scene
{
class CAppendMeshBuffer;
}
namespace video
{

/// Clusters by key, each listing element ids (kd-tree) or element indices (k-means, grid).
using SClusters = std::map<std::uint32_t, std::vector<std::uint32_t>>;

/// Gathers the elements into clusters of about `clusterSize` elements around seeds taken farthest
/// from the centre of `bounds` first.
void kdTreeClustering(SClusters& clusters, const std::vector<core::SKdElement>& elements,
                      std::uint32_t clusterSize, const core::aabbox3d<float>& bounds);
/// k-means over the element centres with the smallest power of two of means not below
/// `clusterCount`, five rounds with reseeding.
void kMeansClustering(SClusters& clusters, const std::vector<core::SKdElement>& elements,
                      std::uint32_t clusterCount, const core::aabbox3d<float>& bounds);
/// Appends up to `remaining` random points of `box`, one in each cell of a split `depth` deep.
void distributeMeans(std::uint32_t depth, const core::aabbox3d<float>& box,
                     std::vector<core::vector3d<float>>& means, int axis, std::uint32_t& remaining);
/// Clusters by the cell of a uniform grid holding each element's centre; an axis of zero size
/// puts every element in cell 0 on that axis.
void spatialGridClustering(SClusters& clusters, const std::vector<core::SKdElement>& elements,
                           const core::vector3d<float>& cellSize);

/// A driver that draws nothing and records instead: every draw is split into spatial clusters when
/// asked to and baked into the compile append buffer through the current batch baker, each baked
/// piece reported to the segment callback; a full batch goes to the end-of-batch callback.
class CBatchDriver : public CNullDriver
{
public:
    /// Capacities in bytes of the compile append buffer; `realDriver` gives the device, the
    /// managers and the feature bits. Batching is on.
    CBatchDriver(std::uint32_t vertexBytes, std::uint32_t indexBytes, IVideoDriver* realDriver);
    ~CBatchDriver() override;

    /// Records every draw, an empty one included; the binding is not used.
    void draw(const boost::intrusive_ptr<const CVertexStreams>& streams, const CPrimitiveStream& primitives,
              CDriverBinding** binding = nullptr, const scene::CMeshBuffer* meshBuffer = nullptr) override;
    /// Hands the filled append buffer to the end-of-batch callback, then empties it.
    void flush() override;
    bool checkDriverReset() override { return false; }

    /// The recording of one draw.
    void thisAppendBatch(const boost::intrusive_ptr<const CVertexStreams>& streams,
                         const CPrimitiveStream& primitives, const scene::CMeshBuffer* meshBuffer);

    void setEndOfBatchCallback(scene::IEndOfBatchCallback* callback) { EndOfBatchCallback = callback; }
    void setSegmentCallback(scene::ISegmentCompileCallback* callback) { SegmentCallback = callback; }
    void setSplitChoiceCallback(scene::ISplitSegmentChoiceCallback* callback)
    {
        SplitChoiceCallback = callback;
    }
    /// Kd-tree clustering with clusters of about `bytes` bytes of vertices; 0 splits nothing.
    void setClusterBytes(std::uint32_t bytes)
    {
        KdTreeClustering = true;
        ClusterBytes = bytes;
    }
    /// Grid clustering with `size`; a zero vector splits nothing.
    void setCellSize(const core::vector3d<float>& size)
    {
        KdTreeClustering = false;
        CellSize = size;
    }
    std::uint32_t getVertexCapacity() const { return VertexCapacity; }
    std::uint32_t getIndexCapacity() const { return IndexCapacity; }
    /// Makes `buffer` the only and current append buffer (null: none).
    void setAppendBuffer(const boost::intrusive_ptr<scene::CAppendMeshBuffer>& buffer);
    /// Releases the append buffer, the baker, the batch material and the copy of the last
    /// material.
    void releaseCompileState();

private:
    struct SPiece
    {
        boost::intrusive_ptr<CVertexStreams> Streams;
        CPrimitiveStream Primitives;
    };

    /// Splits a 16-bit triangle list into one piece per cluster; false when no clusters apply.
    bool splitIntoPieces(const boost::intrusive_ptr<const CVertexStreams>& streams,
                         const CPrimitiveStream& primitives, std::vector<SPiece>& pieces);
    void report(const boost::intrusive_ptr<CVertexStreams>& streams, const CPrimitiveStream& primitives,
                const scene::CMeshBuffer* meshBuffer);

    std::uint32_t VertexCapacity;
    std::uint32_t IndexCapacity;
    scene::IEndOfBatchCallback* EndOfBatchCallback = nullptr;
    scene::ISegmentCompileCallback* SegmentCallback = nullptr;
    scene::ISplitSegmentChoiceCallback* SplitChoiceCallback = nullptr;
    scene::SCompileInfo CompileInfo;
    core::vector3d<float> CellSize{0.0f, 0.0f, 0.0f};
    std::uint32_t ClusterBytes = 0;
    bool KdTreeClustering = false;
};

} // namespace video
} // namespace vitrel
