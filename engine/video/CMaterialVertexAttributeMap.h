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
/// alive. A technique or pass the renderer lacks is refused by `set` and the look-ups.
class CMaterialVertexAttributeMap
{
public:
    using MapPointer = boost::intrusive_ptr<CVertexAttributeMap>;

    /// The number of slots a map of `renderer` has: every pass of every technique.
    static std::uint32_t totalMapCount(const CMaterialRenderer& renderer);
    /// A new map (count 1 for the caller) with every slot empty.
    static boost::intrusive_ptr<CMaterialVertexAttributeMap>
    allocate(const boost::intrusive_ptr<CMaterialRenderer>& renderer);

    /// A new map (count 1) whose every slot holds its own map of `streams`.
    static boost::intrusive_ptr<CMaterialVertexAttributeMap>
    allocate(const boost::intrusive_ptr<CMaterialRenderer>& renderer,
             const boost::intrusive_ptr<const CVertexStreams>& streams);

    /// Count 0, a reference to the renderer, every slot empty.
    explicit CMaterialVertexAttributeMap(const boost::intrusive_ptr<CMaterialRenderer>& renderer);
    /// Every slot gets a separate new map built from `streams`.
    CMaterialVertexAttributeMap(const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                const boost::intrusive_ptr<const CVertexStreams>& streams);
    /// `maps` holds the slots of another map of the same renderer: with `deepCopy` every slot
    /// gets a copy of its source map (an empty source slot stays empty), else shares it.
    CMaterialVertexAttributeMap(const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                const MapPointer* maps, bool deepCopy);
    /// Releases the slot maps, then the renderer.
    ~CMaterialVertexAttributeMap();

    CMaterialVertexAttributeMap(const CMaterialVertexAttributeMap&) = delete;
    CMaterialVertexAttributeMap& operator=(const CMaterialVertexAttributeMap&) = delete;

    /// Slot (technique, pass) takes a reference on `map` (null empties it) and releases the old one.
    /// False, with a log line, for a technique or pass the renderer lacks.
    bool set(std::uint8_t technique, std::uint8_t pass, const MapPointer& map);
    /// The first slot of `technique`, its passes following; null for a technique the renderer lacks.
    const MapPointer* getMaps(std::uint8_t technique) const;
    /// True also for a slot the renderer lacks.
    bool isEmpty(std::uint8_t technique, std::uint8_t pass) const;
    /// A new map (count 1) of the same renderer built from this map's slots.
    boost::intrusive_ptr<CMaterialVertexAttributeMap> clone(bool deepCopy) const;
    std::uint32_t getSlotCount() const { return static_cast<std::uint32_t>(Slots.size()); }
    const boost::intrusive_ptr<CMaterialRenderer>& getMaterialRenderer() const { return Renderer; }
    std::int32_t getReferenceCount() const { return ReferenceCount; }

private:
    /// The slot of (technique, pass); 0xFFFFFFFF when the renderer lacks either.
    std::uint32_t slotOf(std::uint8_t technique, std::uint8_t pass) const;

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
