#pragma once

#include "engine/ps/PDomain.h"
#include "engine/ps/PSRandom15.h"

namespace vitrel
{
namespace ps
{

/// A Gaussian cloud around a centre: normal deviates per axis by the polar method, scaled by σ.
/// `within` tests the density against a uniform value from `Random` (15-bit, our own generator,
/// the process-wide one unless the caller seeds another).
class PDBlob : public PDomain
{
public:
    PDBlob(const core::vector3d<float>& centre, float sigma);

    bool within(const core::vector3d<float>& p) const override;
    core::vector3d<float> generate(PSRandom& random) const override;
    /// Sets the centre to the matrix's translation.
    void transform(const core::CMatrix4<float>& m) override
    {
        Centre = core::vector3d<float>(m[12], m[13], m[14]);
    }
    float size() const override { return 1.0f; }
    int getType() const override { return EDT_BLOB; }
    PDomain* copy() const override { return new PDBlob(*this); }

    core::vector3d<float> Centre;
    float StdDev = 0;
    float Scale1 = 0;
    float Scale2 = 0;
    /// The generator `within` draws from; the shared one unless set.
    PSRandom15* Random = &PSRandom15::shared();
};

} // namespace ps
} // namespace vitrel
