/*
 * Builds particle-system and force scene nodes from Collada records and registers the functions
 * that do so with the Collada factory. For a particle system, a node is created first, then the
 * emitter record decides whether it is initialised for billboards or for a mesh, and last come the
 * axis locks or the particle mesh. Records that are absent, damaged or of an unsupported type are
 * logged, and the node is still returned, so the caller gets a node even when no system was
 * prepared in it. The two particle kinds have separate creation functions and number their lock
 * modes differently.
 */
#include "engine/ps/ParticleFactoryHooks.h"

#include "engine/ps/CDeflectorForceSceneNode.h"
#include "engine/ps/CGravityForceSceneNode.h"
#include "engine/ps/CWindForceSceneNode.h"

#include "engine/collada/CColladaDatabase.h"
#include "engine/collada/IMesh.h"
#include "engine/collada/RecordCheck.h"
#include "engine/collada/SEmitter.h"
#include "engine/collada/SNode.h"
#include "engine/collada/SParticleFactoryHooks.h"
#include "engine/os/Printer.h"
#include "engine/ps/CParticleSystemSceneNode.h"
#include "engine/ps/CVitrelNewParticleSystemSceneNode.h"
#include "engine/ps/IParticleSystem.h"
#include "engine/ps/PSNodeGeometry.h"
#include "engine/scene/CMesh.h"
#include "engine/scene/GeometryCreator.h"
#include "engine/video/CMeshBuffer.h"

