#pragma once

#include "engine/scene/ETerrainElements.h"
#include "engine/scene/ISceneNode.h"
#include "engine/video/SColor.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <vector>

namespace vitrel
{
namespace io
{
class IFileSystem;
class IReadFile;
} // namespace io
namespace video
{
class IVideoDriver;
} // namespace video

namespace scene
{

class CMesh;
class CMeshBuffer;

/// A height-map terrain: a square grid of vertices read from a grey-scale image, kept as a local
/// grid (the mesh's buffer) and as a world-space copy (the render buffer) that is drawn with the
/// identity world transform. The grid is cut into square patches; every frame each patch picks a
/// level of detail from the active camera's distance and the index list is rebuilt, edges towards
/// coarser neighbours snapped so that no cracks open.
///
/// The placement lives in the terrain data, not in the base node's transformation: setting the
/// position, rotation or scale re-transforms the whole grid at once. Reference-counted, 1 after
/// construction. Main thread only.
class CTerrainSceneNode : public ISceneNode
{
public:
    struct SPatch
    {
        /// Level of detail to draw; −1: not drawn.
        int CurrentLOD = -1;
        /// World-space box of the patch's vertices.
        core::aabbox3d<float> BoundingBox;
        core::vector3d<float> Center{0.0f, 0.0f, 0.0f};
        /// Patch (r − 1, s), (r + 1, s), (r, s + 1), (r, s − 1); null on the border.
        SPatch* NeighbourLowerX = nullptr;
        SPatch* NeighbourHigherX = nullptr;
        SPatch* NeighbourHigherZ = nullptr;
        SPatch* NeighbourLowerZ = nullptr;
    };

    struct STerrainData
    {
        /// Vertices per side (the height map's width); 0 before loading.
        int Size = 0;
        core::vector3d<float> Position;
        core::quaternion Rotation;
        core::vector3d<float> RotationPivot{0.0f, 0.0f, 0.0f};
        /// x and z: spacing of grid points; y: height units.
        core::vector3d<float> Scale;
        /// Centre of the world-space box.
        core::vector3d<float> Center{0.0f, 0.0f, 0.0f};
        /// Vertices per patch side.
        int PatchSize = 0;
        /// Cells per patch side (patch size − 1).
        int CalcPatchSize = 0;
        /// Patches per side.
        int PatchCount = 0;
        int MaxLOD = 0;
        core::aabbox3d<float> BoundingBox{99999.9f, 99999.9f, 99999.9f, -99999.9f, -99999.9f, -99999.9f};
        /// One squared distance per level of detail.
        std::vector<double> LODDistanceThreshold;
    };

    /// The most bytes one vertex or index buffer of a terrain may take; larger height maps are
    /// refused.
    static constexpr std::uint64_t MaxBufferBytes = 256u * 1024u * 1024u;

    /// An empty terrain (size 0, no patches) with the streams of `vertexAttributes` (bit n =
    /// `E_VERTEX_ATTRIBUTE` n; position is always present) in both buffers. `maxLOD` is the level
    /// count, lowered at load to what the patch size allows. Culling is off.
    CTerrainSceneNode(const boost::intrusive_ptr<io::IFileSystem>& fileSystem, int id,
                      unsigned int vertexAttributes, int maxLOD, E_TERRAIN_PATCH_SIZE patchSize,
                      const core::vector3d<float>& position, const core::quaternion& rotation,
                      const core::vector3d<float>& scale);
    ~CTerrainSceneNode() override;

    /// Builds the terrain from an image file read through the scene manager's driver: heights from
    /// each pixel's luminance, `smoothFactor` smoothing passes, normals, `vertexColor`, patches and
    /// the index buffer. False when the file is null or the image cannot be read, or is narrower
    /// than 2 pixels or too large for the buffers (logged); the previous terrain is kept then.
    bool loadHeightMap(io::IReadFile* file, video::SColor vertexColor = video::SColor(255, 255, 255, 255),
                       int smoothFactor = 0);
    /// Raw height data is not supported: always false.
    bool loadHeightMapRAW(io::IReadFile* file, int bitsPerPixel = 16,
                          video::SColor vertexColor = video::SColor(255, 255, 255, 255),
                          int smoothFactor = 0);

