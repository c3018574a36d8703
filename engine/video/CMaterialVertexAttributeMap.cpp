/*
 * Keeps one vertex attribute map pointer per pass of a material renderer, in a flat array that
 * follows the renderer's own pass order. The array is sized from the renderer at construction, and
 * slotOf turns a (technique, pass) pair into an index for set, getMaps and isEmpty. Objects are
 * held through intrusive pointers, whose two count functions close the file.
 */
#include "engine/video/CMaterialVertexAttributeMap.h"

#include "engine/os/Printer.h"

namespace vitrel
{
namespace video
{

std::uint32_t CMaterialVertexAttributeMap::totalMapCount(const CMaterialRenderer& renderer)
{
    const std::uint8_t count = renderer.getTechniqueCount();
    if (count == 0)
        return 0;
    // The renderer keeps every pass in one array, technique after technique.
    const CMaterialRenderer::STechnique* first = renderer.getTechnique(0);
    // The last technique's distance from the first counts all earlier passes: with 2, 1 and 3
    // passes it starts at 3, and 3 + 3 = 6.
    const CMaterialRenderer::STechnique* last = renderer.getTechnique(static_cast<std::uint8_t>(count - 1));
    return static_cast<std::uint32_t>(last->Passes - first->Passes) + last->PassCount;
}

boost::intrusive_ptr<CMaterialVertexAttributeMap>
CMaterialVertexAttributeMap::allocate(const boost::intrusive_ptr<CMaterialRenderer>& renderer)
{
    return boost::intrusive_ptr<CMaterialVertexAttributeMap>(new CMaterialVertexAttributeMap(renderer));
}

CMaterialVertexAttributeMap::CMaterialVertexAttributeMap(
    const boost::intrusive_ptr<CMaterialRenderer>& renderer)
    : Renderer(renderer), Slots(renderer ? totalMapCount(*renderer) : 0)
{
}

boost::intrusive_ptr<CMaterialVertexAttributeMap>
CMaterialVertexAttributeMap::allocate(const boost::intrusive_ptr<CMaterialRenderer>& renderer,
                                      const boost::intrusive_ptr<const CVertexStreams>& streams)
{
    return boost::intrusive_ptr<CMaterialVertexAttributeMap>(
        new CMaterialVertexAttributeMap(renderer, streams));
}

CMaterialVertexAttributeMap::CMaterialVertexAttributeMap(
    const boost::intrusive_ptr<CMaterialRenderer>& renderer,
    const boost::intrusive_ptr<const CVertexStreams>& streams)
    : CMaterialVertexAttributeMap(renderer)
{
    // Each pass gets its own map object over the same streams, so replacing or editing one leaves
    // the others alone.
    for (MapPointer& slot : Slots)
        slot = MapPointer(new CVertexAttributeMap(streams));
}

// The array must hold at least as many entries as the renderer has passes. A shallow copy shares
// the map objects, while a deep one duplicates them and leaves null entries null.
CMaterialVertexAttributeMap::CMaterialVertexAttributeMap(
    const boost::intrusive_ptr<CMaterialRenderer>& renderer, const MapPointer* maps, bool deepCopy)
    : CMaterialVertexAttributeMap(renderer)
{
    if (!maps)
        return;
    for (std::size_t k = 0; k < Slots.size(); ++k)
    {
        if (!deepCopy)
            Slots[k] = maps[k];
        else if (maps[k])
            Slots[k] = MapPointer(new CVertexAttributeMap(*maps[k]));
    }
}

boost::intrusive_ptr<CMaterialVertexAttributeMap> CMaterialVertexAttributeMap::clone(bool deepCopy) const
{
    return boost::intrusive_ptr<CMaterialVertexAttributeMap>(
        new CMaterialVertexAttributeMap(Renderer, Slots.data(), deepCopy));
}

CMaterialVertexAttributeMap::~CMaterialVertexAttributeMap()
{
    Slots.clear();
    Renderer.reset();
}

// With 2, 1 and 3 passes, technique 2 and pass 1 give slot 3 + 1 = 4. 0xFFFFFFFF marks a missing
// renderer, technique or pass, and callers must test for it before indexing.
std::uint32_t CMaterialVertexAttributeMap::slotOf(std::uint8_t technique, std::uint8_t pass) const
{
    if (!Renderer)
        return 0xFFFFFFFFu;
    const CMaterialRenderer::STechnique* found = Renderer->getTechnique(technique);
    if (!found || pass >= found->PassCount)
        return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(found->Passes - Renderer->getTechnique(0)->Passes) + pass;
}

bool CMaterialVertexAttributeMap::set(std::uint8_t technique, std::uint8_t pass, const MapPointer& map)
{
    const std::uint32_t slot = slotOf(technique, pass);
    if (slot == 0xFFFFFFFFu)
    {
        os::Printer::log("CMaterialVertexAttributeMap::set", "no such technique or pass in the renderer",
                         ELL_ERROR);
        return false;
    }
    // The new reference is taken before the old one goes, so setting the held map keeps it alive.
    Slots[slot] = map;
    return true;
}

// Points at the slot of the technique's first pass; its other passes follow directly. A technique
// without passes gives null. The pointer refers to this object's storage and must not outlive it.
const CMaterialVertexAttributeMap::MapPointer*
CMaterialVertexAttributeMap::getMaps(std::uint8_t technique) const
{
    const std::uint32_t slot = slotOf(technique, 0);
    return slot == 0xFFFFFFFFu ? nullptr : &Slots[slot];
}

// A pair the renderer does not have also counts as empty, without the error that set logs.
bool CMaterialVertexAttributeMap::isEmpty(std::uint8_t technique, std::uint8_t pass) const
{
    const std::uint32_t slot = slotOf(technique, pass);
    return slot == 0xFFFFFFFFu || !Slots[slot];
}

void intrusive_ptr_add_ref(const CMaterialVertexAttributeMap* map)
{
    ++map->ReferenceCount;
}

void intrusive_ptr_release(const CMaterialVertexAttributeMap* map)
{
    if (--map->ReferenceCount == 0)
        delete map;
}

} // namespace video
} // namespace vitrel