namespace vitrel
{
namespace ps
{

namespace
{

using collada::CColladaDatabase;
using collada::CRootSceneNode;

core::vector3d<float> vectorOf(const float (&v)[3])
{
    return core::vector3d<float>(v[0], v[1], v[2]);
}

// Keeps a null pointer out of the %s arguments of the log calls, where it would be undefined
// behaviour.
const char* idOf(const res::String& id)
{
    return id.c_str() ? id.c_str() : "";
}

/// The record `cell` designates; null when the cell is null or the record does not lie in a loaded
/// file (logged), so a damaged cell reads as absent.
template <class T>
const T* recordInFile(const res::RelPtr<T>& cell, const char* id, const char* what)
{
    // A null cell passes straight through as null without a log entry; only a cell that points
    // outside the loaded files is reported.
    if (!cell || res::holds(cell, 1))
        return cell.get();
    os::Printer::logf(ELL_ERROR, "Emitter [%s]: its %s lies outside the file and is not read", id, what);
    return nullptr;
}

/// Applies a newer-kind emitter's axis-lock record to its billboard system.
void applyLock(IParticleContext<VNPSParticle>& system, const collada::SVNPSLock* lock, const char* id)
{
    // A null record also arrives here when recordInFile has rejected a damaged one, in which case
    // both messages are logged.
    if (!lock)
    {
        os::Printer::logf(ELL_WARNING, "Emitter [%s] has no axis-lock record: its billboards face the camera",
                          id);
        return;
    }
    if (!lock->Enabled)
        return;
    // Mode 0 aligns to motion, 1 fixes axis 1, and 2 fixes either or both axes. These numbers
    // don't match those in lockBillboards, so the two switches can't be merged as they stand.
    switch (lock->Mode)
    {
    case 0:
        // The flags are set directly instead of through lockAxis because this mode has no authored
        // vector to pass.
        system.AxisLocked[1] = true;
        system.AxisLocked[0] = false;
        system.AlignToMotion = true;
        break;
    case 1:
        system.lockAxis(1, vectorOf(lock->Axis1));
        break;
    case 2:
        if (lock->LockAxis0)
            system.lockAxis(0, vectorOf(lock->Axis0));
        if (lock->LockAxis1)
            system.lockAxis(1, vectorOf(lock->Axis1));
        // Only this mode sets the frame of the axes; the other modes leave EmitterFrameAxes as it
        // was.
        system.EmitterFrameAxes = lock->AxesInEmitterSpace != 0;
        break;
    default:
        break;
    }
}

// The render type alone chooses between mesh and billboard setup. An unknown type leaves the node
// without initParticleSystem having been called on it, but it is returned all the same.
collada::IParticleSystemSceneNode* createVitrelNewParticleSystem(const CColladaDatabase& database,
                                                                 video::IVideoDriver* driver,
                                                                 collada::SVNPSEmitter* emitter,
                                                                 res::vector<res::String>* names,
                                                                 CRootSceneNode* root)
{
    auto* node = new collada::CVitrelNewParticleSystemSceneNode(database, emitter, names, root);
    switch (emitter->RenderType)
    {
    case collada::SVNPSEmitter::ERT_GENERIC:
        node->initParticleSystem(driver, false);
        break;
    case collada::SVNPSEmitter::ERT_BILLBOARDS:
        node->initParticleSystem(driver, true);
        // The lock is written into the particle system itself, so it has to follow
        // initParticleSystem, and it is skipped if the node has no system afterwards.
        if (node->getParticleSystem())
            applyLock(*node->getParticleSystem(),
                      recordInFile(emitter->Lock, idOf(emitter->Id), "axis-lock record"), idOf(emitter->Id));
        break;
    default:
        os::Printer::logf(ELL_WARNING, "Emitter [%s] of render type %u is not built: only 0 and 1 are drawn",
                          idOf(emitter->Id), static_cast<unsigned>(emitter->RenderType));
        break;
    }
    return node;
}

/// Buffer 0 of `mesh` as the particle mesh after a mesh-style start.
void useMesh(collada::CParticleSystemSceneNode& node, video::IVideoDriver* driver,
             const boost::intrusive_ptr<scene::IMesh>& mesh)
{
    node.initParticleSystem(driver, false);
    // A null mesh, or one without buffers, sets a null particle mesh instead of reading buffer 0.
    // Further buffers of the mesh are ignored.
    node.setParticleMesh(mesh && mesh->getMeshBufferCount() > 0 ? mesh->getMeshBuffer(0) : nullptr);
}

/// The mesh named by a mesh-source-2 shape: the geometry of the instance its node link leads to.
void useSceneMesh(collada::CParticleSystemSceneNode& node, const CColladaDatabase& database,
                  video::IVideoDriver* driver, const collada::SEmitterShape& shape, const char* id)
{
    const collada::SInstance* instance = shape.MeshInstance.get();
    const char* url = instance ? instance->URL.c_str() : nullptr;
    boost::intrusive_ptr<collada::IMesh> mesh;
    // Collada writes a reference within a document as '#' and the id, so "#box" is looked up as
    // "box". The test for an empty string keeps url + 1 from stepping past the terminator.
    if (url && *url)
        mesh = database.constructGeometry(driver, url + 1);
    if (!mesh)
        os::Printer::logf(ELL_WARNING, "Emitter [%s]: its scene mesh [%s] is absent; nothing is drawn", id,
                          url ? url : "");
    // Runs even when the lookup failed: the node is still initialised, with a null mesh.
    useMesh(node, driver, mesh);
}

// Locks the axes of an older-kind billboard system as its shape record asks. Flags of 0 turn
// locking off whatever the mode is.
void lockBillboards(IParticleContext<SParticle>& system, const collada::SEmitterShape& shape)
{
    if (shape.LockFlags == 0)
        return;
    switch (shape.LockMode)
    {
    // Bit 2 selects axis 0 and bit 4 selects axis 1, so flags of 6 lock both and flags of 1 lock
    // neither. Modes 2 and 3 don't look at single bits; any non-zero value enables them.
    case 1:
        if (shape.LockFlags & 2)
            system.lockAxis(0, vectorOf(shape.Axis0));
        if (shape.LockFlags & 4)
            system.lockAxis(1, vectorOf(shape.Axis1));
        break;
    case 2:
        system.lockAxis(1, vectorOf(shape.Axis1));
        break;
    case 3:
        system.AxisLocked[1] = true;
        system.AxisLocked[0] = false;
        system.AlignToMotion = true;
        break;
    default:
        break;
    }
}

collada::IParticleSystemSceneNode* createParticleSystem(const CColladaDatabase& database,
                                                        video::IVideoDriver* driver,
                                                        collada::SEmitter* emitter,
                                                        res::vector<res::String>* names, CRootSceneNode* root)
{
    auto* node = new collada::CParticleSystemSceneNode(database, *emitter, names, root);
    const char* id = idOf(emitter->Id);
    // The shape record is needed for both mesh sources, since the link to a scene mesh is stored
    // in it too. That is why it is checked before the source.
    const collada::SEmitterShape* shape = recordInFile(emitter->Shape, id, "shape record");
    if (!shape)
    {
        os::Printer::logf(ELL_WARNING, "Emitter [%s] has no shape record: nothing is built for it", id);
        return node;
    }
    if (emitter->MeshSource == collada::SEmitter::EMS_SCENE_NODE)
    {
        useSceneMesh(*node, database, driver, *shape, id);
        return node;
    }
    if (emitter->MeshSource != collada::SEmitter::EMS_SHAPE)
    {
        os::Printer::logf(ELL_WARNING, "Emitter [%s] of mesh source %u is not built", id,
                          emitter->MeshSource);
        return node;
    }
    switch (shape->Kind)
    {
    case collada::SEmitterShape::EK_CUBE:
        useMesh(*node, driver, scene::createCubeMesh(PS_BILLBOARD_ATTRIBUTES, driver, 1.0f));
        break;
    case collada::SEmitterShape::EK_STAR:
        // Does the steps of useMesh by hand, because the result of createStarMesh goes directly to
        // setParticleMesh without a buffer being picked from it.
        node->initParticleSystem(driver, false);
        node->setParticleMesh(createStarMesh(driver));
        break;
    case collada::SEmitterShape::EK_BILLBOARD:
    case collada::SEmitterShape::EK_BILLBOARD_2:
        // Both billboard kinds are built alike. As in the newer kind, the locks can be applied
        // only once the system exists.
        node->initParticleSystem(driver, true);
        if (node->getParticleSystem())
            lockBillboards(*node->getParticleSystem(), *shape);
        break;
    case collada::SEmitterShape::EK_SPHERE:
        useMesh(*node, driver, scene::createSphereMesh(PS_BILLBOARD_ATTRIBUTES, driver, 1.0f, 15, 15));
        break;
    default:
        os::Printer::logf(ELL_WARNING, "Emitter [%s] of shape kind %u is not built", id, shape->Kind);
        break;
    }
    return node;
}

// One template serves the three force hooks: each instantiation has the same signature, so its
// address fits a plain function pointer, and only the node class differs.
template <class Node>
scene::ISceneNode* createForceNode(const CColladaDatabase& database, collada::SForce* force)
{
    return new Node(database, force);
}

} // namespace

// Overwrites the five entries of the shared hook table. The factory can reach the functions above
// only after this has run; running it again stores the same pointers.
void installParticleFactoryHooks()
{
    collada::SParticleFactoryHooks& hooks = collada::getParticleFactoryHooks();
    hooks.createParticleSystem = &createParticleSystem;
    hooks.createVitrelNewParticleSystem = &createVitrelNewParticleSystem;
    hooks.createParticleSystemGravityForce =
        &createForceNode<collada::particle_system::CGravityForceSceneNode>;
    hooks.createParticleSystemWindForce = &createForceNode<collada::particle_system::CWindForceSceneNode>;
    hooks.createParticleSystemDeflectorForce =
        &createForceNode<collada::particle_system::CDeflectorForceSceneNode>;
}

} // namespace ps
} // namespace vitrel
