#pragma once

#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/RelPtr.h"
#include "engine/core/aabbox3d.h"
#include "engine/core/matrix4.h"
#include "engine/scene/ISceneNode.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <vector>

namespace vitrel
{
namespace scene
{
class CMeshBuffer;
}
namespace video
{
class CMaterial;
class IVideoDriver;
} // namespace video

namespace collada
{

class CRootSceneNode;

/// The common base of the scene nodes that show a particle system of a loaded scene. It keeps the
/// database it was built from (so the file stays loaded), registers itself with the scene's root,
/// holds the materials the scene gives it and the mesh buffer its particles are drawn with, and
/// declares the operations through which the factory, the database and the root drive a particle
/// system without knowing its kind. Game thread only.
class IParticleSystemSceneNode : public scene::ISceneNode
{
public:
    /// Id -1 at the origin, unrotated, unit scale; registered with `root` (when given); frustum-box
    /// culling. `forceUIDs` (the emitter's list of force-node UIDs) belongs to the database.
    IParticleSystemSceneNode(const CColladaDatabase& database, res::vector<res::String>* forceUIDs,
                             CRootSceneNode* root);
    /// Releases the materials, the mesh buffer and the database copy; the root (while there is
    /// one) forgets this node, so it never reaches a node that is gone.
    ~IParticleSystemSceneNode() override;

    /// Material `index` with a new reference; null past the end.
    boost::intrusive_ptr<video::CMaterial> getMaterial(unsigned int index) const override;
    unsigned int getMaterialCount() const override { return static_cast<unsigned int>(m_materials.size()); }
    /// Particle system nodes cannot be cloned: null.
    scene::ISceneNode* clone() override { return nullptr; }

    /// Creates the node's particle system: billboards with `billboards`, else the generic model.
    virtual void initParticleSystem(video::IVideoDriver* driver, bool billboards) = 0;
    /// Live particles.
    virtual std::int32_t getParticleCount() const = 0;
    /// The variable registered under `name` in the node's system; null when nothing registered it.
    virtual void* getParticleSystemParameter(const char* name) = 0;
    /// The variable registered under `name` when it holds at least `valueSize` bytes, so that a
    /// value of that size may be written into it; null otherwise.
    virtual void* getParticleSystemParameter(const char* name, std::uint32_t valueSize)
    {
        (void)valueSize;
        return getParticleSystemParameter(name);
    }
    /// The mesh every particle is drawn with.
    virtual void setParticleMesh(boost::intrusive_ptr<scene::CMeshBuffer> mesh) = 0;
    /// Binds tracks and material-driven parameters, then starts the system; called once the node
    /// has its materials and rendering layer.
    virtual void init() = 0;
    /// Binds the force nodes named by the force-UID list; called by the root when the scene is
    /// complete.
    virtual void attach(scene::ISceneNode* root) = 0;

    /// The materials, in the order of the scene's bound materials; the database appends to them.
    std::vector<boost::intrusive_ptr<video::CMaterial>>& getMaterials() { return m_materials; }
    const CColladaDatabase& getDatabase() const { return m_database; }
    CRootSceneNode* getRoot() const { return m_root; }
    /// Called by the root as it goes: this node no longer has one.
    void detachRoot() { m_root = nullptr; }
    res::vector<res::String>* getForceUIDs() const { return m_forceUIDs; }

protected:
    CColladaDatabase m_database;
    boost::intrusive_ptr<scene::CMeshBuffer> m_particleMesh;
    /// The system's "ViewMatrix" parameter; set by the subclass.
    core::CMatrix4<float>* m_viewMatrix = nullptr;
    /// The system's world-space "BBox" parameter; set by the subclass.
    core::aabbox3d<float>* m_boundingBox = nullptr;
    res::vector<res::String>* m_forceUIDs;
    CRootSceneNode* m_root;
    std::vector<boost::intrusive_ptr<video::CMaterial>> m_materials;
    /// Id of material 0's "Diffuse Color" parameter; looked up by the subclass's `init`.
    std::uint16_t m_diffuseColorParameterId = 0;

public:
    /// Set by a particle node from its description: while set, animation binding leaves the
    /// channel of "SizeScale", "SpeedScale", "SpinScale" or "MotionRandomScale" untouched.
    bool m_sizeScale = false;
    bool m_speedScale = false;
    bool m_spinScale = false;
    bool m_motionRandomScale = false;
};

} // namespace collada
} // namespace vitrel
