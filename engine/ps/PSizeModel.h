#pragma once

#include "engine/ps/IParticleContext.h"
#include "engine/ps/PSRandom.h"

namespace vitrel
{
namespace ps
{

/// Sizes of the older particle kind: "TargetSize" ± a fraction, grown over "SizeGrowthTime" after
/// birth and faded over "SizeFadeTime" before death (the fade wins).
template <class P>
class PSizeModel : public virtual IParticleContext<P>
{
public:
    using iterator = typename IParticleContext<P>::iterator;

    PSizeModel()
    {
        TargetSize = 1.0f;
        this->registerPParameter(TargetSize, "TargetSize");
        this->registerPParameter(SizeVariation, "SizeVariation");
        this->registerPParameter(SizeGrowthTime, "SizeGrowthTime");
        this->registerPParameter(SizeFadeTime, "SizeFadeTime");
    }

    void initPSizeModel() override {}
    void initPSize(iterator first, iterator last) override
    {
        PSRandom& g = this->getPRand();
        for (iterator p = first; p != last; ++p)
        {
            p->BaseSize = TargetSize + (g.Randf() - 0.5f) * TargetSize * SizeVariation;
            p->Size = SizeGrowthTime > 0 ? 0.0f : p->BaseSize;
        }
    }
    void applyPSize(iterator first, iterator last) override
    {
        for (iterator p = first; p != last; ++p)
        {
            p->Size = p->BaseSize;
            if (SizeGrowthTime > 0 && SizeGrowthTime > p->Age)
                p->Size = p->Age / SizeGrowthTime * p->BaseSize;
            if (SizeFadeTime > 0 && SizeFadeTime > p->Life - p->Age)
                p->Size = (p->Life - p->Age) / SizeFadeTime * p->BaseSize;
        }
    }

    float TargetSize;
    /// A fraction of "TargetSize".
    float SizeVariation;
    float SizeGrowthTime;
    float SizeFadeTime;
};

} // namespace ps
} // namespace vitrel
