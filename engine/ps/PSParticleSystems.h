#pragma once

#include "engine/ps/PColorModel.h"
#include "engine/ps/PEmitterModel.h"
#include "engine/ps/PForcesModel.h"
#include "engine/ps/PGenerationModel.h"
#include "engine/ps/PLifeModel.h"
#include "engine/ps/PMotionModel.h"
#include "engine/ps/PRenderDataBillboardModel.h"
#include "engine/ps/PSManager.h"
#include "engine/ps/PSizeModel.h"
#include "engine/ps/PSpinModel.h"
#include "engine/ps/SParticle.h"
#include "engine/ps/VNPSColorModel.h"
#include "engine/ps/VNPSGenerationModel.h"
#include "engine/ps/VNPSLifeModel.h"
#include "engine/ps/VNPSMotionModel.h"
#include "engine/ps/VNPSParticle.h"
#include "engine/ps/VNPSSizeModel.h"
#include "engine/ps/VNPSSpinModel.h"

namespace vitrel
{
namespace ps
{

/// The render-data model of kind P with the billboard bakers (camera-facing quads).
template <class P>
using PRenderDataBillboardQuads =
    PRenderDataBillboardModel<P, PSNullShaderParametersBaker, PSBillboardColorBaker<P>,
                              PSBillboardNormalBaker<P>, PSBillboardPositionBaker<P>,
                              PSBillboardTexCoordsBaker<P>>;

/// The render-data model of kind P with the generic bakers (template mesh copies).
template <class P>
using PRenderDataGenericMesh =
    PRenderDataBillboardModel<P, PSNullShaderParametersBaker, PSNullColorBaker<P>, PSGenericNormalBaker<P>,
                              PSGenericPositionBaker<P>, PSGenericTexCoordsBaker<P>>;

/// The four compositions the Collada particle nodes build: each kind's models with billboard or
/// mesh render data. The caller owns the system.
IParticleSystem<VNPSParticle>* createVNPSParticleSystem(bool billboard);
IParticleSystem<SParticle>* createSParticleSystem(bool billboard);

} // namespace ps
} // namespace vitrel
