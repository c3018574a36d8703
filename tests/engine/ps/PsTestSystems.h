#pragma once

#include "engine/ps/PEmitterModel.h"
#include "engine/ps/PForcesModel.h"
#include "engine/ps/PRenderDataBillboardModel.h"
#include "engine/ps/PSManager.h"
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
namespace test
{

using VNPSBillboardRenderData =
    PRenderDataBillboardModel<VNPSParticle, PSNullShaderParametersBaker, PSBillboardColorBaker<VNPSParticle>,
                              PSBillboardNormalBaker<VNPSParticle>, PSBillboardPositionBaker<VNPSParticle>,
                              PSBillboardTexCoordsBaker<VNPSParticle>>;
using VNPSMeshRenderData =
    PRenderDataBillboardModel<VNPSParticle, PSNullShaderParametersBaker, PSNullColorBaker<VNPSParticle>,
                              PSGenericNormalBaker<VNPSParticle>, PSGenericPositionBaker<VNPSParticle>,
                              PSGenericTexCoordsBaker<VNPSParticle>>;

template <class RenderData = VNPSBillboardRenderData>
IParticleSystem<VNPSParticle>* createVNPS()
{
    return PSManager::getInstance()
        .createParticleSystem<VNPSParticle, VNPSGenerationModel<VNPSParticle>, VNPSSizeModel<VNPSParticle>,
                              VNPSColorModel<VNPSParticle>, PEmitterModel<VNPSParticle>,
                              VNPSMotionModel<VNPSParticle>, PForcesModel<VNPSParticle>,
                              VNPSSpinModel<VNPSParticle>, VNPSLifeModel<VNPSParticle>, RenderData>();
}

} // namespace test
} // namespace ps
} // namespace vitrel
