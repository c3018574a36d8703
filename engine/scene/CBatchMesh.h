#pragma once

#include "engine/core/aabbox3d.h"
#include "engine/scene/IMesh.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <vector>

namespace vitrel
{
namespace io
{
class IFileSystem;
class IReadFile;
class IWriteFile;
} // namespace io
namespace collada
{
class CColladaFactory;
class CRootSceneNode;
} // namespace collada
namespace video
{
class IVideoDriver;
class CVertexAttributeMap;
} // namespace video

namespace scene
{

/// The merged static geometry of many scene nodes: batches, each one mesh buffer drawn with one
/// material, divided into segments, one per source draw, each with its index and vertex ranges,
/// box, visibility switch and rendering layer. Built by compilation or loaded from a batch-mesh
/// file set, then prepared with `sort`, `updateBoundingBox`, `initStaticSegmentBoundingBoxes` and
/// `init`. Main thread only.
class CBatchMesh : public IMesh
{
public:
    /// Bytes of a segment record in a file set when the mesh has no extension bytes.
    static constexpr std::uint32_t DefaultSegmentStride = 44;

    struct SSegmentInfo
    {
        std::uint32_t Batch;
        std::uint32_t Position;
    };
    using SegmentInfoTable = std::vector<SSegmentInfo>;

    /// The fixed part of every segment record; extension bytes of the mesh's stride follow it.
    struct SSegment
    {
        const SegmentInfoTable* InfoTable;
        std::uint32_t Id;
        /// Null for a static segment.
        CMeshBuffer* Source;
        core::aabbox3d<float>* Box;
        std::uint32_t IndexStart;
        std::uint32_t IndexEnd;
        std::uint32_t IndexCapacityEnd;
        /// Frame counter value at which a batch node last collected the segment.
        std::uint32_t VisibleStamp;
        std::uint8_t Visible;
        std::uint8_t OwnsBox;
        std::int16_t RenderingLayer;
        std::uint16_t VertexStart;
        std::uint16_t VertexEnd;
        std::uint16_t VertexCapacityEnd;

        std::uint32_t getBatch() const { return (*InfoTable)[Id].Batch; }
        std::uint32_t getPosition() const { return (*InfoTable)[Id].Position; }
        void* getExtension() { return this + 1; }
        const void* getExtension() const { return this + 1; }
        /// Copies every field of `other`; an owned box is copied into a new pool box.
        void clone(const SSegment& other);
        /// Gives an owned box back to the pool; the segment then has none.
        void releaseBox();
    };

    struct SBatch
    {
        explicit SBatch(std::uint32_t first = 0) : FirstSegment(first), EndSegment(first) {}
        boost::intrusive_ptr<CMeshBuffer> MeshBuffer;
        boost::intrusive_ptr<video::CMaterial> Material;
        boost::intrusive_ptr<video::CMaterialVertexAttributeMap> AttributeMap;
        /// Storage positions of the batch's segments: [FirstSegment, EndSegment).
        std::uint32_t FirstSegment;
        std::uint32_t EndSegment;
        std::uint32_t StaticSegmentCount = 0;
        std::uint32_t getSegmentCount() const { return EndSegment - FirstSegment; }
    };

    /// Stride 44: no extension bytes.
    CBatchMesh();
    /// `stride` file bytes per segment record; what passes 44 is extension bytes.
    explicit CBatchMesh(std::uint32_t stride);
    ~CBatchMesh() override;

    /// Batch meshes are not cloned: null.
    boost::intrusive_ptr<IMesh> clone() const override { return nullptr; }
    std::uint32_t getMeshBufferCount() const override { return static_cast<std::uint32_t>(Batches.size()); }
    /// Null past the batch count.
    boost::intrusive_ptr<CMeshBuffer> getMeshBuffer(std::uint32_t index) const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(std::uint32_t index) const override;
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap>
    getMaterialVertexAttributeMap(std::uint32_t index) const override;
    void setMaterial(std::uint32_t index, const boost::intrusive_ptr<video::CMaterial>& material,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map) override;
    /// Recomputed when the static geometry changed, and at most once a frame while the mesh has
    /// dynamic segments.
    const core::aabbox3d<float>& getBoundingBox() const override;
    void setBoundingBox(const core::aabbox3d<float>& box) override;

