/*
 * Holds one block of wind parameters and hands its address to particle systems of either kind. The
 * block is filled from the force record at construction, and five of its values can later be saved
 * to or replaced from attributes.
 */
#include "engine/ps/CWindForceSceneNode.h"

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

CWindForceSceneNode::CWindForceSceneNode(const CColladaDatabase& database, SForce* force)
    : CForceSceneNode(database, force)
{
    // Set outside the record check, so the wind has its node's transformation even when the record
    // supplies no words.
    m_parameters.Transformation = &m_absoluteTransformation;
    if (const std::uint32_t* words = parameterWords("Wind", 6))
    {
        m_parameters.Strength = floatOf(words[0]);
        m_parameters.Decay = floatOf(words[1]);
        // The type is an integer word and is converted by value; the other five pass through
        // floatOf.
        m_parameters.Type = static_cast<std::int32_t>(words[2]);
        m_parameters.Turbulence = floatOf(words[3]);
        m_parameters.Frequency = floatOf(words[4]);
        m_parameters.Scale = floatOf(words[5]);
    }
}

void CWindForceSceneNode::serializeAttributes(io::IAttributes* out,
                                              io::SAttributeReadWriteOptions* options) const
{
    // The base class runs before the null test, so it sees a null target too.
    CForceSceneNode::serializeAttributes(out, options);
    if (!out)
        return;
    out->addFloat("strength", m_parameters.Strength, false);
    out->addFloat("decay", m_parameters.Decay, false);
    out->addFloat("turbulence", m_parameters.Turbulence, false);
    out->addFloat("frequency", m_parameters.Frequency, false);
    out->addFloat("scale", m_parameters.Scale, false);
}

void CWindForceSceneNode::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    CForceSceneNode::deserializeAttributes(in, options);
    if (!in)
        return;
    // Loaded values replace those from the record, while Type and Transformation keep what the
    // constructor gave them.
    m_parameters.Strength = in->getFloat("strength");
    m_parameters.Decay = in->getFloat("decay");
    m_parameters.Turbulence = in->getFloat("turbulence");
    m_parameters.Frequency = in->getFloat("frequency");
    m_parameters.Scale = in->getFloat("scale");
}

void CWindForceSceneNode::bind(CParticleSystemSceneNode* node)
{
    // A null node and a node whose system is not yet composed both reach bindTo as a null system.
    bindTo<ps::SParticle, ps::PWind>(node ? node->getParticleSystem() : nullptr, &m_parameters, 0);
}

void CWindForceSceneNode::bind(CVitrelNewParticleSystemSceneNode* node)
{
    bindTo<ps::VNPSParticle, ps::PWind>(node ? node->getParticleSystem() : nullptr, &m_parameters, 0);
}

} // namespace particle_system
} // namespace collada
} // namespace vitrel
