#pragma once

#include "engine/ps/CForceSceneNode.h"

namespace vitrel
{
namespace collada
{
namespace particle_system
{

/// A gravity force node: pulls particles along its local Z axis (type 0) or towards its
/// position (other types), 1000 × strength, fading with distance when decay > 0. Its record's
/// words are strength, decay and type.
class CGravityForceSceneNode : public CForceSceneNode
{
public:
    /// Copies the parameters from the record's words (all 0, logged, when it has none).
    CGravityForceSceneNode(const CColladaDatabase& database, SForce* force);

    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;

    void bind(CParticleSystemSceneNode* node) override;
    void bind(CVitrelNewParticleSystemSceneNode* node) override;

    ps::SGravityParameters& getParameters() { return m_parameters; }

private:
    ps::SGravityParameters m_parameters;
};

} // namespace particle_system
} // namespace collada
} // namespace vitrel
