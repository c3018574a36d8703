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

/// An untextured, vertex-coloured box built in code, its origin at the centre of the bottom face
/// and growing up along +Z. Drawn only in a debug display: the collision display for an ordinary
/// box, the trigger display for a trigger's box. Faces: 0 top, 1 bottom, 2 −X, 3 +Y, 4 +X, 5 −Y;
/// face types 0 hidden, 1 outward, 2 inward, 3 both.
class CBoxSceneNode : public vitrel::scene::ISceneNode
{
public:
    static constexpr vitrel::scene::E_SCENE_NODE_TYPE Type = static_cast<vitrel::scene::E_SCENE_NODE_TYPE>(
        vitrel::scene::makeSceneNodeTypeCode('v', 's', 'b', 'x'));

    explicit CBoxSceneNode(int id);
    ~CBoxSceneNode() override;

    /// Builds materials, streams and buffers and the default 50 × 50 × 50 box; may be repeated.
    void Init(bool trigger);
    void ChangeSize(const vitrel::core::vector3d<float>& size);
    /// Ignored unless 0 ≤ face ≤ 5.
    void SetFaceType(int face, int type);
    /// Ignored unless 0 ≤ face ≤ 5.
    void ChangeFaceColor(int face, const vitrel::video::SColor& colour);
    void GenerateBoxVertices();
    void GenerateBoxIndices();
    /// Sets the bounding box from the size.
    void UpdateVertexBuffer();
    /// Appends the node's triangles in world space.
    void CollectTriangles(std::vector<vitrel::core::triangle3d<float>>& out) const;

    bool onRegisterSceneNode() override;
    void render(void* data) override;
    const vitrel::core::aabbox3d<float>& getBoundingBox() const override { return m_boundingBox; }
    virtual void setBoundingBox(const vitrel::core::aabbox3d<float>& box);
    boost::intrusive_ptr<vitrel::video::CMaterial> getMaterial(unsigned int index) const override;
    unsigned int getMaterialCount() const override { return 2; }
    vitrel::scene::E_SCENE_NODE_TYPE getType() const override { return Type; }

    const vitrel::core::vector3d<float>& getSize() const { return m_size; }
    int getOpaqueIndexCount() const { return m_opaqueCount; }
    int getBlendedIndexCount() const { return m_blendedCount; }
    const boost::intrusive_ptr<vitrel::video::IBuffer>& getVertexBuffer() const { return m_vertexBuffer; }
    const boost::intrusive_ptr<vitrel::video::IBuffer>& getOpaqueIndexBuffer() const
    {
        return m_opaqueIndices;
    }
    const boost::intrusive_ptr<vitrel::video::IBuffer>& getBlendedIndexBuffer() const
    {
        return m_blendedIndices;
    }
    bool isTrigger() const { return m_trigger; }

private:
    vitrel::core::vector3d<float> m_size;
    vitrel::video::SColor m_faceColors[6];
    int m_faceTypes[6] = {};
    vitrel::core::aabbox3d<float> m_boundingBox;
    boost::intrusive_ptr<vitrel::video::CMaterial> m_opaqueMaterial;
    boost::intrusive_ptr<vitrel::video::CMaterial> m_blendedMaterial;
    boost::intrusive_ptr<vitrel::video::CVertexStreams> m_streams;
    boost::intrusive_ptr<vitrel::video::IBuffer> m_vertexBuffer;
    boost::intrusive_ptr<vitrel::video::IBuffer> m_opaqueIndices;
    boost::intrusive_ptr<vitrel::video::IBuffer> m_blendedIndices;
    int m_opaqueCount = 0;
    int m_blendedCount = 0;
    bool m_trigger = false;
};
