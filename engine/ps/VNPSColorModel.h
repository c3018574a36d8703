/*
 * Chooses each new particle's part of the texture, animation offset and optional random colour,
 * then recolours live particles from the diffuse track at each step. Initialisation leaves its
 * choices in the particle, and the per-step pass combines the stored offset with the particle's
 * age. Draws come from the generator shared with the system's other models, so adding, dropping or
 * reordering one changes what those models produce. The counter for sub-images given in turn
 * belongs to the model and carries on from one batch of particles to the next.
 */
#pragma once

#include "engine/ps/IParticleContext.h"
#include "engine/ps/PAnimationRef.h"
#include "engine/ps/PSRandom.h"

namespace vitrel
{
namespace ps
{

/// Colour and texture of the newer particle kind: a sub-image of the texture (in turn or at
/// random), flips, an offset into the colour animation, random colours, and the diffuse colour
/// track sampled over each particle's life or age.
template <class P>
class VNPSColorModel : public virtual IParticleContext<P>
{
public:
    using iterator = typename IParticleContext<P>::iterator;

    VNPSColorModel()
    {
        AnimKeyMappingType = 1;
        AnimScaleMultiplier = 1.0f;
        TextureSubDiviseH = 1;
        TextureSubDiviseV = 1;
        this->registerPParameter(TextureTransformTrack, "TextureTransformTrack");
        this->registerPParameter(DiffuseColorTrack, "DiffuseColorTrack");
        this->registerPParameter(AnimKeyMappingType, "AnimKeyMappingType");
        this->registerPParameter(AnimOffset, "AnimOffset");
        this->registerPParameter(AnimOffsetVariation, "AnimOffsetVariation");
        this->registerPParameter(AnimLength, "AnimLength");
        this->registerPParameter(AnimLengthVariation, "AnimLengthVariation");
        this->registerPParameter(AnimScaleMultiplier, "AnimScaleMultiplier");
        this->registerPParameter(AnimScaleMultiplierVariation, "AnimScaleMultiplierVariation");
        this->registerPParameter(TintStrength, "TintStrength");
        this->registerPParameter(TintColor, "TintColor");
        this->registerPParameter(Visibility, "Visibility");
        this->registerPParameter(RandomColor, "RandomColor");
        this->registerPParameter(TextureSubDiviseH, "TextureSubDiviseH");
        this->registerPParameter(TextureSubDiviseV, "TextureSubDiviseV");
        this->registerPParameter(TextureSubDiviseRandomPick, "TextureSubDiviseRandomPick");
        this->registerPParameter(FlipU, "FlipU");
        this->registerPParameter(FlipV, "FlipV");
    }

    void initPColorModel() override {}
    // Tests the same track as the early return in applyPColor, so it is true exactly when that
    // pass has a track to sample.
    bool hasColorAnimationTrack() override { return static_cast<bool>(DiffuseColorTrack); }

