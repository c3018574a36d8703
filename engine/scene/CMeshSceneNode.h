#pragma once

#include "engine/scene/IMeshSceneNode.h"

namespace vitrel
{
namespace scene
{

/// The engine's static mesh node ("mesh"): draws its mesh's buffers at its absolute
/// transformation, the opaque ones in the solid pass and the blending ones in the transparent
/// pass. Its materials are the mesh's, shared with every node drawing the same mesh. Buffers
/// without a material are neither registered nor drawn.
class CMeshSceneNode : public IMeshSceneNode
{
public:
    /// `mesh` may be null; automatic culling starts as "frustum_box".
    CMeshSceneNode(const boost::intrusive_ptr<IMesh>& mesh, int id, const core::vector3d<float>& position,
                   const core::quaternion& rotation, const core::vector3d<float>& scale);

    /// The base attributes, then "Mesh": the name the scene manager's mesh cache knows the mesh by.
    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    /// Loads "Mesh" through the scene manager when it names another mesh, then the base attributes.
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;
    ~CMeshSceneNode() override;

    /// Pass 4 when a buffer draws opaque, pass 8 when one blends, pass 7 as shadow caster.
    bool onRegisterSceneNode() override;
    /// Draws the buffers that belong to the current pass (all of them while forced solid).
    void render(void* data) override;
    /// The mesh's box; an empty box at the origin without mesh.
    const core::aabbox3d<float>& getBoundingBox() const override;
    /// The mesh's shared material `index`; null without mesh or past the buffers.
    boost::intrusive_ptr<video::CMaterial> getMaterial(unsigned int index) const override;
    unsigned int getMaterialCount() const override;
    E_SCENE_NODE_TYPE getType() const override { return ESNT_MESH; }
    /// A node on a copy of the mesh with this node's members; null without mesh.
    ISceneNode* clone() override;

    void setMesh(const boost::intrusive_ptr<IMesh>& mesh) override;
    boost::intrusive_ptr<IMesh> getMesh() const override { return m_mesh; }

private:
    boost::intrusive_ptr<IMesh> m_mesh;
};

} // namespace scene
} // namespace vitrel
