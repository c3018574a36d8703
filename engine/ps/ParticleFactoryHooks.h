#pragma once

namespace vitrel
{
namespace ps
{

/// Gives the Collada factory its particle operations (`collada::SParticleFactoryHooks`): the
/// newer-kind and older-kind particle-system nodes, prepared from their emitter records.
void installParticleFactoryHooks();

} // namespace ps
} // namespace vitrel
