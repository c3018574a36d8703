/*
 * Holds the parameters of a bouncing plane and connects them to particle systems of two kinds. The
 * constructor fills them from the force record, the attribute methods save and load them, and each
 * bind overload passes their address to the shared bindTo with the particle type of its system.
 * The same parameter object serves both overloads.
 */
#include "engine/ps/CDeflectorForceSceneNode.h"

#include "engine/collada/SEmitter.h"
#include "engine/io/IAttributes.h"
#include "engine/ps/CParticleSystemSceneNode.h"
#include "engine/ps/CVitrelNewParticleSystemSceneNode.h"
#include "engine/ps/IParticleSystem.h"

namespace vitrel
{
namespace collada
{
namespace particle_system
{

CDeflectorForceSceneNode::CDeflectorForceSceneNode(const CColladaDatabase& database, SForce* force)
    : CForceSceneNode(database, force)
{
    // This is the address of the node's own matrix, not a copy, so the parameters see later
    // changes to it. It is set whether or not the record has words, and it is not among the saved
    // attributes.
    m_parameters.Transformation = &m_absoluteTransformation;
    if (const std::uint32_t* words = parameterWords("Deflector", 7))
    {
        // The order here must follow the record's layout: word 0 goes to Bounce and word 6 to
        // Length. A new parameter needs its place in this list and a matching count in both the
        // request and the loop.
        float* fields[] = {&m_parameters.Bounce,   &m_parameters.Variation,       &m_parameters.Chaos,
                           &m_parameters.Friction, &m_parameters.InheritVelocity, &m_parameters.Width,
                           &m_parameters.Length};
        for (int i = 0; i < 7; ++i)
            *fields[i] = floatOf(words[i]);
    }
}

void CDeflectorForceSceneNode::serializeAttributes(io::IAttributes* out,
                                                   io::SAttributeReadWriteOptions* options) const
{
    CForceSceneNode::serializeAttributes(out, options);
    if (!out)
        return;
    // These names are the keys that deserializeAttributes reads, so a renamed one must change in
    // both methods.
    out->addFloat("bounce", m_parameters.Bounce, false);
    out->addFloat("variation", m_parameters.Variation, false);
    out->addFloat("chaos", m_parameters.Chaos, false);
    out->addFloat("friction", m_parameters.Friction, false);
    out->addFloat("inheritVelocity", m_parameters.InheritVelocity, false);
    out->addFloat("width", m_parameters.Width, false);
    out->addFloat("length", m_parameters.Length, false);
}

void CDeflectorForceSceneNode::deserializeAttributes(io::IAttributes* in,
                                                     io::SAttributeReadWriteOptions* options)
{
    CForceSceneNode::deserializeAttributes(in, options);
    if (!in)
        return;
    // All seven values are overwritten in place, so the address given to bindTo stays the same.
    m_parameters.Bounce = in->getFloat("bounce");
    m_parameters.Variation = in->getFloat("variation");
    m_parameters.Chaos = in->getFloat("chaos");
    m_parameters.Friction = in->getFloat("friction");
    m_parameters.InheritVelocity = in->getFloat("inheritVelocity");
    m_parameters.Width = in->getFloat("width");
    m_parameters.Length = in->getFloat("length");
}

void CDeflectorForceSceneNode::bind(CParticleSystemSceneNode* node)
{
    // A null node is passed on to bindTo as a null particle system.
    bindTo<ps::SParticle, ps::PDeflector>(node ? node->getParticleSystem() : nullptr, &m_parameters, 1);
}

void CDeflectorForceSceneNode::bind(CVitrelNewParticleSystemSceneNode* node)
{
    // Differs from the other overload only in the particle type, which has to match the system
    // this node kind returns.
    bindTo<ps::VNPSParticle, ps::PDeflector>(node ? node->getParticleSystem() : nullptr, &m_parameters, 1);
}

} // namespace particle_system
} // namespace collada
} // namespace vitrel
