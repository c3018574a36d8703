#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/dimension2d.h"
#include "engine/video/SColor.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{
class CImage;
class CMaterial;
class CMaterialVertexAttributeMap;
} // namespace video
namespace scene
{

class IAnimatedMesh;
class IMesh;

/// Meshes by file or procedural name, so that each is loaded or built once and shared; names are
/// compared without regard to letter case. Forms "by mesh" look at each entry's frame-0 mesh.
/// Main thread only.
class IMeshCache : public virtual IReferenceCounted
{
public:
    /// Stores `mesh` (null too) under the lower-cased `name`, keeping the names in order; an
    /// existing entry of the same name is not looked for.
    virtual void addMesh(const char* name, const boost::intrusive_ptr<IAnimatedMesh>& mesh) = 0;
    /// Removes the first entry holding `mesh`; nothing for null or an uncached mesh.
    virtual void removeMesh(const boost::intrusive_ptr<IAnimatedMesh>& mesh) = 0;
    virtual void removeMesh(const boost::intrusive_ptr<const IMesh>& mesh) = 0;
    virtual std::uint32_t getMeshCount() const = 0;
    /// The index of the first entry holding `mesh`; −1 when none.
    virtual std::int32_t getMeshIndex(const boost::intrusive_ptr<IAnimatedMesh>& mesh) const = 0;
    virtual std::int32_t getMeshIndex(const boost::intrusive_ptr<const IMesh>& mesh) const = 0;
    /// Null past the end.
    virtual boost::intrusive_ptr<IAnimatedMesh> getMeshByIndex(std::uint32_t index) const = 0;
    /// The mesh cached under `name` in any letter case, or null.
    virtual boost::intrusive_ptr<IAnimatedMesh> getMeshByFilename(const char* name) const = 0;
    /// The (lower-case) name of an entry; null when there is none.
    virtual const char* getMeshFilename(std::uint32_t index) const = 0;
    virtual const char* getMeshFilename(const boost::intrusive_ptr<IAnimatedMesh>& mesh) const = 0;
    virtual const char* getMeshFilename(const boost::intrusive_ptr<const IMesh>& mesh) const = 0;
    /// Renames an entry (lower-cased, order restored); false when there is no such entry.
    virtual bool setMeshFilename(std::uint32_t index, const char* name) = 0;
    virtual bool setMeshFilename(const boost::intrusive_ptr<IAnimatedMesh>& mesh, const char* name) = 0;
    virtual bool setMeshFilename(const boost::intrusive_ptr<const IMesh>& mesh, const char* name) = 0;
    /// True when `getMeshByFilename(name)` gives a mesh.
    virtual bool isMeshLoaded(const char* name) const = 0;
    virtual void clear() = 0;
    /// Removes every entry that only the cache holds.
    virtual void clearUnusedMeshes() = 0;

    /// Procedural meshes: the cached mesh when `name` is cached, else a new one from the geometry
    /// creator stored under `name`; null for a null name or when the creator makes nothing.
    virtual boost::intrusive_ptr<IAnimatedMesh> addHillPlaneMesh(
        std::uint32_t vertexAttributeMask, const char* name, const core::dimension2d<float>& tileSize,
        const core::dimension2d<std::uint32_t>& tileCount,
        const boost::intrusive_ptr<video::CMaterial>& material,
        const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map, float hillHeight,
        const core::dimension2d<float>& countHills, const core::dimension2d<float>& textureRepeatCount) = 0;
    virtual boost::intrusive_ptr<IAnimatedMesh>
    addTerrainMesh(const char* name, const boost::intrusive_ptr<video::CImage>& texture,
                   const boost::intrusive_ptr<video::CImage>& heightmap,
                   const core::dimension2d<float>& stretchSize, float maxHeight,
                   const core::dimension2d<std::int32_t>& defaultVertexBlockSize) = 0;
    virtual boost::intrusive_ptr<IAnimatedMesh>
    addArrowMesh(std::uint32_t vertexAttributeMask, const char* name, video::SColor vtxColor0,
                 video::SColor vtxColor1, std::uint32_t tesselationCylinder, std::uint32_t tesselationCone,
                 float height, float cylinderHeight, float widthCylinder, float widthCone) = 0;
    virtual boost::intrusive_ptr<IAnimatedMesh> addSphereMesh(std::uint32_t vertexAttributeMask,
                                                              const char* name, float radius,
                                                              std::uint32_t polyCountX,
                                                              std::uint32_t polyCountY) = 0;
};

} // namespace scene
} // namespace vitrel
