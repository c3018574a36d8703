#pragma once

#include "engine/ps/IParticleSystem.h"

namespace vitrel
{
namespace ps
{

/// Composes particle systems: one class over the system and the nine model classes, all sharing
/// one `IParticleContext<P>`. Stateless.
class PSManager
{
public:
    static PSManager& getInstance();

    /// A new system of kind P made of the given models, value-initialised (every model field no
    /// constructor sets starts at zero). The caller owns it and deletes it through its base.
    template <class P, class Generation, class Size, class Color, class Emitter, class Motion, class Forces,
              class Spin, class Life, class RenderData>
    IParticleSystem<P>* createParticleSystem()
    {
        class Mixin : public IParticleSystem<P>,
                      public Generation,
                      public Size,
                      public Color,
                      public Emitter,
                      public Motion,
                      public Forces,
                      public Spin,
                      public Life,
                      public RenderData
        {
        };
        return new Mixin();
    }
};

/// Fills the device hooks through which the layers below reach the particle framework (the scene
/// manager's release of the shared billboard geometry, the scene-node factory's classic particle
/// systems) and the Collada factory reaches the particle nodes (`installParticleFactoryHooks`).
void installDeviceHooks();

} // namespace ps
} // namespace vitrel
