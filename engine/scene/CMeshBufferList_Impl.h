/*
 * Gives index-checked access to the single entries of the buffer table. The getters return counted
 * pointers, so an object obtained here outlives the replacement of its entry. Null can mean an
 * index past the end or an entry without that object; getMeshBufferCount tells the two apart.
 */
#pragma once

// The member functions of CMeshBufferList, for the files that instantiate it.

#include "engine/scene/CMeshBufferList.h"
#include "engine/video/CMaterial.h"
#include "engine/video/CMaterialVertexAttributeMap.h"
#include "engine/video/CMeshBuffer.h"

namespace vitrel
{
namespace scene
{

template <class Base>
boost::intrusive_ptr<CMeshBuffer> CMeshBufferList<Base>::getMeshBuffer(std::uint32_t index) const
{
    return index < m_buffers.size() ? m_buffers[index].MeshBuffer : nullptr;
}

template <class Base>
boost::intrusive_ptr<video::CMaterial> CMeshBufferList<Base>::getMaterial(std::uint32_t index) const
{
    return index < m_buffers.size() ? m_buffers[index].Material : nullptr;
}

template <class Base>
boost::intrusive_ptr<video::CMaterialVertexAttributeMap>
CMeshBufferList<Base>::getMaterialVertexAttributeMap(std::uint32_t index) const
{
    return index < m_buffers.size() ? m_buffers[index].AttributeMap : nullptr;
}

template <class Base>
void CMeshBufferList<Base>::setMaterial(std::uint32_t index,
                                        const boost::intrusive_ptr<video::CMaterial>& material,
                                        const boost::intrusive_ptr<video::CMaterialVertexAttributeMap>& map)
{
    if (index >= m_buffers.size())
        return;
    SBuffer& entry = m_buffers[index];
    // The old map is let go before the old material, the same order in which a whole entry is
    // released. Null is accepted for either and empties that field.
    entry.AttributeMap = map;
    entry.Material = material;
}

} // namespace scene
} // namespace vitrel
