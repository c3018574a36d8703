/*
 * Works out each particle's size afresh on every call from the target size, the particle's own
 * variation and its age, so no error builds up between calls. The four settings are written and
 * read as attributes in one fixed order.
 */
#include "engine/ps/classic/CParticleSizeAffector.h"

#include "engine/os/Printer.h"
#include "engine/ps/classic/ParticleAffectorSupport.h"

namespace vitrel
{
namespace scene
{

CParticleSizeAffector::CParticleSizeAffector(float targetSize, float variation, std::uint32_t growForTime,
                                             std::uint32_t fadeForTime)
    : m_targetSize(targetSize), m_variation(variation), m_growForTime(static_cast<float>(growForTime)),
      m_fadeForTime(static_cast<float>(fadeForTime))
{
}

void CParticleSizeAffector::affect(std::uint32_t now, SParticle* particles, std::uint32_t count)
{
    if (!m_enabled || count == 0)
        return;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        SParticle& p = particles[i];
        // Birth is recognised by the start time equalling `now`, so the emitter and the affectors
        // must be given the same time in one update.
        if (p.startTime == now)
            p.sizeVariation = drawParticleVariation(m_variation);
        // The variation is a percentage taken off: a target of 10 and a variation of 20 give 10 *
        // (1 - 0.2) = 8.
        const float base = m_targetSize * (1.0f - 0.01f * p.sizeVariation);
        p.size = base;
        const float age = static_cast<float>(now - p.startTime);
        if (m_growForTime > 0 && age < m_growForTime)
            p.size = base * age / m_growForTime;
        const float left = static_cast<float>(p.endTime - now);
        // The fade starts from `base` again and so replaces the growth where both spans overlap:
        // base 8 with 50 of 200 ms left gives 2.
        if (m_fadeForTime > 0 && left < m_fadeForTime)
            p.size = base * left / m_fadeForTime;
    }
}

void CParticleSizeAffector::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addFloat("TargetSize", m_targetSize, false);
    out->addFloat("Variation", m_variation, false);
    out->addFloat("GrowForTime", m_growForTime, false);
    out->addFloat("FadeForTime", m_fadeForTime, false);
}

int CParticleSizeAffector::deserializeAttributes(int startIndex, io::IAttributes* in,
                                                 io::SAttributeReadWriteOptions*)
{
    float* const fields[] = {&m_targetSize, &m_variation, &m_growForTime, &m_fadeForTime};
    const char* const names[] = {"TargetSize", "Variation", "GrowForTime", "FadeForTime"};
    int index = startIndex;
    // Stops at the first name that does not match; the remaining fields keep their values and
    // `index` stays on that attribute.
    for (int i = 0; i < 4 && isAttributeAt(in, index, names[i]); ++i)
        *fields[i] = in->getFloat(index++);
    if (m_variation > 0 && m_variation < 0.01f)
        os::Printer::logf(ELL_WARNING,
                          "Particle size affector: Variation %g is below 0.01, particles take none",
                          static_cast<double>(m_variation));
    return index;
}

} // namespace scene
} // namespace vitrel
