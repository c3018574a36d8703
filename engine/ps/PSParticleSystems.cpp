/*
 * Instantiates the particle system templates for the two particle kinds and returns each result
 * through its kind's IParticleSystem interface. The flag picks only the render-data model,
 * billboard quads or mesh copies; the simulation models stay the same within a kind. Both
 * functions go through the one PSManager instance to create the system.
 */
#include "engine/ps/PSParticleSystems.h"

namespace vitrel
{
namespace ps
{

IParticleSystem<VNPSParticle>* createVNPSParticleSystem(bool billboard)
{
    using P = VNPSParticle;
    PSManager& manager = PSManager::getInstance();
    if (billboard)
        return manager
            .createParticleSystem<P, VNPSGenerationModel<P>, VNPSSizeModel<P>, VNPSColorModel<P>,
                                  PEmitterModel<P>, VNPSMotionModel<P>, PForcesModel<P>, VNPSSpinModel<P>,
                                  VNPSLifeModel<P>, PRenderDataBillboardQuads<P>>();
    // The emitter and forces models are the same templates that createSParticleSystem uses, so a
    // change to either of them affects both kinds.
    return manager.createParticleSystem<P, VNPSGenerationModel<P>, VNPSSizeModel<P>, VNPSColorModel<P>,
                                        PEmitterModel<P>, VNPSMotionModel<P>, PForcesModel<P>,
                                        VNPSSpinModel<P>, VNPSLifeModel<P>, PRenderDataGenericMesh<P>>();
}

IParticleSystem<SParticle>* createSParticleSystem(bool billboard)
{
    using P = SParticle;
    PSManager& manager = PSManager::getInstance();
    if (billboard)
        return manager.createParticleSystem<P, PGenerationModel<P>, PSizeModel<P>, PColorModel<P>,
                                            PEmitterModel<P>, PMotionModel<P>, PForcesModel<P>, PSpinModel<P>,
                                            PLifeModel<P>, PRenderDataBillboardQuads<P>>();
    return manager.createParticleSystem<P, PGenerationModel<P>, PSizeModel<P>, PColorModel<P>,
                                        PEmitterModel<P>, PMotionModel<P>, PForcesModel<P>, PSpinModel<P>,
                                        PLifeModel<P>, PRenderDataGenericMesh<P>>();
}

} // namespace ps
} // namespace vitrel
