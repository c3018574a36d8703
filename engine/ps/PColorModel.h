/*
 * Animates the texture transforms and colours of particles from two optional tracks. initPColor
 * stores a varied offset and length on each particle of its range, and applyPColor later combines
 * them with age and life to pick a track time, then writes the matrix and colour. A particle must
 * therefore pass through initPColor before applyPColor reads it.
 */
#pragma once

#include "engine/ps/IParticleContext.h"
#include "engine/ps/PAnimationRef.h"
#include "engine/ps/PSRandom.h"

#include <cmath>

namespace vitrel
{
namespace ps
{

/// Colour and texture animation of the older particle kind: each particle samples the diffuse
/// colour and texture transform tracks at its age plus an offset, or over its whole life.
/// Without a track nothing happens and nothing is drawn from the generator.
template <class P>
class PColorModel : public virtual IParticleContext<P>
{
public:
    using iterator = typename IParticleContext<P>::iterator;

    PColorModel()
    {
        this->registerPParameter(TextureTransformTrack, "TextureTransformTrack");
        this->registerPParameter(DiffuseColorTrack, "DiffuseColorTrack");
        this->registerPParameter(AnimKeyMappingType, "AnimKeyMappingType");
        this->registerPParameter(AnimOffset, "AnimOffset");
        this->registerPParameter(AnimOffsetVariation, "AnimOffsetVariation");
        this->registerPParameter(AnimLength, "AnimLength");
        this->registerPParameter(AnimLengthVariation, "AnimLengthVariation");
        this->registerPParameter(AnimScaleMultiplier, "AnimScaleMultiplier");
        this->registerPParameter(AnimScaleMultiplierVariation, "AnimScaleMultiplierVariation");
    }

    void initPColorModel() override {}
    bool hasColorAnimationTrack() override { return static_cast<bool>(DiffuseColorTrack); }

    void initPColor(iterator first, iterator last) override
    {
        if (!TextureTransformTrack && !DiffuseColorTrack)
            return;
        PSRandom& g = this->getPRand();
        for (iterator p = first; p != last; ++p)
        {
            p->AnimOffset = vary(g, AnimOffset, AnimOffsetVariation);
            p->AnimLength = vary(g, AnimLength, AnimLengthVariation);
        }
    }

    void applyPColor(iterator first, iterator last) override
    {
        if (!TextureTransformTrack && !DiffuseColorTrack)
            return;
        // Lives outside the loop, so whatever one lookup leaves in it is handed to the next
        // particle's lookup.
        int transformHint = 0;
        for (iterator p = first; p != last; ++p)
        {
            // Type 1 stretches the animation over the particle's whole life; other types play it
            // in seconds of age. With offset 0.5, length 2, multiplier 1 and age 1 of life 4, type
            // 1 gives 0.5 + 2 · 0.25 = 1.0 s, the others 1 + 0.5 = 1.5 s.
            const float t = AnimKeyMappingType == 1
                                ? p->AnimOffset + p->AnimLength * (p->Age / p->Life) * AnimScaleMultiplier
                                : p->Age + p->AnimOffset;
            const float ms = t * 1000.0f;
            const int time = truncToTrackTime(ms);
            if (TextureTransformTrack)
            {
                // Holds translation x and y, an angle in radians, and scale x and y. These
                // starting values yield the identity matrix 1, 0, 0, 0, 1, 0, which stands if the
                // lookup writes nothing.
                float value[5] = {0, 0, 0, 1, 1};
                TextureTransformTrack.getValue(this->AnimationData, time, value, transformHint, false);
                const float c = std::cos(value[2]);
                const float s = std::sin(value[2]);
                p->TextureMatrix[0] = c * value[3];
                p->TextureMatrix[1] = -s * value[3];
                p->TextureMatrix[2] = value[0];
                p->TextureMatrix[3] = s * value[4];
                p->TextureMatrix[4] = c * value[4];
                p->TextureMatrix[5] = value[1];
            }
            if (DiffuseColorTrack)
            {
                // The colour hint is estimated afresh for each particle at 30 steps per second, so
                // 2000 ms gives 60.
                int hint = truncToTrackTime(ms * 0.03f);
                DiffuseColorTrack.getValue(this->AnimationData, time, &p->Color, hint, true);
            }
        }
    }

    PAnimationRef TextureTransformTrack;
    PAnimationRef DiffuseColorTrack;
    std::int32_t AnimKeyMappingType;
    float AnimOffset;
    float AnimOffsetVariation;
    float AnimLength;
    float AnimLengthVariation;
    float AnimScaleMultiplier;
    float AnimScaleMultiplierVariation;

private:
    /// x ± x·v/2; no draw when x·v is 0.
    static float vary(PSRandom& g, float x, float v)
    {
        const float spread = x * v;
        if (spread == 0)
            return x;
        // With x = 2 and v = 0.5 the spread is 1, so a draw of 0.75 gives 2 + 0.25 · 1 = 2.25.
        return x + (g.Randf() - 0.5f) * x * v;
    }
};

} // namespace ps
} // namespace vitrel
