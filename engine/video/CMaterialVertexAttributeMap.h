#pragma once

#include "engine/core/SAllocator.h"
#include "engine/video/CMaterialRenderer.h"
#include "engine/video/CVertexAttributeMap.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <vector>

namespace vitrel
{
namespace video
{

/// One vertex-attribute map slot per pass of every technique of one renderer, technique after
/// technique: the slots of a technique are consecutive, so the address of its first slot serves
/// the driver's `setMaterial`. Counted through `boost::intrusive_ptr`, from 0; keeps its renderer
/// alive. This form has the empty construction and `set`; filled construction and copies join
/// with the asset loaders.
class CMaterialVertexAttributeMap
{
public:
    using MapPointer = boost::intrusive_ptr<CVertexAttributeMap>;

    /// The number of slots a map of `renderer` has: every pass of every technique.
    static std::uint32_t totalMapCount(const CMaterialRenderer& renderer);
    /// A new map (count 1 for the caller) with every slot empty.
    static boost::intrusive_ptr<CMaterialVertexAttributeMap>
    allocate(const boost::intrusive_ptr<CMaterialRenderer>& renderer);

    /// Count 0, a reference to the renderer, every slot empty.
    explicit CMaterialVertexAttributeMap(const boost::intrusive_ptr<CMaterialRenderer>& renderer);
    /// Releases the slot maps, then the renderer.
    ~CMaterialVertexAttributeMap();

    CMaterialVertexAttributeMap(const CMaterialVertexAttributeMap&) = delete;
    CMaterialVertexAttributeMap& operator=(const CMaterialVertexAttributeMap&) = delete;

    /// Slot (technique, pass) takes a reference on `map` (null empties it) and releases the old one.
    /// Both must exist in the renderer.
    void set(std::uint8_t technique, std::uint8_t pass, const MapPointer& map);
    /// The first slot of `technique`; its passes follow.
    const MapPointer* getMaps(std::uint8_t technique) const { return &Slots[firstSlot(technique)]; }
    bool isEmpty(std::uint8_t technique, std::uint8_t pass) const
    {
        return !Slots[firstSlot(technique) + pass];
    }
    const boost::intrusive_ptr<CMaterialRenderer>& getMaterialRenderer() const { return Renderer; }
    std::int32_t getReferenceCount() const { return ReferenceCount; }

private:
    std::uint32_t firstSlot(std::uint8_t technique) const;

    friend void intrusive_ptr_add_ref(const CMaterialVertexAttributeMap* map);
    friend void intrusive_ptr_release(const CMaterialVertexAttributeMap* map);

    mutable std::int32_t ReferenceCount = 0;
    boost::intrusive_ptr<CMaterialRenderer> Renderer;
    std::vector<MapPointer, core::SAllocator<MapPointer, 0>> Slots;
};

void intrusive_ptr_add_ref(const CMaterialVertexAttributeMap* map);
void intrusive_ptr_release(const CMaterialVertexAttributeMap* map);

} // namespace video
} // namespace vitrel
