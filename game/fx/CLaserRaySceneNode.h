#pragma once

#include "engine/scene/ISceneNode.h"
#include "game/fx/RayQuads.h"
#include "engine/video/SColor.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace video
{
class CMaterial;
class CVertexStreams;
class IBuffer;
class ITexture;
} // namespace video
} // namespace vitrel

/// A straight beam from the node's origin to a world point that its owner keeps current, with a
/// second quad laid along the same line. Both quads contain the beam's axis and are turned about
/// it towards the camera at every draw; one draw call with the "SimpleAdditive-fx" effect of
/// "SimpleAdditive.vdae" draws both. The beam takes the left half of the texture, the second
/// quad the right half.
class CLaserRaySceneNode : public vitrel::scene::ISceneNode
{
public:
    static constexpr int NUM_VERTICES = RayQuads::NUM_VERTICES;
    static constexpr int NUM_INDICES = RayQuads::NUM_INDICES;
    /// Bytes of one vertex: position (3 floats), texture coordinate (2 floats), colour (4 bytes).
    static constexpr int VERTEX_SIZE = RayQuads::VERTEX_SIZE;

    /// Hangs the node under `parent` (which must belong to a scene manager), or under the game
    /// scene manager's global root when null, and builds its material and buffers with that
    /// manager's driver. The creator keeps one reference, the parent holds another. Until the
    /// owner sets them, there is no end point (nothing is drawn), the widths are 0 and the second
    /// quad is collapsed (offset −1).
    explicit CLaserRaySceneNode(vitrel::scene::ISceneNode* parent);
    ~CLaserRaySceneNode() override;

    /// Registers for the automatic pass with the node's own layer; returns the base result.
    bool onRegisterSceneNode() override;
    /// Rewrites the eight positions and draws both quads; nothing without an end point, an active
    /// camera or a video driver.
    void render(void* data) override;
    const vitrel::core::aabbox3d<float>& getBoundingBox() const override { return m_box; }
    boost::intrusive_ptr<vitrel::video::CMaterial> getMaterial(unsigned int index) const override;
    unsigned int getMaterialCount() const override { return 1; }
    vitrel::scene::E_SCENE_NODE_TYPE getType() const override;
    /// Copies the culling box; the transformed box is not marked stale.
    virtual void setBoundingBox(const vitrel::core::aabbox3d<float>& box) { m_box = box; }

    /// Colours all eight vertices.
    void SetColor(const vitrel::video::SColor& colour);
    /// Half width = width / 2.
    void SetWidth(int width) { m_halfWidth = static_cast<float>(width) * 0.5f; }
    /// The texture of the material's "DiffuseMap"; ignored when the effect has none.
    void SetTexture(const boost::intrusive_ptr<vitrel::video::ITexture>& texture);
    /// The culling box becomes the box of the origin and `end` (node space) grown by `margin` on
    /// every side; the transformed box is marked stale.
    void UpdateBox(const vitrel::core::vector3d<float>& end, int margin);

    const vitrel::core::vector3d<float>& GetLocalEnd() const { return m_localEnd; }
    float GetHalfWidth() const { return m_halfWidth; }
    /// The client data of the vertex buffer (`NUM_VERTICES` × `VERTEX_SIZE` bytes); null without
    /// a driver.
    const std::uint8_t* GetVertexData() const;

    /// The world point where the beam ends (not owned), read at every draw; null draws nothing.
    const vitrel::core::vector3d<float>* m_endPoint = nullptr;
    /// Where the second quad begins along the beam; below 0 its vertices all sit at the origin.
    float m_secondQuadOffset = -1.0f;
    float m_secondQuadLength = 0.0f;
    float m_secondQuadHalfWidth = 0.0f;

private:
    vitrel::core::aabbox3d<float> m_box;
    boost::intrusive_ptr<vitrel::video::CMaterial> m_material;
    std::uint32_t m_diffuseMapParameter = 0xFFFF;
    boost::intrusive_ptr<vitrel::video::CVertexStreams> m_streams;
    boost::intrusive_ptr<vitrel::video::IBuffer> m_vertexBuffer;
    boost::intrusive_ptr<vitrel::video::IBuffer> m_indexBuffer;
    vitrel::scene::ISceneNode* m_parentArgument;
    vitrel::core::vector3d<float> m_localEnd{0.0f, 0.0f, 0.0f};
    float m_halfWidth = 0.0f;
};
