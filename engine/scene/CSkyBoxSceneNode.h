#pragma once

#include "engine/scene/ISceneNode.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace video
{
class CMaterial;
class CMaterialVertexAttributeMap;
class CVertexStreams;
class ITexture;
class IVideoDriver;
} // namespace video
namespace scene
{

/// A textured cube of six faces centred on the active camera ("sky_"), drawn in the sky pass with
/// one "Unlit Textured No Depth" material per face. Under an orthogonal camera it draws one face's
/// texture over the whole render target instead. Faces without a texture are not drawn.
class CSkyBoxSceneNode : public ISceneNode
{
public:
    /// The textures of the +Y, −Y, +X, −X, −Z and +Z faces, in that order; any may be null.
    CSkyBoxSceneNode(video::IVideoDriver* driver, const boost::intrusive_ptr<video::ITexture>& top,
                     const boost::intrusive_ptr<video::ITexture>& bottom,
                     const boost::intrusive_ptr<video::ITexture>& left,
                     const boost::intrusive_ptr<video::ITexture>& right,
                     const boost::intrusive_ptr<video::ITexture>& front,
                     const boost::intrusive_ptr<video::ITexture>& back, int id);
    ~CSkyBoxSceneNode() override;

    bool onRegisterSceneNode() override;
    void render(void* data) override;
    /// A point at the origin: the node is never culled.
    const core::aabbox3d<float>& getBoundingBox() const override { return m_boundingBox; }
    /// The material of face `index`; null from 6 on.
    boost::intrusive_ptr<video::CMaterial> getMaterial(unsigned int index) const override;
    unsigned int getMaterialCount() const override { return 6; }
    E_SCENE_NODE_TYPE getType() const override { return ESNT_SKY_BOX; }
    /// A new node (not attached) built on `newManager`'s driver (this node's manager when null)
    /// sharing this node's six materials; `newParent` is not used. The base `clone()` is not
    /// overridden: it answers no node, so a cloned parent carries no copy of its sky box.
    virtual ISceneNode* clone(ISceneNode* newParent, CSceneManager* newManager);

private:
    /// The texture of face `face`, or null.
    boost::intrusive_ptr<video::ITexture> faceTexture(unsigned int face) const;

    core::aabbox3d<float> m_boundingBox;
    boost::intrusive_ptr<video::CVertexStreams> m_streams;
    boost::intrusive_ptr<video::CMaterial> m_materials[6];
    boost::intrusive_ptr<video::CMaterialVertexAttributeMap> m_attributeMap;
    std::uint16_t m_textureParameter = 0xFFFF;
};

} // namespace scene
} // namespace vitrel
