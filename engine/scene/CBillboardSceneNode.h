#pragma once

#include "engine/scene/IBillboardSceneNode.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace video
{
class CMaterial;
class CVertexStreams;
class IVideoDriver;
} // namespace video
namespace scene
{

/// A quad of width × height centred on the node's absolute position that always faces the active
/// camera ("bill"), coloured from its top colour to its bottom colour and drawn with one material.
/// The quad is spanned again at every `render` from the camera's view direction and up vector,
/// turned by the node's own rotation.
class CBillboardSceneNode : public IBillboardSceneNode
{
public:
    /// One vertex as the streams read it: position, texture coordinates, normal, colour.
    struct SVertex
    {
        float Position[3];
        float TexCoord[2];
        float Normal[3];
        video::SColor Color;
    };

    /// No material; vertex streams over the node's own four vertices (client memory).
    CBillboardSceneNode(video::IVideoDriver* driver, int id, const core::vector3d<float>& position,
                        const core::dimension2d<float>& size, video::SColor colorTop,
                        video::SColor colorBottom);
    ~CBillboardSceneNode() override;

    /// The base attributes, then "Width", "Height", "Shade_Top" and "Shade_Down".
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;

    /// Registers once, in the pass the material's first pass calls for.
    bool onRegisterSceneNode() override;
    /// Spans the quad for the active camera; draws it unless `data` is null.
    void render(void* data) override;
    const core::aabbox3d<float>& getBoundingBox() const override { return m_boundingBox; }
    /// The one material, whatever the index.
    boost::intrusive_ptr<video::CMaterial> getMaterial(unsigned int index) const override;
    unsigned int getMaterialCount() const override { return 1; }
    E_SCENE_NODE_TYPE getType() const override { return ESNT_BILLBOARD; }
    /// Same size and material (shared), white colours.
    ISceneNode* clone() override;

    /// A width or height of 0 is stored as 1; the box is (−a, −a, −a)–(a, a, a) with
    /// a = (width + height) / 6 of the size given.
    void setSize(const core::dimension2d<float>& size) override;
    const core::dimension2d<float>& getSize() const override { return m_size; }
    void setColor(const video::SColor& color) override;
    void setColor(const video::SColor& topColor, const video::SColor& bottomColor) override;
    void getColor(video::SColor& topColor, video::SColor& bottomColor) const override;

    void setMaterial(const boost::intrusive_ptr<video::CMaterial>& material);
    const SVertex* getVertices() const { return m_vertices; }

private:
    core::dimension2d<float> m_size;
    core::aabbox3d<float> m_boundingBox;
    boost::intrusive_ptr<video::CMaterial> m_material;
    SVertex m_vertices[4];
    boost::intrusive_ptr<video::CVertexStreams> m_streams;
};

} // namespace scene
} // namespace vitrel
