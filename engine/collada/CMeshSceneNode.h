#pragma once

#include "engine/collada/IMesh.h"
#include "engine/scene/IMeshSceneNode.h"

namespace vitrel
{
namespace collada
{

struct SNode;

/// Shows a mesh built from a resource file: registers each buffer with the scene manager in the
/// pass its material asks for, draws one buffer per registration (the per-draw data is the
/// buffer's index + 1) and forwards animation time to the mesh. The mesh is fixed at construction
/// and may be shared by several nodes. Type code "daem".
class CMeshSceneNode : public scene::IMeshSceneNode
{
public:
    /// Keeps `nodeRecord` (may be null) and one reference on `mesh`; culling "frustum_box".
    CMeshSceneNode(const boost::intrusive_ptr<IMesh>& mesh, SNode* nodeRecord, int id,
                   const core::vector3d<float>& position, const core::quaternion& rotation,
                   const core::vector3d<float>& scale);
    ~CMeshSceneNode() override;

    /// Registers each buffer that has a material and that the mesh has ready: pass 8 when the
    /// first pass of the material's current technique blends, else 4, and once more in pass 7
    /// for a shadow caster. Returns true.
    bool onRegisterSceneNode() override;
    /// Sets the mesh's transform; then, unless `data` is 0, draws buffer `data` − 1.
    void render(void* data) override;
    /// Animates the node and then its mesh, only while the node is visible.
    void onAnimate(unsigned int timeMs) override;
    /// The vertex count of the streams of buffer `data` − 1; 0 without one.
    int getRenderVertexCount(void* data) const override;
    const core::aabbox3d<float>& getBoundingBox() const override;
    /// The node record's id, or the mesh's id without a record.
    const char* getUID() const override;
    boost::intrusive_ptr<video::CMaterial> getMaterial(unsigned int index) const override;
    unsigned int getMaterialCount() const override;
    scene::E_SCENE_NODE_TYPE getType() const override;
    /// Does nothing: the mesh is fixed at construction.
    void setMesh(const boost::intrusive_ptr<scene::IMesh>& mesh) override {}
    boost::intrusive_ptr<scene::IMesh> getMesh() const override { return m_mesh; }

    SNode* getNodeRecord() const { return m_node; }
    /// The mesh as its Collada interface.
    const boost::intrusive_ptr<IMesh>& getColladaMesh() const { return m_mesh; }

protected:
    SNode* m_node;
    boost::intrusive_ptr<IMesh> m_mesh;
};

} // namespace collada
} // namespace vitrel
