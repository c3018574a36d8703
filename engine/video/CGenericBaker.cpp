#include "engine/video/CGenericBaker.h"

#include "engine/video/CMaterial.h"

#include "engine/video/CVertexAttributeMap.h"
#include "engine/video/CVertexStreams.h"

namespace vitrel
{
namespace video
{
namespace
{
struct SUnmappedEntries
{
    std::uint8_t Entries[CVertexAttributeMap::EntryCount];
    SUnmappedEntries()
    {
        for (std::uint8_t& entry : Entries)
            entry = CVertexAttributeMap::Unmapped;
    }
};
} // namespace

CGenericBaker::CGenericBaker(const IShader* shader)
    : Shader(shader), AttributeMap(new CVertexAttributeMap(SUnmappedEntries().Entries))
{
}

// Baking, the batch material and the append-buffer layout need the material layer and the append
// buffers; until they exist a baker has no batch to offer, so nothing is ever batched with it.
void CGenericBaker::bake(const boost::intrusive_ptr<const CVertexStreams>&, const CPrimitiveStream&,
                         const CMaterial*, std::uint8_t, const std::uint8_t*,
                         const boost::intrusive_ptr<CVertexStreams>&, CPrimitiveStream&, const CMaterial*,
                         const std::uint8_t*, IVideoDriver*, std::uint32_t, std::uint32_t, std::uint32_t,
                         std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t)
{
}

boost::intrusive_ptr<CMaterial> CGenericBaker::getBatchMaterial(const CMaterial*, std::uint8_t)
{
    return nullptr;
}

void CGenericBaker::configureAppendBuffer(scene::CAppendMeshBuffer*) {}

bool CGenericBaker::isCompatible(const CMaterial*, std::uint8_t)
{
    return false;
}

} // namespace video
} // namespace vitrel
