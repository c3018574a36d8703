#pragma once

#include "engine/core/SAllocator.h"
#include "engine/core/vitrelString.h"
#include "engine/scene/IMeshCache.h"

#include <vector>

namespace vitrel
{
namespace video
{
class IVideoDriver;
}
namespace scene
{

/// The engine's mesh cache: entries kept in ascending order of their lower-case names (bytes
/// compared as signed 8-bit values, a prefix first), found by halving. Starts with one reference,
/// the creator's.
class CMeshCache : public IMeshCache
{
public:
    struct MeshEntry
    {
        core::stringc Name;
        boost::intrusive_ptr<IAnimatedMesh> Mesh;
        /// Name order, for the heap sort after a rename.
        bool operator<(const MeshEntry& other) const;
    };

    /// `driver` is not held; the procedural adds build through it.
    explicit CMeshCache(video::IVideoDriver* driver);
    ~CMeshCache() override;

    void addMesh(const char* name, const boost::intrusive_ptr<IAnimatedMesh>& mesh) override;
    void removeMesh(const boost::intrusive_ptr<IAnimatedMesh>& mesh) override;
    void removeMesh(const boost::intrusive_ptr<const IMesh>& mesh) override;
    std::uint32_t getMeshCount() const override { return static_cast<std::uint32_t>(m_meshes.size()); }
    std::int32_t getMeshIndex(const boost::intrusive_ptr<IAnimatedMesh>& mesh) const override;
    std::int32_t getMeshIndex(const boost::intrusive_ptr<const IMesh>& mesh) const override;
    boost::intrusive_ptr<IAnimatedMesh> getMeshByIndex(std::uint32_t index) const override;
    boost::intrusive_ptr<IAnimatedMesh> getMeshByFilename(const char* name) const override;
    const char* getMeshFilename(std::uint32_t index) const override;
    const char* getMeshFilename(const boost::intrusive_ptr<IAnimatedMesh>& mesh) const override;
    const char* getMeshFilename(const boost::intrusive_ptr<const IMesh>& mesh) const override;
    bool setMeshFilename(std::uint32_t index, const char* name) override;
    bool setMeshFilename(const boost::intrusive_ptr<IAnimatedMesh>& mesh, const char* name) override;
    bool setMeshFilename(const boost::intrusive_ptr<const IMesh>& mesh, const char* name) override;
    bool isMeshLoaded(const char* name) const override;
    void clear() override;
    void clearUnusedMeshes() override;

    boost::intrusive_ptr<IAnimatedMesh>
    addHillPlaneMesh(std::uint32_t vertexAttributeMask, const char* name,
                     const core::dimension2d<float>& tileSize,
                     const core::dimension2d<std::uint32_t>& tileCount,
                     const boost::intrusive_ptr<video::CMaterial>& material,
                     const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map, float hillHeight,
                     const core::dimension2d<float>& countHills,
                     const core::dimension2d<float>& textureRepeatCount) override;
    boost::intrusive_ptr<IAnimatedMesh>
    addTerrainMesh(const char* name, const boost::intrusive_ptr<video::CImage>& texture,
                   const boost::intrusive_ptr<video::CImage>& heightmap,
                   const core::dimension2d<float>& stretchSize, float maxHeight,
                   const core::dimension2d<std::int32_t>& defaultVertexBlockSize) override;
    boost::intrusive_ptr<IAnimatedMesh>
    addArrowMesh(std::uint32_t vertexAttributeMask, const char* name, video::SColor vtxColor0,
                 video::SColor vtxColor1, std::uint32_t tesselationCylinder, std::uint32_t tesselationCone,
                 float height, float cylinderHeight, float widthCylinder, float widthCone) override;
    boost::intrusive_ptr<IAnimatedMesh> addSphereMesh(std::uint32_t vertexAttributeMask, const char* name,
                                                      float radius, std::uint32_t polyCountX,
                                                      std::uint32_t polyCountY) override;

private:
    /// The index of the first entry whose frame-0 mesh is `mesh`; −1 when none.
    std::int32_t findFrameMesh(const IMesh* mesh) const;
    void removeAt(std::size_t index);
    /// Gives entry `index` the lower-cased `name` and sorts the entries again.
    bool rename(std::int32_t index, const char* name);
    /// Steps 2 to 5 of every procedural add, `create` making the mesh.
    template <class Create>
    boost::intrusive_ptr<IAnimatedMesh> addProcedural(const char* name, Create create);

    std::vector<MeshEntry, core::SAllocator<MeshEntry, 0>> m_meshes;
    video::IVideoDriver* m_driver;
};

} // namespace scene
} // namespace vitrel
