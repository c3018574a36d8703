/*
 * Derives each particle's spin angle directly from its age, so the angle does not depend on how
 * often affect is called. The spin time is held in whole milliseconds because the angle comes from
 * an integer remainder.
 */
#include "engine/ps/classic/CParticleSpinAffector.h"

#include "engine/os/Printer.h"
#include "engine/ps/classic/ParticleAffectorSupport.h"

namespace vitrel
{
namespace scene
{

namespace
{

/// Whole milliseconds of `time`; what does not fit 32 bits (negative, NaN, too large) is 0.
std::uint32_t wholeMilliseconds(float time)
{
    // NaN fails both comparisons. The range is tested before the cast because converting a float
    // that does not fit is undefined behaviour.
    return time >= 0 && time < 4294967296.0f ? static_cast<std::uint32_t>(time) : 0;
}

} // namespace

// The replacement of 0 happens only here: setSpinTime can store 0, and affect then leaves the
// angle at 0.
CParticleSpinAffector::CParticleSpinAffector(std::uint32_t spinTime, float variation)
    : m_spinTime(spinTime == 0 ? 1000 : spinTime), m_variation(variation)
{
}

void CParticleSpinAffector::setSpinTime(float time)
{
    m_spinTime = wholeMilliseconds(time);
}

void CParticleSpinAffector::affect(std::uint32_t now, SParticle* particles, std::uint32_t count)
{
    if (!m_enabled || count == 0)
        return;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        SParticle& p = particles[i];
        if (p.startTime == now)
            p.spinVariation = drawParticleVariation(m_variation);
        // This value stays when the period is 0, for which the remainder below cannot be taken.
        p.spinAngle = 0;
        // A spin time of 1000 and a variation of 20 give a period of 800; at age 1000 the
        // remainder is 200, a quarter turn or about 1.571 radians.
        const float scaled = static_cast<float>(m_spinTime) * (1.0f - 0.01f * p.spinVariation);
        const std::uint32_t period = wholeMilliseconds(scaled);
        if (period > 0)
            p.spinAngle =
                static_cast<float>((now - p.startTime) % period) / static_cast<float>(period) * 6.2831855f;
    }
}

void CParticleSpinAffector::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addFloat("SpinTime", static_cast<float>(m_spinTime), false);
    out->addFloat("Variation", m_variation, false);
}

int CParticleSpinAffector::deserializeAttributes(int startIndex, io::IAttributes* in,
                                                 io::SAttributeReadWriteOptions*)
{
    int index = startIndex;
    // Without "SpinTime" at this place nothing is consumed, and "Variation" is not looked for.
    if (!isAttributeAt(in, index, "SpinTime"))
        return index;
    setSpinTime(in->getFloat(index++));
    if (!isAttributeAt(in, index, "Variation"))
        return index;
    m_variation = in->getFloat(index++);
    if (m_variation > 0 && m_variation < 0.01f)
        os::Printer::logf(ELL_WARNING,
                          "Particle spin affector: Variation %g is below 0.01, particles take none",
                          static_cast<double>(m_variation));
    return index;
}

} // namespace scene
} // namespace vitrel
