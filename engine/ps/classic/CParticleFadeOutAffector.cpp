/*
 * Recolours particles near the end of their life. affect works out each colour anew from
 * startColor and the time left, not from the current colour, so repeated calls don't add up.
 * Particles outside the fade window keep whatever colour they have. The attribute methods save and
 * load the two settings in one fixed order.
 */
#include "engine/ps/classic/CParticleFadeOutAffector.h"

#include "engine/ps/classic/ParticleAffectorSupport.h"

#include <algorithm>

namespace vitrel
{
namespace scene
{

namespace
{

// From 200 to 0 with w 0.25 gives 200 − 50 = 150.
std::uint32_t towards(std::uint32_t from, std::uint32_t to, float w)
{
    const float value = static_cast<float>(from) + w * (static_cast<float>(to) - static_cast<float>(from));
    return static_cast<std::uint32_t>(std::min(255.0f, std::max(0.0f, value)));
}

} // namespace

CParticleFadeOutAffector::CParticleFadeOutAffector(const video::SColor& targetColor,
                                                   std::uint32_t fadeOutTime)
    : m_targetColor(targetColor), m_fadeOutTime(fadeOutTime == 0 ? 1.0f : static_cast<float>(fadeOutTime))
{
}

void CParticleFadeOutAffector::affect(std::uint32_t now, SParticle* particles, std::uint32_t count)
{
    if (!m_enabled || count == 0)
        return;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        SParticle& p = particles[i];
        // Unsigned: once now is past endTime this wraps to a very large value, and the test below
        // skips the particle.
        const float left = static_cast<float>(p.endTime - now);
        if (!(left < m_fadeOutTime))
            continue;
        // With 250 ms left of 1000, w is 0.75. The divisor is above 0 here, since left is not
        // negative and yet smaller than it.
        const float w = 1.0f - std::min(1.0f, std::max(0.0f, left / m_fadeOutTime));
        const video::SColor& s = p.startColor;
        p.color = video::SColor(towards(s.getRed(), m_targetColor.getRed(), w),
                                towards(s.getGreen(), m_targetColor.getGreen(), w),
                                towards(s.getBlue(), m_targetColor.getBlue(), w),
                                towards(s.getAlpha(), m_targetColor.getAlpha(), w));
    }
}

void CParticleFadeOutAffector::serializeAttributes(io::IAttributes* out,
                                                   io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    out->addColor("TargetColor", m_targetColor, false);
    out->addFloat("FadeOutTime", m_fadeOutTime, false);
}

int CParticleFadeOutAffector::deserializeAttributes(int startIndex, io::IAttributes* in,
                                                    io::SAttributeReadWriteOptions*)
{
    int index = startIndex;
    // Stops at the first mismatch and answers the index not yet consumed; a colour already read
    // stays set.
    if (!isAttributeAt(in, index, "TargetColor"))
        return index;
    m_targetColor = in->getColor(index++);
    if (!isAttributeAt(in, index, "FadeOutTime"))
        return index;
    m_fadeOutTime = in->getFloat(index++);
    return index;
}

} // namespace scene
} // namespace vitrel
