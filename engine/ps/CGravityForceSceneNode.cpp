/*
 * Decodes a gravity record into one parameter set and offers it to particle systems of both kinds.
 * The constructor fills the set, reading attributes rewrites its decay and strength, and each
 * `bind` passes its address to a new force through `bindTo`. The set is a member, so those forces
 * must leave their systems when the node goes.
 */
#include "engine/ps/CGravityForceSceneNode.h"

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

CGravityForceSceneNode::CGravityForceSceneNode(const CColladaDatabase& database, SForce* force)
    : CForceSceneNode(database, force)
{
    // Points at the node's own matrix, so later moves need no copy; set even when the record has
    // no words.
    m_parameters.Transformation = &m_absoluteTransformation;
    if (const std::uint32_t* words = parameterWords("Gravity", 3))
    {
        m_parameters.Strength = floatOf(words[0]);
        m_parameters.Decay = floatOf(words[1]);
        // The type is stored as an integer, so it is cast and not read through `floatOf`;
        // 0xFFFFFFFF becomes −1.
        m_parameters.Type = static_cast<std::int32_t>(words[2]);
    }
}

void CGravityForceSceneNode::serializeAttributes(io::IAttributes* out,
                                                 io::SAttributeReadWriteOptions* options) const
{
    CForceSceneNode::serializeAttributes(out, options);
    if (!out)
        return;
    out->addFloat("decay", m_parameters.Decay, false);
    out->addFloat("strength", m_parameters.Strength, false);
    out->addInt("type", m_parameters.Type, false);
}

void CGravityForceSceneNode::deserializeAttributes(io::IAttributes* in,
                                                   io::SAttributeReadWriteOptions* options)
{
    CForceSceneNode::deserializeAttributes(in, options);
    if (!in)
        return;
    // The type keeps its value.
    m_parameters.Decay = in->getFloat("decay");
    m_parameters.Strength = in->getFloat("strength");
}

void CGravityForceSceneNode::bind(CParticleSystemSceneNode* node)
{
    // A missing node or system gives null, and `bindTo` then returns before making a proxy.
    bindTo<ps::SParticle, ps::PGravity>(node ? node->getParticleSystem() : nullptr, &m_parameters, 0);
}

void CGravityForceSceneNode::bind(CVitrelNewParticleSystemSceneNode* node)
{
    bindTo<ps::VNPSParticle, ps::PGravity>(node ? node->getParticleSystem() : nullptr, &m_parameters, 0);
}

} // namespace particle_system
} // namespace collada
} // namespace vitrel
