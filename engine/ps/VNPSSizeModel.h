#pragma once

#include "engine/ps/IParticleContext.h"
#include "engine/ps/PAnimationRef.h"
#include "engine/ps/PSRandom.h"

namespace vitrel
{
namespace ps
{

/// Sizes of the newer particle kind: a base size "TargetSize" ± "SizeVariation", scaled by the
/// "SizeScale" constant or, with "SizeScaleOverLife" set, by its animation over the particle's life.
template <class P>
class VNPSSizeModel : public virtual IParticleContext<P>
{
public:
    using iterator = typename IParticleContext<P>::iterator;

    VNPSSizeModel()
    {
        TargetSize = 1.0f;
        this->registerPParameter(TargetSize, "TargetSize");
        this->registerPParameter(SizeVariation, "SizeVariation");
        this->registerPParameter(SizeScale, "SizeScale");
        this->registerPParameter(SizeScaleOverLife, "SizeScaleOverLife");
        this->registerPParameter(SizeScaleTrack, "SizeScaleTrack");
    }

    void initPSizeModel() override {}
    void initPSize(iterator first, iterator last) override
    {
        PSRandom& g = this->getPRand();
        for (iterator p = first; p != last; ++p)
        {
            p->BaseSize = TargetSize + (2.0f * g.Randf() - 1.0f) * SizeVariation;
            p->Size = p->BaseSize * SizeScale;
        }
    }
    void applyPSize(iterator first, iterator last) override
    {
        if (SizeScaleOverLife > 0 && SizeScaleTrack)
        {
            for (iterator p = first; p != last; ++p)
                p->Size = SizeScaleTrack.sampleScale(this->AnimationData, p->Age / p->Life) * p->BaseSize;
            return;
        }
        for (iterator p = first; p != last; ++p)
            p->Size = SizeScale * p->BaseSize;
    }

    float TargetSize;
    float SizeVariation;
    /// The constant scale.
    float SizeScale;
    std::int32_t SizeScaleOverLife;
    /// The scale over life, bound by the owner.
    PAnimationRef SizeScaleTrack;
};

} // namespace ps
} // namespace vitrel
