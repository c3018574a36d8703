#pragma once

#include "engine/video/IBatchBaker.h"

namespace vitrel
{
namespace video
{

class IShader;

/// The batch baker every shader gets: it lays the shader's vertex attributes out in an append
/// buffer and bakes draws of that shader into it.
class CGenericBaker : public IBatchBaker
{
public:
    /// Remembers `shader` (not counted: the shader's registry entry owns the baker) and starts with
    /// an attribute map that feeds nothing.
    explicit CGenericBaker(const IShader* shader);

    void bake(const boost::intrusive_ptr<const CVertexStreams>& srcStreams,
              const CPrimitiveStream& srcPrimitives, const CMaterial* srcMaterial, std::uint8_t srcTechnique,
              const std::uint8_t* srcMap, const boost::intrusive_ptr<CVertexStreams>& dstStreams,
              CPrimitiveStream& dstPrimitives, const CMaterial* dstMaterial, const std::uint8_t* dstMap,
              IVideoDriver* driver, std::uint32_t firstVertex, std::uint32_t vertexEnd,
              std::uint32_t firstPrimitive, std::uint32_t endPrimitive, std::uint32_t dstVertex,
              std::uint32_t dstTriangle, std::uint32_t attributeMask) override;
    boost::intrusive_ptr<CMaterial> getBatchMaterial(const CMaterial* material,
                                                     std::uint8_t technique) override;
    const boost::intrusive_ptr<CVertexAttributeMap>& getVertexAttributeMap() const override
    {
        return AttributeMap;
    }
    void configureAppendBuffer(scene::CAppendMeshBuffer* appendBuffer) override;
    /// Copies the values `material` binds in pass 0 of `technique` into the batch material, slot
    /// by slot of the batch pass's shader; nothing without a batch material.
    void initParameters(const CMaterial* material, std::uint8_t technique);
    bool isCompatible(const CMaterial* material, std::uint8_t technique) override;

    /// The bytes, value type and component count an attribute takes in the append buffer; 0 bytes
    /// for attributes that are not stored.
    struct SLayoutEntry
    {
        std::uint8_t ValueType;
        std::uint8_t ComponentCount;
        std::uint8_t Bytes;
    };
    static SLayoutEntry getLayoutEntry(std::uint32_t attribute);

    const IShader* getShader() const { return Shader; }
    const boost::intrusive_ptr<CMaterial>& getBatchMaterialHeld() const { return BatchMaterial; }
    /// The batch renderer's id; 0xFFFF until the batch material exists.
    std::uint16_t getBatchRendererId() const { return BatchRendererId; }

protected:
    /// The first request's work: builds the batch renderer (a random 20-character name, the
    /// technique "ZeTechnique", one pass with this shader and the source's pass-0 state), sets its
    /// parameters to identity and takes its shared material. False when it cannot be built.
    bool createBatchMaterial(const CMaterial& material, std::uint8_t technique);

    const IShader* Shader;
    boost::intrusive_ptr<CVertexAttributeMap> AttributeMap;
    std::uint16_t BatchRendererId = 0xFFFF;
    /// Shared by every source material of the shader; empty until it is built.
    boost::intrusive_ptr<CMaterial> BatchMaterial;
};

} // namespace video
} // namespace vitrel
