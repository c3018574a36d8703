#pragma once

#include "engine/core/triangle3d.h"
#include "engine/scene/ISceneNode.h"
#include "engine/video/SColor.h"

#include <boost/intrusive_ptr.hpp>

#include <vector>

namespace vitrel
{
namespace video
{
class CMaterial;
class CVertexStreams;
class IBuffer;
} // namespace video
} // namespace vitrel

/// A vertex-coloured cylinder built in code from n sectors (wedges about the Z axis), its origin
/// at the centre of the bottom cap. Only the first e sectors are drawn; when closed, the open
/// wedge gets two flat faces. Drawn only in the collision debug display. Face types 0 hidden,
/// 1 outward, 2 inward, 3 both.
class CCylinderSceneNode : public vitrel::scene::ISceneNode
{
public:
    static constexpr vitrel::scene::E_SCENE_NODE_TYPE Type = static_cast<vitrel::scene::E_SCENE_NODE_TYPE>(
        vitrel::scene::makeSceneNodeTypeCode('v', 's', 'c', 'y'));
    /// The most sectors: 6n + 2 vertices must stay addressable by 16-bit indices.
    static constexpr int MaxSectors = 10922;

    explicit CCylinderSceneNode(int id);
    ~CCylinderSceneNode() override;

    /// Materials, streams, buffers and the default cylinder (8 sectors, radius 50, height 100).
    void Init();
    void ChangeRadius(float radius);
    void ChangeHeight(float height);
    void ChangeTopColor(const vitrel::video::SColor& colour);
    void ChangeBottomColor(const vitrel::video::SColor& colour);
    void ChangeEvenFacesColor(const vitrel::video::SColor& colour);
    void ChangeOddFacesColor(const vitrel::video::SColor& colour);
    void SetTopFaceType(int type);
    void SetBottomFaceType(int type);
    void SetSectorsFaceType(int type);
    void EnableClosed(bool closed);
    /// Clamped into 0 … n.
    void SetNoSectorsEnabled(int enabled);
    /// A count below 1 is refused (logged; the geometry stays); above `MaxSectors` it is capped.
    void ChangeNoSectors(int sectors);
    void GenerateCylinderVertices();
    void GenerateCylinderIndices();
    /// Sets the bounding box from radius and height.
    void UpdateVertexBuffer();
    void CollectTriangles(std::vector<vitrel::core::triangle3d<float>>& out) const;

    bool onRegisterSceneNode() override;
    void render(void* data) override;
    const vitrel::core::aabbox3d<float>& getBoundingBox() const override { return m_boundingBox; }
    virtual void setBoundingBox(const vitrel::core::aabbox3d<float>& box);
    boost::intrusive_ptr<vitrel::video::CMaterial> getMaterial(unsigned int index) const override;
    unsigned int getMaterialCount() const override { return 2; }
    vitrel::scene::E_SCENE_NODE_TYPE getType() const override { return Type; }

    int getSectors() const { return m_sectors; }
    int getEnabledSectors() const { return m_enabledSectors; }
    int getVertexCount() const { return m_vertexCount; }
    int getOpaqueIndexCount() const { return m_opaqueCount; }
    int getBlendedIndexCount() const { return m_blendedCount; }
    float getRadius() const { return m_radius; }
    float getHeight() const { return m_height; }
    const boost::intrusive_ptr<vitrel::video::IBuffer>& getVertexBuffer() const { return m_vertexBuffer; }
    const boost::intrusive_ptr<vitrel::video::IBuffer>& getOpaqueIndexBuffer() const
    {
        return m_opaqueIndices;
    }
    const boost::intrusive_ptr<vitrel::video::IBuffer>& getBlendedIndexBuffer() const
    {
        return m_blendedIndices;
    }

private:
    vitrel::video::SColor m_topColor;
    vitrel::video::SColor m_bottomColor;
    vitrel::video::SColor m_evenColor;
    vitrel::video::SColor m_oddColor;
    int m_topFaceType = 0;
    int m_bottomFaceType = 0;
    int m_sideFaceType = 0;
    bool m_closed = false;
    float m_radius = 0.0f;
    float m_height = 0.0f;
    int m_sectors = 0;
    int m_enabledSectors = 0;
    vitrel::core::aabbox3d<float> m_boundingBox;
    boost::intrusive_ptr<vitrel::video::CMaterial> m_opaqueMaterial;
    boost::intrusive_ptr<vitrel::video::CMaterial> m_blendedMaterial;
    boost::intrusive_ptr<vitrel::video::CVertexStreams> m_streams;
    boost::intrusive_ptr<vitrel::video::IBuffer> m_vertexBuffer;
    boost::intrusive_ptr<vitrel::video::IBuffer> m_opaqueIndices;
    boost::intrusive_ptr<vitrel::video::IBuffer> m_blendedIndices;
    int m_vertexCount = 0;
    int m_opaqueCount = 0;
    int m_blendedCount = 0;
    int m_allocatedVertices = -1;
    int m_opaqueCapacity = -1;
    int m_blendedCapacity = -1;
};