    /// Fills an empty mesh from the batch-mesh file set in `file`. Every entry is checked before
    /// anything is built; a set that fails is refused with a log line naming the entry and the
    /// reason, and the mesh stays empty. `factory` builds the materials (null: the default one).
    virtual bool load(io::IReadFile* file, video::IVideoDriver* driver, io::IFileSystem* fileSystem,
                      collada::CRootSceneNode* root = nullptr, collada::CColladaFactory* factory = nullptr);
    /// Writes the mesh as a file set: big-endian for byte order 1, little-endian for 0 (the
    /// platform's) and 2 (little); with
    /// `streamingInfo` the segment data offsets too, and "materials.vdae" (entry b: batch b's
    /// material) when the asset library writes it. Needs every segment to have a box.
    virtual bool save(io::IWriteFile* file, video::IVideoDriver* driver, int order, bool unused,
                      bool streamingInfo) const;
    virtual void getIndexRange(std::uint32_t& first, std::uint32_t& end, const SSegment* segment) const;
    /// Called last by the batch node's set-up; nothing here.
    virtual void init() {}
    /// Hooks for a record's extension bytes; nothing here.
    virtual void saveSegmentExtraData(const void* extension, io::IWriteFile* file, bool swap) const {}
    virtual void loadSegmentExtraData(void* extension, io::IReadFile* file, bool swap) {}

    /// Opens a batch after every existing segment; its index.
    std::uint32_t addBatch();
    /// Adds a segment to the last batch, right after the batch's previous one; its id.
    std::uint32_t addSegment(std::uint16_t vertexCount, std::uint32_t indexCount,
                             std::int16_t renderingLayer);
    /// Gives batch `batch` its geometry and a clone of `material` under a random 14-character name.
    void setBuffer(std::uint32_t batch, const boost::intrusive_ptr<CMeshBuffer>& meshBuffer,
                   const boost::intrusive_ptr<video::CMaterial>& material);
    /// Solid batches first, static segments before dynamic ones in every batch, static boxes set;
    /// returns the solid batch count.
    std::uint32_t sort(const video::IVideoDriver* driver);
    /// The transparency partition alone; `order` receives each new position's previous index.
    std::uint32_t sortBatches(const video::IVideoDriver* driver, std::uint32_t* order);
    void updateBoundingBox() const;
    void initStaticSegmentBoundingBoxes();
    void quantizeComponents(bool shortNormals, bool quantizePositions, video::IVideoDriver* driver);
    void updateSegmentContent(void* segmentId, const CMeshBuffer* source, std::uint32_t bake, bool unused,
                              const boost::intrusive_ptr<video::CMaterial>& material,
                              const boost::intrusive_ptr<video::CVertexAttributeMap>& attributeMap,
                              const video::IVideoDriver* driver);
    /// Drops batches and segments; boxes and counts stay.
    void clear();

    /// Whether the first pass of the material's current technique blends.
    static bool isTransparent(const video::CMaterial* material);

    std::uint32_t getSegmentStride() const { return SegmentStride; }
    std::uint32_t getSegmentCount() const { return SegmentCount; }
    /// The record at storage position `position`.
    SSegment* getSegment(std::uint32_t position)
    {
        return reinterpret_cast<SSegment*>(reinterpret_cast<std::uint8_t*>(Storage.data()) +
                                           static_cast<std::size_t>(position) * RecordSize);
    }
    const SSegment* getSegment(std::uint32_t position) const
    {
        return reinterpret_cast<const SSegment*>(reinterpret_cast<const std::uint8_t*>(Storage.data()) +
                                                 static_cast<std::size_t>(position) * RecordSize);
    }
    /// The record of segment `id`; null for an id outside the table.
    SSegment* getSegmentById(std::uint32_t id);
    const std::vector<SBatch>& getBatches() const { return Batches; }
    std::vector<SBatch>& getBatches() { return Batches; }
    const SegmentInfoTable& getSegmentInfos() const { return SegmentInfos; }
    const core::aabbox3d<float>& getStaticBoundingBox() const { return StaticBox; }
    std::uint32_t getDynamicBatchCount() const { return DynamicBatchCount; }
    bool isDirty() const { return Dirty; }

protected:
    /// Grows the storage to `count` zeroed records.
    void resizeStorage(std::uint32_t count);
    /// Gives back the owned boxes of every record and empties the storage.
    void releaseSegments();
    /// Reorders the records of a mixed batch (static first) and its geometry; false, nothing
    /// changed, when the geometry is not one interleaved buffer with 16-bit indices.
    bool partitionMixedBatch(SBatch& batch);

    std::vector<std::uint64_t> Storage;
    SegmentInfoTable SegmentInfos;
    std::vector<SBatch> Batches;
    std::vector<core::aabbox3d<float>> StaticBoxes;
    mutable core::aabbox3d<float> StaticBox;
    mutable core::aabbox3d<float> WholeBox;
    std::uint32_t DynamicBatchCount = 0;
    mutable std::uint32_t BoxStamp = 0xFFFFFFFFu;
    std::uint32_t SegmentStride;
    /// Bytes of a record in memory: the fixed part and the extension bytes, 8-aligned.
    std::uint32_t RecordSize;
    std::uint32_t SegmentCount = 0;
    mutable bool Dirty = true;
};

/// The number of attribute maps a map of the renderer holds: every pass of every technique.
std::uint16_t
getNbVertexAttributeMapsDataSize(const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map);

} // namespace scene
} // namespace vitrel
