#include "engine/video/CMaterialVertexAttributeMap.h"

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

CMaterialVertexAttributeMap::~CMaterialVertexAttributeMap()
{
    Slots.clear();
    Renderer.reset();
}

std::uint32_t CMaterialVertexAttributeMap::firstSlot(std::uint8_t technique) const
{
    return static_cast<std::uint32_t>(Renderer->getTechnique(technique)->Passes -
                                      Renderer->getTechnique(0)->Passes);
}

void CMaterialVertexAttributeMap::set(std::uint8_t technique, std::uint8_t pass, const MapPointer& map)
{
    Slots[firstSlot(technique) + pass] = map;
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
