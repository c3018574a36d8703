/*
 * Decides when the classic emitters emit, how many particles, and with what velocity, life and
 * colour. beginEmission comes first, since it fills the elapsed time and interval that amountFor
 * turns into a count; spread and finish then fill each particle. ElapsedTime is the only setting
 * these steps change. read leaves each minimum no larger than its maximum, which the remainder
 * draws rely on.
 */
#include "engine/ps/classic/CParticleEmitterBase.h"

#include "engine/io/IAttributes.h"
#include "engine/os/Randomizer.h"

#include <algorithm>
#include <cmath>

namespace vitrel
{
namespace scene
{

namespace
{

std::uint32_t draw()
{
    return static_cast<std::uint32_t>(os::Randomizer::rand());
}

/// (draw mod 2M) − M in 64 bits: a 32-bit 2M overflows for |M| ≥ 2^30.
double spreadAngle(std::int32_t maxAngle)
{
    // maxAngle must not be 0, which spread checks first, because range is a divisor. With maxAngle
    // 30 the range is 60 and a draw of 75 gives 15 − 30 = −15; non-negative draws give −30 to 29.
    const std::int64_t range = 2 * static_cast<std::int64_t>(maxAngle);
    const std::int64_t r = static_cast<std::int64_t>(os::Randomizer::rand());
    return static_cast<double>(r % range - maxAngle);
}

// d weighs the low end: low 100, high 200 and d 0.25 give 100 + 0.75 · 100 = 175. The clamp comes
// before the conversion because a negative float such as −5 has no defined unsigned value.
std::uint32_t blend(std::uint32_t low, std::uint32_t high, float d)
{
    const float value =
        static_cast<float>(low) + (1.0f - d) * (static_cast<float>(high) - static_cast<float>(low));
    return static_cast<std::uint32_t>(std::min(255.0f, std::max(0.0f, value)));
}

} // namespace

bool SParticleEmitterSettings::beginEmission(std::uint32_t timeSinceLastCall, float& elapsed, float& interval)
{
    ElapsedTime += timeSinceLastCall;
    float rate = static_cast<float>(MinParticlesPerSecond);
    // Equal rates skip the draw, as a remainder by 0 is undefined. With 5 and 10 the rate is 5 to
    // 9, the maximum itself excluded.
    if (MinParticlesPerSecond != MaxParticlesPerSecond)
        rate += static_cast<float>(draw() % (MaxParticlesPerSecond - MinParticlesPerSecond));
    interval = 1000.0f / rate;
    elapsed = static_cast<float>(ElapsedTime);
    // Time short of the interval stays in ElapsedTime, and the next call draws a new rate. With
    // both rates 0 the interval is infinite, so nothing is ever due.
    if (!(interval < elapsed))
        return false;
    ElapsedTime = 0;
    return true;
}

std::uint32_t SParticleEmitterSettings::amountFor(float elapsed, float interval) const
{
    const std::uint32_t cap = 2 * MaxParticlesPerSecond;
    // 250 ms at an interval of 100 gives 2.5 + 0.5, so 3 particles; 5000 ms would give 50, but a
    // maximum rate of 10 caps it at 20.
    const float amount = elapsed / interval + 0.5f;
    // Compared before the conversion, which is undefined beyond 32 bits.
    if (!(amount < static_cast<float>(cap)))
        return cap;
    return static_cast<std::uint32_t>(amount);
}

void SParticleEmitterSettings::spread(SParticle& p, const core::vector3d<float>& centre) const
{
    core::vector3d<float> v = Direction;
    if (MaxAngleDegrees != 0)
    {
        const double alpha = spreadAngle(MaxAngleDegrees);
        const double beta = spreadAngle(MaxAngleDegrees);
        const double gamma = spreadAngle(MaxAngleDegrees);
        v.rotateXYBy(alpha, centre);
        v.rotateYZBy(beta, centre);
        v.rotateXZBy(gamma, centre);
    }
    p.velocity = v;
    p.startVelocity = v;
}

void SParticleEmitterSettings::finish(SParticle& p, std::uint32_t now) const
{
    // Limits of 1000 and 3000 give a life of 1000 to 2999 ms; equal limits are split off to avoid
    // a remainder by 0.
    if (MinLifeTime == MaxLifeTime)
        p.endTime = now + MaxLifeTime;
    else
        p.endTime = now + MinLifeTime + draw() % (MaxLifeTime - MinLifeTime);
    // One d serves all four channels, so they move together between the two colours instead of
    // mixing independently.
    const float d = std::min(1.0f, std::max(0.0f, static_cast<float>(draw() % 100) * 0.01f));
    p.color = video::SColor(blend(MinStartColor.getRed(), MaxStartColor.getRed(), d),
                            blend(MinStartColor.getGreen(), MaxStartColor.getGreen(), d),
                            blend(MinStartColor.getBlue(), MaxStartColor.getBlue(), d),
                            blend(MinStartColor.getAlpha(), MaxStartColor.getAlpha(), d));
    p.startColor = p.color;
    p.startTime = now;
}

int SParticleEmitterSettings::read(io::IAttributes* in)
{
    Direction = in->getVector3d("Direction");
    const double length = std::sqrt(static_cast<double>(Direction.X) * Direction.X +
                                    static_cast<double>(Direction.Y) * Direction.Y +
                                    static_cast<double>(Direction.Z) * Direction.Z);
    if (length == 0)
        Direction = core::vector3d<float>(0, 0.01f, 0);
    MinParticlesPerSecond = static_cast<std::uint32_t>(in->getInt("MinParticlesPerSecond"));
    MaxParticlesPerSecond = static_cast<std::uint32_t>(in->getInt("MaxParticlesPerSecond"));
    if (MinParticlesPerSecond == 0)
        MinParticlesPerSecond = 1;
    // A negative maximum becomes a huge unsigned number and ends at 200. The maximum is settled
    // before the minimum is lowered to it: a minimum of −1 with a maximum of 50 gives 50 and 50.
    if (MaxParticlesPerSecond == 0)
        MaxParticlesPerSecond = 1;
    else if (MaxParticlesPerSecond > 199)
        MaxParticlesPerSecond = 200;
    if (MinParticlesPerSecond > MaxParticlesPerSecond)
        MinParticlesPerSecond = MaxParticlesPerSecond;
    MinStartColor = in->getColor("MinStartColor");
    MaxStartColor = in->getColor("MaxStartColor");
    MinLifeTime = static_cast<std::uint32_t>(in->getInt("MinLifeTime"));
    MaxLifeTime = static_cast<std::uint32_t>(in->getInt("MaxLifeTime"));
    MaxAngleDegrees = in->getInt("MaxAngleDegrees");
    if (MaxLifeTime < MinLifeTime)
        MaxLifeTime = MinLifeTime;
    return in->findAttribute("MaxAngleDegrees");
}

// Uses the names that read looks up, so a rename must be made in both.
void SParticleEmitterSettings::write(io::IAttributes* out) const
{
    out->addVector3d("Direction", Direction, false);
    out->addInt("MinParticlesPerSecond", static_cast<int>(MinParticlesPerSecond), false);
    out->addInt("MaxParticlesPerSecond", static_cast<int>(MaxParticlesPerSecond), false);
    out->addColor("MinStartColor", MinStartColor, false);
    out->addColor("MaxStartColor", MaxStartColor, false);
    out->addInt("MinLifeTime", static_cast<int>(MinLifeTime), false);
    out->addInt("MaxLifeTime", static_cast<int>(MaxLifeTime), false);
    out->addInt("MaxAngleDegrees", MaxAngleDegrees, false);
}

} // namespace scene
} // namespace vitrel