    /// The terrain's height at world (x, z), interpolated over the cell's two triangles; −999999.9
    /// outside the grid (and for a zero or non-finite x or z scale); 0 without a mesh buffer.
    float getHeight(float x, float z) const;
    /// Rewrites the render buffer's texture coordinates: set 0 spans `resolution1` repeats over the
    /// grid, set 1 `resolution2` (`resolution1` when 0). Each present set is written; nothing
    /// happens when neither exists.
    void scaleTexture(float resolution1 = 1.0f, float resolution2 = 0.0f);

    void setPosition(const core::vector3d<float>& position) override;
    void setRotation(const core::quaternion& rotation) override;
    void setScale(const core::vector3d<float>& scale) override;
    const core::vector3d<float>& getPosition() const override { return m_terrainData.Position; }
    const core::quaternion& getRotation() const override { return m_terrainData.Rotation; }
    const core::vector3d<float>& getScale() const override { return m_terrainData.Scale; }
    /// Stores the pivot the rotation turns about; the grid follows at the next placement change.
    void setRotationPivot(const core::vector3d<float>& pivot);

    /// The terrain's world-space box.
    const core::aabbox3d<float>& getBoundingBox() const override { return m_terrainData.BoundingBox; }
    /// The box of patch (r, s); an empty box (both corners at the origin) outside the patches.
    const core::aabbox3d<float>& getBoundingBox(int r, int s) const;

    unsigned int getMaterialCount() const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(unsigned int index) const override;
    /// The mesh with the local grid; set the terrain's material on it (buffer 0).
    const boost::intrusive_ptr<CMesh>& getMesh() const { return m_mesh; }

    E_SCENE_NODE_TYPE getType() const override { return ESNT_TERRAIN; }

    /// Base attributes, then "Heightmap", "TextureScale1", "TextureScale2".
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Loads a height map named differently from the current one through the file system, rescales
    /// the texture coordinates when a scale changed, then reads the base attributes.
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;

    // Level of detail and drawing.

    /// Registers the draw, picks the patches' levels when the camera moved, turned or zoomed (or
    /// the placement changed) and rebuilds the index list; only with an active camera. True.
    bool onRegisterSceneNode() override;
    /// Sets the identity world transform, then draws the frame's indices with the mesh's material
    /// 0 when `data` is the registered marker.
    void render(void* data) override;

    /// Recomputes the squared distance of each level unless they are overridden.
    void calculateDistanceThresholds(bool scaleChanged = false);
    /// Sets the threshold of `lod` to `distance`² and stops automatic recomputation (also when
    /// `lod` is out of range, which answers false).
    bool overrideLODDistance(int lod, double distance);
    /// Patch (r, s) draws at `lod` until the next selection; nothing for a patch outside the grid
    /// (logged). Any level is stored: a negative one is not drawn, one past the patch draws it as
    /// one cell.
    void setLODOfPatch(int r, int s, int lod);
    /// Every patch takes `lod`, whatever its value.
    void setCurrentLODOfPatches(int lod);
    /// Patch k takes `lods[k]` in patch order (r outer, s inner); a short vector sets only the
    /// patches it holds.
    void setCurrentLODOfPatches(const std::vector<int>& lods);
    /// Replaces the vector's contents with every patch's level in patch order; the patch count.
    int getCurrentLODOfPatches(std::vector<int>& lods) const;
    /// The vertex number of offset (dx along x, dz along z) in patch (r, s) after snapping the
    /// edges towards coarser neighbours; −1 for a patch index outside the patches.
    int getIndex(int s, int r, int patchIndex, unsigned int dz, unsigned int dx) const;
    /// The indices of patch (r, s) at `lod` (−1: its current level, edges snapped; else no edge
    /// snapped), written from the start of `indices`, which is sized to (patch size)² × 6. The
    /// count written; −1 for bad arguments, −2 for a patch that is not drawn.
    int getIndicesForPatch(std::vector<unsigned int>& indices, int r, int s, int lod = -1);

