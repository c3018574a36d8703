#pragma once

#include "engine/ps/IParticleContext.h"
#include "engine/ps/PDBox.h"
#include "engine/ps/PDCylinder.h"
#include "engine/ps/PDPoint.h"
#include "engine/ps/PDSphere.h"
#include "engine/ps/PSRandom.h"

namespace vitrel
{
namespace ps
{

/// Places new particles at random points of a domain built from "EmitterType" (0 box of Width ×
/// Height × RadiusLength, 1 ball of radius RadiusLength, 2 cylinder of height Height and radius
/// RadiusLength), moved by the system's world matrix unless the particles live in local space.
/// Any other type places at the emitter's origin (logged).
template <class P>
class PEmitterModel : public virtual IParticleContext<P>
{
public:
    using iterator = typename IParticleContext<P>::iterator;

    PEmitterModel()
        : Domain(new PDBox(core::vector3d<float>(-1, -1, -1), core::vector3d<float>(1, 1, 1))),
          EmitterType(0), RadiusLength(2.0f), Width(2.0f), Height(2.0f)
    {
        this->registerPParameter(EmitterType, "EmitterType");
        this->registerPParameter(RadiusLength, "RadiusLength");
        this->registerPParameter(Width, "Width");
        this->registerPParameter(Height, "Height");
    }
    ~PEmitterModel() override { delete Domain; }

    void initPEmitterModel() override
    {
        delete Domain;
        Domain = nullptr;
        switch (EmitterType)
        {
        case 0:
            Domain = new PDBox(Width, Height, RadiusLength);
            break;
        case 1:
            Domain = new PDSphere(core::vector3d<float>(0, 0, 0), RadiusLength, 0);
            break;
        case 2:
            Domain = new PDCylinder(Height, RadiusLength);
            break;
        default:
            os::Printer::logf(
                ELL_WARNING,
                "Particle emitter type %d is not a box, sphere or cylinder: emitting from a point",
                static_cast<int>(EmitterType));
            Domain = new PDPoint(core::vector3d<float>(0, 0, 0));
            break;
        }
    }

    void initPPosition(iterator first, iterator last) override
    {
        PSRandom& g = this->getPRand();
        const core::CMatrix4<float>* world = this->getWorldMatrixPtr();
        if (!this->LocalSpace && world)
        {
            // A point keeps no untransformed shape of its own: start it again from the origin.
            if (Domain->getType() == PDomain::EDT_POINT)
                static_cast<PDPoint*>(Domain)->Point = core::vector3d<float>(0, 0, 0);
            Domain->transform(*world);
        }
        for (iterator p = first; p != last; ++p)
            p->Position = Domain->generate(g);
    }

    PDomain* Domain;
    std::int32_t EmitterType;
    float RadiusLength;
    float Width;
    float Height;
};

} // namespace ps
} // namespace vitrel
