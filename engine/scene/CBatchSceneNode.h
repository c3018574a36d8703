#pragma once

#include "engine/scene/CBatchMesh.h"
#include "engine/scene/ECullingTypes.h"
#include "engine/scene/IMeshSceneNode.h"
#include "engine/video/IBuffer.h"

#include <cstdint>
#include <vector>

namespace vitrel
{
namespace video
{
class IVideoDriver;
}
namespace scene
{

/// Draws a batch mesh ("basn"): every frame it culls the segments of every batch against the
/// active camera and draws each batch with the indices of its visible segments only. Solid
/// batches are drawn per batch (their gathered indices cached until the visible set changes);
/// transparent batches are registered per visible segment so that the scene manager sorts them
/// with the scene, consecutive segments of one batch then going out in one call.
class CBatchSceneNode : public IMeshSceneNode
{
public:
    /// A new empty batch mesh.
    explicit CBatchSceneNode(int id);
    CBatchSceneNode(int id, const boost::intrusive_ptr<CBatchMesh>& mesh);
    CBatchSceneNode(int id, boost::intrusive_ptr<CBatchMesh>& mesh, bool registerSolidBatchesOnce);
    CBatchSceneNode(int id, const boost::intrusive_ptr<CBatchMesh>& mesh, CSceneManager* manager);
    ~CBatchSceneNode() override;

    /// Sorts the mesh (solid batches first), computes its boxes, then `postCompile` unless
    /// `skipPostCompile`.
    virtual void setup(bool skipPostCompile, video::IVideoDriver* driver);
    /// Builds the batch records, the largest index counts and the visible-index cache.
    virtual void postCompile();
    /// Called at the start of every registration of a visible node.
    virtual void preRegisterSceneNode() {}
    virtual bool isSegmentVisible(const CBatchMesh::SSegment& segment) const { return segment.Visible != 0; }
    /// Appends the indices of the segments listed for `batch` from `source` to `destination`, never
    /// past either buffer; clears the batch's dirty bit; the number of indices written.
    virtual std::uint32_t updateIndices(std::uint32_t batch,
                                        const boost::intrusive_ptr<video::IBuffer>& destination,
                                        const boost::intrusive_ptr<const video::IBuffer>& source);

    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;
    bool onRegisterSceneNode() override;
    void render(void* data) override;
    const core::aabbox3d<float>& getBoundingBox() const override;
    /// The same box: batched geometry is stored in world coordinates.
    const core::aabbox3d<float>& getTransformedBoundingBox() const override;
    /// Null past the batches.
    boost::intrusive_ptr<video::CMaterial> getMaterial(unsigned int index) const override;
    unsigned int getMaterialCount() const override;
    E_SCENE_NODE_TYPE getType() const override { return ESNT_BATCH; }
    /// Batch nodes keep their mesh.
    void setMesh(const boost::intrusive_ptr<IMesh>&) override {}
    boost::intrusive_ptr<IMesh> getMesh() const override { return Mesh; }
    const boost::intrusive_ptr<CBatchMesh>& getBatchMesh() const { return Mesh; }

    std::uint32_t computeMaxIndices(std::uint32_t batch) const;
    std::uint32_t clearVisibleSegments();
    std::uint32_t updateInfo(std::uint32_t first, std::uint32_t end);
    void invalidateVisibleIndexCache(std::uint32_t batch);
    void renderTransparentSegment(video::IVideoDriver* driver, CBatchMesh::SSegment& segment);
    void renderBatchBBoxes(video::IVideoDriver* driver, std::uint32_t batch);

    void setSegmentCulling(E_CULLING_TYPE culling) { SegmentCulling = culling; }
    E_CULLING_TYPE getSegmentCulling() const { return SegmentCulling; }
    std::uint32_t getSolidBatchCount() const { return SolidBatchCount; }
    bool hasVisibleIndexCache() const { return HasVisibleIndexCache; }
    /// Per batch: segments listed this frame, and whether its gathered indices are stale.
    std::uint32_t getVisibleCount(std::uint32_t batch) const
    {
        return batch < Records.size() ? Records[batch].VisibleCount : 0;
    }
    bool isBatchDirty(std::uint32_t batch) const
    {
        return batch < Records.size() && (Records[batch].Dirty & 1u);
    }
    /// How many times solid indices were gathered, for diagnostics.
    std::uint32_t getGatherCount() const { return GatherCount; }

private:
    struct SBatchRecord
    {
        std::uint32_t VisibleCount;
        std::uint32_t CountAtLastDraw;
        std::uint32_t Tick;
        std::uint32_t Dirty;
        std::uint32_t SlotStart;
    };
    struct SCacheHeader
    {
        std::uint32_t Count;
        std::uint32_t Capacity;
        std::uint32_t Start;
    };

    void listSegment(CBatchMesh::SSegment* segment, std::uint32_t batch);
    void buildCache();
    void drawSolidBatch(video::IVideoDriver* driver, std::uint32_t batch);
    void flushTransparentBatch(video::IVideoDriver* driver);
    void drawBatch(video::IVideoDriver* driver, std::uint32_t batch,
                   const boost::intrusive_ptr<video::IBuffer>& indices, std::uint32_t count);
    std::uint32_t listedIndexTotal(std::uint32_t batch) const;

    boost::intrusive_ptr<CBatchMesh> Mesh;
    E_CULLING_TYPE SegmentCulling = EAC_FRUSTUM_BOX;
    std::uint32_t MaxSolidIndexCount = 0;
    std::uint32_t MaxTransparentIndexCount = 0;
    std::uint32_t SolidBatchCount = 0xFFFFFFFFu;
    bool RegisterSolidBatchesOnce = true;
    boost::intrusive_ptr<video::IBuffer> TransparentIndexBuffer;
    bool HasVisibleIndexCache = true;
    std::vector<SCacheHeader> CacheHeaders;
    std::vector<std::uint16_t> CacheIndices;
    /// Empty until `postCompile`.
    std::vector<SBatchRecord> Records;
    std::vector<CBatchMesh::SSegment*> Slots;
    std::uint32_t CurrentTransparentBatch = 0;
    std::uint32_t GatherCount = 0;
};

} // namespace scene
} // namespace vitrel