    /// Registers the draw and, when the camera changed enough, picks each patch's level.
    void preRenderLODCalculations();
    /// Writes the frame's indices into the render buffer's index buffer (16 or 32 bits).
    void preRenderIndicesCalculations();
    template <class T>
    void preRenderIndicesCalculationsDirect(T* indices);

    const STerrainData& getTerrainData() const { return m_terrainData; }
    int getIndicesToRender() const { return m_indicesToRender; }
    const std::vector<SPatch>& getPatches() const { return m_patches; }
    const char* getHeightMapFileName() const { return m_heightmapFile.c_str(); }
    float getTextureScale1() const { return m_textureScale1; }
    float getTextureScale2() const { return m_textureScale2; }

    // Operations added after the base node's.

    /// The world-space grid with the frame's index buffer.
    virtual boost::intrusive_ptr<CMeshBuffer> getRenderBuffer() const;
    /// A new terrain on this node's file system, id, vertex streams and placement (level count 4,
    /// patch size 17) with the base members, this node's height map reloaded, its texture scales
    /// and its materials. A null `newParent` means this node's parent. Under a parent the parent
    /// keeps it alive and the pointer is the parent's; with no parent at all the caller holds the
    /// one reference. The base `clone()` is not overridden: a cloned parent carries no copy of
    /// its terrain.
    virtual ISceneNode* clone(ISceneNode* newParent);

protected:
    /// The loading steps on `driver`.
    bool loadHeightMap(video::IVideoDriver* driver, io::IReadFile* file, video::SColor vertexColor,
                       int smoothFactor);
    /// Smooths the local heights in place, `smoothFactor` passes.
    void smoothTerrain(CMeshBuffer& meshBuffer, int smoothFactor);
    /// Normals of the local grid, every face normal on the upper side (+y) of the height field.
    void calculateNormals(CMeshBuffer& meshBuffer);
    /// Re-transforms the grid into the render buffer, then recomputes thresholds and patch data.
    void applyTransformation();
    void createPatches();
    void calculatePatchData();
    /// The indices of a patch at each level when no edge snaps, relative to its first vertex.
    void calculateIndexPatterns();

private:
    /// The scene manager's driver, or null.
    video::IVideoDriver* getVideoDriver() const;

    STerrainData m_terrainData;
    std::vector<SPatch> m_patches;
    /// Per level: the index list of a patch without snapping, from vertex 0; empty for a level
    /// whose step does not divide the patch.
    std::vector<std::vector<std::uint32_t>> m_indexPatterns;
    boost::intrusive_ptr<CMesh> m_mesh;
    boost::intrusive_ptr<CMeshBuffer> m_renderBuffer;
    int m_indicesToRender = 0;
    bool m_overrideDistanceThreshold = false;
    bool m_useDefaultRotationPivot = true;
    bool m_forceRecalculation = false;
    /// Whether the last patch data saw only finite vertex positions.
    bool m_verticesFinite = true;
    core::vector3d<float> m_oldCameraPosition{-99999.9f, -99999.9f, -99999.9f};
    core::vector3d<float> m_oldCameraRotation{-99999.9f, -99999.9f, -99999.9f};
    float m_oldCameraFOV = 0.0f;
    float m_cameraMovementDelta = 10.0f;
    float m_cameraRotationDelta = 1.0f;
    float m_cameraFOVDelta = 0.1f;
    float m_textureScale1 = 1.0f;
    float m_textureScale2 = 1.0f;
    core::stringc m_heightmapFile;
    boost::intrusive_ptr<io::IFileSystem> m_fileSystem;
};

} // namespace scene
} // namespace vitrel
