#pragma once

#include "engine/ps/CForceSceneNode.h"

namespace vitrel
{
namespace collada
{
namespace particle_system
{

/// A wind force node: moves particles along its local Z axis (type 0) or towards its position
/// (other types), with optional non-negative turbulence. Its record's words are strength, decay,
/// type, turbulence, frequency and scale; the type is not saved with the attributes.
class CWindForceSceneNode : public CForceSceneNode
{
public:
    /// Copies the parameters from the record's words (all 0, logged, when it has none).
    CWindForceSceneNode(const CColladaDatabase& database, SForce* force);

    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;

    void bind(CParticleSystemSceneNode* node) override;
    void bind(CVitrelNewParticleSystemSceneNode* node) override;

    ps::SWindParameters& getParameters() { return m_parameters; }

private:
    ps::SWindParameters m_parameters;
};

} // namespace particle_system
} // namespace collada
} // namespace vitrel
