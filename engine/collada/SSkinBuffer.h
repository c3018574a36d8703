#pragma once

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace scene
{
class CMeshBuffer;
}
namespace video
{
class CMaterial;
class CMaterialVertexAttributeMap;
} // namespace video

namespace collada
{
namespace detail
{
class IColladaSkinTechnique;
}

/// The state of one buffer of a skinned mesh: the proxy that is drawn, its material and map,
/// and the skin technique serving it (borrowed from the mesh).
struct SSkinBuffer
{
    boost::intrusive_ptr<scene::CMeshBuffer> proxy;
    boost::intrusive_ptr<video::CMaterial> material;
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap> attributeMap;
    detail::IColladaSkinTechnique* technique = nullptr;
    /// The material technique `technique` was chosen for; 255 none.
    std::uint8_t selectedTechnique = 255;
    /// The material technique `technique` was last initialised for; 255 none.
    std::uint8_t initialisedTechnique = 255;
    /// The position of the SkinIndices stream among the proxy's streams.
    std::uint8_t skinIndicesStream = 255;
};

} // namespace collada
} // namespace vitrel
