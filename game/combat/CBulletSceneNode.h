#pragma once

#include "engine/scene/ISceneNode.h"
#include "game/fx/RayQuads.h"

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

/// The tracer of a bullet in flight: two crossed textured quads reaching back one tracer length
/// from the node's origin (the bullet) along the tracer vector, turned at every draw so that the
/// first faces the camera. Drawn with a material of the built-in "Unlit Textured Blend" type. The
/// vertex and index data are made once; a draw rewrites only the eight positions in place.
class CBulletSceneNode : public vitrel::scene::ISceneNode
{
public:
    static constexpr int NUM_VERTICES = RayQuads::NUM_VERTICES;
    static constexpr int NUM_INDICES = RayQuads::NUM_INDICES;
    /// Bytes of one vertex: position (3 floats), texture coordinate (2 floats), colour (4 bytes).
    static constexpr int VERTEX_SIZE = RayQuads::VERTEX_SIZE;
    /// The built-in material type the tracer draws with.
    static constexpr std::uint32_t MATERIAL_TYPE = 6;

    /// Hangs the node under `parent` (null: no parent) and builds its material and buffers with
    /// the scene manager's driver (none without a driver). The creator keeps one reference.
    explicit CBulletSceneNode(vitrel::scene::ISceneNode* parent);
    ~CBulletSceneNode() override;

    /// Registers for the automatic pass with the node's material; returns the base result.
    bool onRegisterSceneNode() override;
    /// Turns the quads towards the active camera and draws them when there is a driver.
    void render(void* data) override;
    const vitrel::core::aabbox3d<float>& getBoundingBox() const override { return boundingBox; }
    boost::intrusive_ptr<vitrel::video::CMaterial> getMaterial(unsigned int index) const override;
    unsigned int getMaterialCount() const override { return 1; }
    /// "vsbl".
    vitrel::scene::E_SCENE_NODE_TYPE getType() const override;

    /// Sets the material's texture and the quads' half width and length (world units).
    void initNode(const boost::intrusive_ptr<vitrel::video::ITexture>& texture, int halfWidth, int length);
    /// `v` runs from the tracer's tail to its head; the bounds become the box of the origin and
    /// `v` with its minimum corner lowered by the half width.
    void setDirection(const vitrel::core::vector3d<float>& v);
    void setBoundingBox(const vitrel::core::aabbox3d<float>& box) { boundingBox = box; }

    /// The vertex data (`NUM_VERTICES` × `VERTEX_SIZE` bytes); null without a driver.
    const std::uint8_t* GetVertexData() const;
    float GetHalfWidth() const { return halfWidth; }
    float GetLength() const { return length; }
    const vitrel::core::vector3d<float>& GetTracerVector() const { return tracerVector; }

private:
    vitrel::core::aabbox3d<float> boundingBox;
    boost::intrusive_ptr<vitrel::video::CMaterial> material;
    boost::intrusive_ptr<vitrel::video::CVertexStreams> vertexStreams;
    boost::intrusive_ptr<vitrel::video::IBuffer> vertexBuffer;
    boost::intrusive_ptr<vitrel::video::IBuffer> indexBuffer;
    vitrel::scene::ISceneNode* parent;
    float length = 0.0f;
    float halfWidth = 0.0f;
    vitrel::core::vector3d<float> tracerVector{0.0f, 0.0f, 0.0f};
};
