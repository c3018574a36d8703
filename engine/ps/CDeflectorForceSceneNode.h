#pragma once

#include "engine/ps/CForceSceneNode.h"

namespace vitrel
{
namespace collada
{
namespace particle_system
{

/// A deflector force node: a width × length plane along its local X and Y axes, facing its
/// local Z axis, off which crossing particles bounce. Its record's words are bounce, variation,
/// chaos, friction, inheritVelocity, width and length. Each binding remembers the node's
/// transformation on its own, so inherited motion is measured per system.
class CDeflectorForceSceneNode : public CForceSceneNode
{
public:
    /// Copies the parameters from the record's words (all 0, logged, when it has none).
    CDeflectorForceSceneNode(const CColladaDatabase& database, SForce* force);

    void serializeAttributes(io::IAttributes* out,
                             io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in,
                               io::SAttributeReadWriteOptions* options = nullptr) override;

    void bind(CParticleSystemSceneNode* node) override;
    void bind(CVitrelNewParticleSystemSceneNode* node) override;

    ps::SDeflectorParameters& getParameters() { return m_parameters; }

private:
    ps::SDeflectorParameters m_parameters;
};

} // namespace particle_system
} // namespace collada
} // namespace vitrel
