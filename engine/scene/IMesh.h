#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/aabbox3d.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{
class CMaterial;
class CMaterialVertexAttributeMap;
} // namespace video

namespace scene
{

class CMeshBuffer;

/// What a node draws: an ordered list of mesh buffers, each with the material it is drawn with and
/// the map that binds the buffer's streams to that material's shader inputs, and one box for the
/// whole mesh. Reference-counted and always held through intrusive pointers; shared freely.
class IMesh : public IReferenceCounted
{
public:
    ~IMesh() override = default;

    /// A new mesh sharing this one's buffers, materials and maps.
    virtual boost::intrusive_ptr<IMesh> clone() const = 0;
    virtual std::uint32_t getMeshBufferCount() const = 0;
    /// Null when `index` is not below the count.
    virtual boost::intrusive_ptr<CMeshBuffer> getMeshBuffer(std::uint32_t index) const = 0;
    virtual boost::intrusive_ptr<video::CMaterial> getMaterial(std::uint32_t index) const = 0;
    virtual boost::intrusive_ptr<video::CMaterialVertexAttributeMap>
    getMaterialVertexAttributeMap(std::uint32_t index) const = 0;
    /// Replaces the material and map of buffer `index`; nothing when out of range.
    virtual void setMaterial(std::uint32_t index, const boost::intrusive_ptr<video::CMaterial>& material,
                             const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map) = 0;
    virtual const core::aabbox3d<float>& getBoundingBox() const = 0;
    virtual void setBoundingBox(const core::aabbox3d<float>& box) = 0;
    /// The mesh's user-property record; null for every mesh of the engine.
    virtual const void* getUserProperty() const { return nullptr; }

protected:
    /// Meshes that are wrapped in an intrusive pointer at once start from 0.
    explicit IMesh(std::int32_t initialCount = 1) : IReferenceCounted(initialCount) {}
};

} // namespace scene
} // namespace vitrel
