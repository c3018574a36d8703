#pragma once

#include "engine/core/triangle3d.h"
#include "engine/core/vector2d.h"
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

/// One vertex-coloured quad in the node's XY plane, centred on the origin, drawn only in the
/// collision debug display. Face types 0 front (seen from +Z) only, 1 back only, 2 both.
class CPlaneSceneNode : public vitrel::scene::ISceneNode
{
public:
    static constexpr vitrel::scene::E_SCENE_NODE_TYPE Type = static_cast<vitrel::scene::E_SCENE_NODE_TYPE>(
        vitrel::scene::makeSceneNodeTypeCode('v', 's', 'p', 'l'));

    explicit CPlaneSceneNode(int id);
    ~CPlaneSceneNode() override;

    /// Materials, streams, buffers and the default 50 × 50 blue quad.
    void Init();
    void ChangeSize(const vitrel::core::vector2d<float>& size);
    void ChangeColor(const vitrel::video::SColor& colour);
    void SetFaceType(int type);
    void GenerateBoxVertices();
    void GenerateBoxIndices();
    /// Sets the bounding box: the quad, one unit thick.
    void UpdateVertexBuffer();
    void CollectTriangles(std::vector<vitrel::core::triangle3d<float>>& out) const;

    bool onRegisterSceneNode() override;
    void render(void* data) override;
    const vitrel::core::aabbox3d<float>& getBoundingBox() const override { return m_boundingBox; }
    virtual void setBoundingBox(const vitrel::core::aabbox3d<float>& box);
    /// The opaque material while the colour is opaque, else the blended one, whatever the index.
    boost::intrusive_ptr<vitrel::video::CMaterial> getMaterial(unsigned int index) const override;
    unsigned int getMaterialCount() const override { return 1; }
    vitrel::scene::E_SCENE_NODE_TYPE getType() const override { return Type; }

    const vitrel::core::vector2d<float>& getSize() const { return m_size; }
    vitrel::video::SColor getColor() const { return m_color; }
    int getIndexCount() const { return m_indexCount; }
    const boost::intrusive_ptr<vitrel::video::IBuffer>& getVertexBuffer() const { return m_vertexBuffer; }
    const boost::intrusive_ptr<vitrel::video::IBuffer>& getIndexBuffer() const { return m_indexBuffer; }

private:
    vitrel::core::vector2d<float> m_size;
    vitrel::video::SColor m_color;
    /// Before the first `SetFaceType` the quad is two-sided.
    int m_faceType = 2;
    vitrel::core::aabbox3d<float> m_boundingBox;
    boost::intrusive_ptr<vitrel::video::CMaterial> m_opaqueMaterial;
    boost::intrusive_ptr<vitrel::video::CMaterial> m_blendedMaterial;
    boost::intrusive_ptr<vitrel::video::CVertexStreams> m_streams;
    boost::intrusive_ptr<vitrel::video::IBuffer> m_vertexBuffer;
    boost::intrusive_ptr<vitrel::video::IBuffer> m_indexBuffer;
    int m_indexCount = 0;
};