    void initPColor(iterator first, iterator last) override
    {
        PSRandom& g = this->getPRand();
        for (iterator p = first; p != last; ++p)
        {
            // With one column and one row the rectangle is left as the particle already has it.
            // The inner checks replace a zero or negative count by 1, so n is not zero when it
            // divides below.
            if (TextureSubDiviseH > 1 || TextureSubDiviseV > 1)
            {
                const std::int32_t h = TextureSubDiviseH > 0 ? TextureSubDiviseH : 1;
                const std::int32_t v = TextureSubDiviseV > 0 ? TextureSubDiviseV : 1;
                const std::int32_t n = h * v;
                std::int32_t index;
                if (TextureSubDiviseRandomPick > 0)
                {
                    // Scales the draw to a cell number by truncation: with n = 8, a draw of 0.7
                    // gives cell 5.
                    index = static_cast<std::int32_t>(g.Randf() * static_cast<float>(n));
                    // A draw of exactly 1.0 would name the cell past the last.
                    if (index >= n)
                        index = n - 1;
                }
                else
                {
                    // Once the counter has wrapped to negative values, % gives a negative
                    // remainder, which is moved back into range: with n = 8, -3 becomes 5.
                    index = SubImageCounter % n;
                    if (index < 0)
                        index += n;
                    // Wraps instead of overflowing: the counter is never reset.
                    SubImageCounter =
                        static_cast<std::int32_t>(static_cast<std::uint32_t>(SubImageCounter) + 1u);
                }
                // Cells are numbered along the rows. With h = 4 and v = 2, index 5 is column 1,
                // row 1, and the rectangle runs from (0.25, 0.5) to (0.5, 1).
                const std::int32_t column = index % h;
                const std::int32_t row = index / h;
                p->TextureRect[0] = static_cast<float>(column) / static_cast<float>(h);
                p->TextureRect[1] = static_cast<float>(row) / static_cast<float>(v);
                p->TextureRect[2] = static_cast<float>(column + 1) / static_cast<float>(h);
                p->TextureRect[3] = static_cast<float>(row + 1) / static_cast<float>(v);
            }
            // Swapping the two edges mirrors the image within its own cell, so this has to come
            // after the rectangle has been chosen.
            if (FlipU != 0)
                std::swap(p->TextureRect[0], p->TextureRect[2]);
            if (FlipV != 0)
                std::swap(p->TextureRect[1], p->TextureRect[3]);
            // Either track causes an offset to be stored; with neither, AnimOffset keeps its value
            // and no draws are spent.
            if (TextureTransformTrack || DiffuseColorTrack)
            {
                const float offsetSpread = AnimOffset * AnimOffsetVariation;
                const float lengthSpread = AnimLength * AnimLengthVariation;
                float o = 0;
                // The spread is centred on the authored offset: an offset of 2 with a variation of
                // 0.5 gives 1.5 to 2.5.
                if (offsetSpread != 0)
                    o = (g.Randf() - 0.5f) * offsetSpread;
                // The value is thrown away, but the draw still advances the shared generator.
                // Removing it would shift all later draws of the system.
                if (lengthSpread != 0)
                    g.Randf();
                p->AnimOffset = AnimOffset + o;
            }
        }
        // A separate loop, so the texture and offset draws of the whole batch come before its
        // first colour draw. Merging the loops would change the random sequence.
        if (RandomColor != 0)
        {
            for (iterator p = first; p != last; ++p)
            {
                // Drawn blue, green, red, stored through the named channels.
                const float blue = g.Randf();
                const float green = g.Randf();
                const float red = g.Randf();
                // A draw lies above 0 and at most at 1.0, so the truncated channel stays within 0
                // to 255; 0.5 gives 127.
                p->Color.setBlue(static_cast<std::uint32_t>(blue * 255.0f));
                p->Color.setGreen(static_cast<std::uint32_t>(green * 255.0f));
                p->Color.setRed(static_cast<std::uint32_t>(red * 255.0f));
                p->Color.setAlpha(255);
            }
        }
    }

    void applyPColor(iterator first, iterator last) override
    {
        if (!DiffuseColorTrack)
            return;
        const int length = DiffuseColorTrack.getLength(this->AnimationData);
        for (iterator p = first; p != last; ++p)
        {
            // Mapping type 1 measures progress as a fraction of the particle's life, so
            // short-lived and long-lived particles run through the same stretch of the track.
            // Other types use the age itself.
            const float tau =
                AnimKeyMappingType == 1 ? p->Age / p->Life + p->AnimOffset : p->Age + p->AnimOffset;
            // The hint is worked out afresh for each particle, at 30 per unit of tau, while the
            // sampling time is scaled by the track's length: tau = 0.5 on a track of length 2000
            // samples at 1000 with a hint of about 15.
            int hint = truncToTrackTime(tau * 1000.0f * 0.030000001f);
            DiffuseColorTrack.getValue(this->AnimationData,
                                       truncToTrackTime(static_cast<float>(length) * tau), &p->Color, hint,
                                       true);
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
    std::int32_t TintStrength;
    std::int32_t TintColor;
    std::int32_t Visibility;
    std::int32_t RandomColor;
    std::int32_t TextureSubDiviseH;
    std::int32_t TextureSubDiviseV;
    std::int32_t TextureSubDiviseRandomPick;
    std::int32_t FlipU;
    std::int32_t FlipV;
    /// The next sub-image given in turn; kept across restarts.
    std::int32_t SubImageCounter;
};

} // namespace ps
} // namespace vitrel
