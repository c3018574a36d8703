#pragma once

#include "engine/core/IReferenceCounted.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace scene
{
class CAppendMeshBuffer;
}
namespace video
{

class CMaterial;
class CPrimitiveStream;
class CVertexAttributeMap;
class CVertexStreams;
class IVideoDriver;

/// Copies geometry drawn with one shader into batch buffers, so that many draws with compatible
/// materials leave as one draw with a shared batch material. Counted; render thread only.
class IBatchBaker : public IReferenceCounted
{
public:
    IBatchBaker() : IReferenceCounted(0) {}

    /// Appends the vertices [firstVertex, vertexEnd) and primitives [firstPrimitive, endPrimitive)
    /// of a source draw to the destination streams from vertex `dstVertex` and triangle
    /// `dstTriangle` on, for the attributes of `attributeMask`.
    virtual void bake(const boost::intrusive_ptr<const CVertexStreams>& srcStreams,
                      const CPrimitiveStream& srcPrimitives, const CMaterial* srcMaterial,
                      std::uint8_t srcTechnique, const std::uint8_t* srcMap,
                      const boost::intrusive_ptr<CVertexStreams>& dstStreams, CPrimitiveStream& dstPrimitives,
                      const CMaterial* dstMaterial, const std::uint8_t* dstMap, IVideoDriver* driver,
                      std::uint32_t firstVertex, std::uint32_t vertexEnd, std::uint32_t firstPrimitive,
                      std::uint32_t endPrimitive, std::uint32_t dstVertex, std::uint32_t dstTriangle,
                      std::uint32_t attributeMask) = 0;
    /// The material the batch is drawn with, following `material` drawn with `technique`; the baker
    /// keeps it.
    virtual boost::intrusive_ptr<CMaterial> getBatchMaterial(const CMaterial* material,
                                                             std::uint8_t technique) = 0;
    /// The destination attribute map handed to `bake`.
    virtual const boost::intrusive_ptr<CVertexAttributeMap>& getVertexAttributeMap() const = 0;
    /// Lays the baker's vertex layout out in `appendBuffer`.
    virtual void configureAppendBuffer(scene::CAppendMeshBuffer* appendBuffer) = 0;
    /// Whether `material` drawn with `technique` may join the pending batch.
    virtual bool isCompatible(const CMaterial* material, std::uint8_t technique) = 0;
};

} // namespace video
} // namespace vitrel
