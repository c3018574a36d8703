/*
 * Emits particles spread through an axis-aligned box and stores the box with the emitter's
 * settings. Emission goes through the shared shape routine, to which this class supplies only the
 * placing of a particle. Saving and loading keep the box's size but not its position.
 */
#include "engine/ps/classic/CParticleBoxEmitter.h"

#include "engine/io/IAttributes.h"
#include "engine/ps/classic/ParticleShapeDraws.h"

namespace vitrel
{
namespace scene
{

CParticleBoxEmitter::CParticleBoxEmitter(const core::aabbox3d<float>& box,
                                         const core::vector3d<float>& direction,
                                         std::uint32_t minParticlesPerSecond,
                                         std::uint32_t maxParticlesPerSecond, video::SColor minStartColor,
                                         video::SColor maxStartColor, std::uint32_t minLifeTime,
                                         std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees)
    : CParticleEmitterBase(direction, minParticlesPerSecond, maxParticlesPerSecond, minStartColor,
                           maxStartColor, minLifeTime, maxLifeTime, maxAngleDegrees),
      m_box(box)
{
}

std::uint32_t CParticleBoxEmitter::emitt(std::uint32_t now, std::uint32_t timeSinceLastCall,
                                         SParticle*& outArray)
{
    return emitShape(now, timeSinceLastCall, outArray, core::vector3d<float>(),
                     [this](SParticle& p)
                     {
                         // Taken from the current box for each placed particle; the draws are
                         // offsets from the minimum edge, one per axis.
                         const core::vector3d<float> extent = m_box.MaxEdge - m_box.MinEdge;
                         p.position.X = m_box.MinEdge.X + drawWithin(extent.X);
                         p.position.Y = m_box.MinEdge.Y + drawWithin(extent.Y);
                         p.position.Z = m_box.MinEdge.Z + drawWithin(extent.Z);
                     });
}

void CParticleBoxEmitter::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions*) const
{
    if (!out)
        return;
    // A box from 2 to 6 on X is written as 2 and comes back as -2 to 2.
    out->addVector3d("Box", (m_box.MaxEdge - m_box.MinEdge) * 0.5f, false);
    m_settings.write(out);
}

int CParticleBoxEmitter::deserializeAttributes(int, io::IAttributes* in, io::SAttributeReadWriteOptions*)
{
    // A null source returns -1 before anything changes, so the box and settings stay as they were.
    if (!in)
        return -1;
    core::vector3d<float> half = in->getVector3d("Box");
    // The negated test catches zero, negative and NaN alike. A flat axis written as 0 therefore
    // loads with half extent 1, which makes it 2 units wide.
    if (!(half.X > 0))
        half.X = 1;
    if (!(half.Y > 0))
        half.Y = 1;
    if (!(half.Z > 0))
        half.Z = 1;
    m_box.MinEdge = -half;
    m_box.MaxEdge = half;
    return m_settings.read(in);
}

} // namespace scene
} // namespace vitrel
