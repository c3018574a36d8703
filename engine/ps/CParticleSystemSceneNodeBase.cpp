/*
 * Holds what the nodes of both particle kinds have in common: ownership of the system, access to
 * its named parameters, force attachment, bounds and drawing. The derived node creates the system
 * and chooses the mesh, indices and attribute mask, which `render` later hands to the drawing
 * helper. Until a system exists, parameter lookups answer null, the particle count is 0, and
 * attaching and rendering do nothing.
 */
#include "engine/ps/CParticleSystemSceneNodeBase.h"

#include "engine/ps/CParticleSystemSceneNode.h"
#include "engine/ps/CVitrelNewParticleSystemSceneNode.h"

#include "engine/collada/CRootSceneNode.h"
#include "engine/collada/SEmitter.h"
#include "engine/ps/IParticleContext.h"
#include "engine/ps/IParticleSystem.h"
#include "engine/ps/PSBillboardGeometry.h"
#include "engine/ps/PSNodeSupport.h"
#include "engine/ps/SParticle.h"
#include "engine/ps/VNPSParticle.h"

#include <type_traits>

namespace vitrel
{
namespace collada
{

template <class Node, class Particle, class Emitter>
CParticleSystemSceneNodeBase<Node, Particle, Emitter>::~CParticleSystemSceneNodeBase()
{
    // The node owns its system; deleting null does nothing when none was created.
    delete m_particleSystem;
}

template <class Node, class Particle, class Emitter>
const char* CParticleSystemSceneNodeBase<Node, Particle, Emitter>::getUID() const
{
    // Never null, so the result can go straight into a `%s` message: a missing record or id gives
    // an empty string.
    return m_emitter && m_emitter->Id.c_str() ? m_emitter->Id.c_str() : "";
}

template <class Node, class Particle, class Emitter>
void CParticleSystemSceneNodeBase<Node, Particle, Emitter>::useSharedBillboards(long long particles)
{
    using Shared = ps::PSBillboardGeometry<Particle>;
    // The geometry is static and belongs to the particle type, so billboard nodes of one kind
    // share it. `m_driver` and `m_particleSystem` must be set before this call.
    Shared::prepare(m_driver, particles);
    // Preparation may leave the index buffer unset; with a driver, one is requested before the
    // parameter below takes it.
    if (!Shared::OutBillboardIndexBuffer && m_driver)
        ps::growQuadIndexBuffer(m_driver, Shared::OutBillboardIndexBuffer, 0);
    m_particleMesh = Shared::BillboardMeshBuffer;
    m_particleSystem->setParameter("OutIndexBuffer", Shared::OutBillboardIndexBuffer);
    m_vertexAttributeMask = ps::PS_BILLBOARD_ATTRIBUTES;
}

template <class Node, class Particle, class Emitter>
std::int32_t CParticleSystemSceneNodeBase<Node, Particle, Emitter>::getParticleCount() const
{
    return m_particleSystem ? static_cast<std::int32_t>(m_particleSystem->Particles.size()) : 0;
}

template <class Node, class Particle, class Emitter>
void* CParticleSystemSceneNodeBase<Node, Particle, Emitter>::getParticleSystemParameter(const char* name)
{
    if (!m_particleSystem || !name)
        return nullptr;
    // Answers a raw address without its size, so the caller must know the type behind the name;
    // the overload below checks the size.
    return m_particleSystem->Parameters[ps::IParticleContext<Particle>::hashString(name)].Address;
}

template <class Node, class Particle, class Emitter>
void* CParticleSystemSceneNodeBase<Node, Particle, Emitter>::getParticleSystemParameter(
    const char* name, std::uint32_t valueSize)
{
    if (!m_particleSystem || !name)
        return nullptr;
    using Context = ps::IParticleContext<Particle>;
    const typename Context::SParameter& entry = m_particleSystem->Parameters[Context::hashString(name)];
    // Refuses a channel that would write past the parameter: 16 bytes into a 12-byte entry are
    // rejected, 4 bytes into it pass. An entry without an address gives null with no warning.
    if (entry.Address && entry.Size < valueSize)
    {
        os::Printer::logf(ELL_WARNING,
                          "Particle parameter %s holds %u bytes, not the %u its channel writes: left unbound",
                          name, entry.Size, valueSize);
        return nullptr;
    }
    return entry.Address;
}

template <class Node, class Particle, class Emitter>
void CParticleSystemSceneNodeBase<Node, Particle, Emitter>::attach(scene::ISceneNode* root)
{
    // The cast holds because each instantiation names its own derived class as `Node`. The last
    // argument is true for `SParticle` nodes and false for `VNPSParticle` ones.
    if (m_particleSystem)
        ps::attachForces(static_cast<Node*>(this), m_forceUIDs, root,
                         std::is_same<Particle, ps::SParticle>::value);
}

template <class Node, class Particle, class Emitter>
bool CParticleSystemSceneNodeBase<Node, Particle, Emitter>::onRegisterSceneNode()
{
    ps::registerParticleNode(*this, m_particleSystem);
    return true;
}

template <class Node, class Particle, class Emitter>
void CParticleSystemSceneNodeBase<Node, Particle, Emitter>::render(void*)
{
    // Both are dereferenced in the call, so a mesh-style node stays undrawn until its template
    // arrives.
    if (m_particleSystem && m_particleMesh)
        ps::renderParticleNode(*this, *m_particleSystem, *m_particleMesh, m_billboard, m_meshIndices,
                               m_vertexAttributeMask, m_diffuseColorParameterId, m_viewMatrix);
}

template <class Node, class Particle, class Emitter>
const core::aabbox3d<float>& CParticleSystemSceneNodeBase<Node, Particle, Emitter>::getBoundingBox() const
{
    // One box per instantiation, rewritten by each call: copy the result before asking another
    // node of the same kind.
    static core::aabbox3d<float> Box;
    Box = ps::relativeBox(m_boundingBox, getAbsoluteTransformation());
    return Box;
}

template <class Node, class Particle, class Emitter>
const core::aabbox3d<float>&
CParticleSystemSceneNodeBase<Node, Particle, Emitter>::getTransformedBoundingBox() const
{
    // The system's box is already in world space, so it is answered as it is; `getBoundingBox` has
    // to convert it back to the node's space.
    return m_boundingBox ? *m_boundingBox : scene::ISceneNode::getTransformedBoundingBox();
}

template <class Node, class Particle, class Emitter>
void CParticleSystemSceneNodeBase<Node, Particle, Emitter>::deleteSharedBuffer()
{
    // Affects all billboard nodes of this particle kind, and leaves the other kind's geometry
    // alone.
    ps::PSBillboardGeometry<Particle>::deleteSharedBuffer();
}

// The member bodies are defined in this source only, so a further node kind needs its own
// instantiation here to link.
template class CParticleSystemSceneNodeBase<CParticleSystemSceneNode, ps::SParticle, SEmitter>;
template class CParticleSystemSceneNodeBase<CVitrelNewParticleSystemSceneNode, ps::VNPSParticle,
                                            SVNPSEmitter>;

} // namespace collada
} // namespace vitrel
