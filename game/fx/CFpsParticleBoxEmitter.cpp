/*
 * Spawns particles at random points in a box, at a rate drawn between two limits, and gives each
 * its starting size, rotation, direction, lifetime, colour and speed. emitt gathers elapsed time
 * until more than one interval has passed, then takes particles from the array and has
 * initParticle fill them. The draws come from one shared random generator, so adding, removing or
 * reordering one changes the values that later draws receive. Serialize and Deserialize must list
 * the fields in the same order.
 */
#include "game/fx/CFpsParticleBoxEmitter.h"

#include "engine/io/CMemoryStream.h"
#include "engine/os/Randomizer.h"
#include "game/fx/CParticleArray.h"
#include "game/fx/FpsParticleRecord.h"

#include <algorithm>
#include <cmath>

using namespace FpsParticleRecord;
using vitrel::f32;
using vitrel::s32;
using vitrel::s64;
using vitrel::u32;
using vitrel::u64;
using vitrel::core::aabbox3d;
using vitrel::core::vector3d;
using vitrel::os::Randomizer;
using vitrel::video::SColor;

namespace
{

u32 RandomU32()
{
    return static_cast<u32>(Randomizer::rand());
}

/// The box minimum plus a draw reduced into the extent. A flat axis has no room: the particle
/// starts on the minimum (the draw is still taken so the later draws keep their order).
f32 RandomOnAxis(f32 minimum, f32 extent)
{
    const f32 r = static_cast<f32>(Randomizer::rand());
    if (extent == 0.0f)
        return minimum;
    // A draw of 1234 over an extent of 100 lands 34 above the minimum. With an extent of 0, fmod
    // would give NaN, hence the return above.
    return minimum + std::fmod(r, extent);
}

/// A whole-degree angle from −maxDegrees to maxDegrees − 1.
double RandomSpread(s32 maxDegrees)
{
    // Doubling in 64 bits keeps a large angle from overflowing. For 30 degrees the range is 60,
    // and a draw of 0 to 59 becomes −30 to 29.
    const s64 range = 2 * static_cast<s64>(maxDegrees);
    return static_cast<double>(RandomMod(range) - maxDegrees);
}

u32 Channel(u32 from, u32 to, f32 t)
{
    const f32 from_f = static_cast<f32>(from);
    const f32 value = from_f + t * (static_cast<f32>(to) - from_f);
    // The clamp comes before the conversion because a negative float has no defined u32 value.
    // From 100 to 200 at t = 0.25 gives 125.
    return static_cast<u32>(std::min(std::max(value, 0.0f), 255.0f));
}

} // namespace

// Width and height are held as whole numbers, so a fraction passed in does not survive, and
// Serialize writes whole values as floats.
CFpsParticleBoxEmitter::CFpsParticleBoxEmitter(const aabbox3d<f32>& box, const vector3d<f32>& direction,
                                               u32 speedVariation, u32 minParticlesPerSecond,
                                               u32 maxParticlesPerSecond, f32 width, f32 height,
                                               s32 sizeVariation, SColor minStartColor, SColor maxStartColor,
                                               u32 minLifeTime, u32 maxLifeTime, s32 maxAngleDegreesXY,
                                               s32 maxAngleDegreesYZ, s32 maxAngleDegreesXZ,
                                               s32 initialRotMin, s32 initialRotMax)
    : box(box), direction(direction), speedVariation(speedVariation),
      minParticlesPerSecond(minParticlesPerSecond), maxParticlesPerSecond(maxParticlesPerSecond),
      particleWidth(SaturateToU32(width)), particleHeight(SaturateToU32(height)),
      sizeVariation(sizeVariation), minStartColor(minStartColor), maxStartColor(maxStartColor),
      minLifeTime(minLifeTime), maxLifeTime(maxLifeTime), maxAngleDegreesXY(maxAngleDegreesXY),
      maxAngleDegreesYZ(maxAngleDegreesYZ), maxAngleDegreesXZ(maxAngleDegreesXZ),
      initialRotMin(initialRotMin), initialRotMax(initialRotMax)
{
}

vector3d<f32> CFpsParticleBoxEmitter::getCenter() const
{
    return (box.MinEdge + box.MaxEdge) / 2.0f;
}

u32 CFpsParticleBoxEmitter::emitt(u32 now, u32 timeSinceLastCall, CParticleArray& particles, s32 orientation)
{
    m_timeAccumulated += timeSinceLastCall;

    u32 perSecond = minParticlesPerSecond;
    // The upper limit is not drawn: 10 and 20 give 10 to 19. Equal limits must skip this line,
    // since the modulo would divide by 0.
    if (minParticlesPerSecond != maxParticlesPerSecond)
        perSecond = minParticlesPerSecond + RandomU32() % (maxParticlesPerSecond - minParticlesPerSecond);
    // A rate of 0 has an infinite interval: nothing is ever due and the time keeps accumulating.
    if (perSecond == 0)
        return 0;
    // At 50 per second the interval is 20 ms. A first call with 16 ms emits nothing; a second
    // brings the total to 32 ms, and 32 / 20 + 0.5 = 2.1 makes 2 particles.
    const f32 interval = 1000.0f / static_cast<f32>(perSecond);
    const f32 accumulated = static_cast<f32>(m_timeAccumulated);
    if (!(accumulated > interval))
        return 0;

    // Whole intervals, rounded; the fraction of an interval is dropped with the time.
    u64 amount = SaturateToU32(accumulated / interval + 0.5f);
    // Cleared before the limits below are applied, so particles they cut off are not made up for
    // later.
    m_timeAccumulated = 0;
    // One call emits at most two seconds' worth at the top rate, which keeps a long pause from
    // releasing a flood. The 64-bit product cannot wrap.
    amount = std::min(amount, 2 * static_cast<u64>(maxParticlesPerSecond));
    amount = std::min(amount, static_cast<u64>(CParticleArray::getAvailable()));

    u32 emitted = 0;
    for (; emitted < amount; ++emitted)
    {
        SFpsParticle* particle = particles.addNew();
        // The array can still refuse a particle, so the loop ends early and the count returned
        // covers only those really added.
        if (!particle)
            break;
        initParticle(*particle, now);
    }
    return emitted;
}

void CFpsParticleBoxEmitter::initParticle(SFpsParticle& particle, u32 now) const
{
    const vector3d<f32> extent = box.MaxEdge - box.MinEdge;
    particle.position.X = RandomOnAxis(box.MinEdge.X, extent.X);
    particle.position.Y = RandomOnAxis(box.MinEdge.Y, extent.Y);
    particle.position.Z = RandomOnAxis(box.MinEdge.Z, extent.Z);

    particle.startTime = now;
    particle.velocity = direction;
    particle.size.Width = static_cast<f32>(particleWidth);
    particle.size.Height = static_cast<f32>(particleHeight);
    particle.spinAngle = 0.0f;

    // Equal limits need no draw and would leave a range of 0. Otherwise the upper limit is left
    // out: 0 and 90 give 0 to 89.
    if (initialRotMin == initialRotMax)
        particle.initialRotation = static_cast<f32>(initialRotMin);
    else
        particle.initialRotation = static_cast<f32>(
            initialRotMin + RandomMod(static_cast<s64>(initialRotMax) - static_cast<s64>(initialRotMin)));

    if (sizeVariation != 0)
    {
        // One percentage serves both sides and keeps their ratio. With a variation of 20, v runs
        // from −20 to 19, and −20 turns a width of 50 into 40.
        const f32 v = static_cast<f32>(RandomMod(2 * static_cast<s64>(sizeVariation)) - sizeVariation);
        particle.size.Width += particle.size.Width * v / 100.0f;
        particle.size.Height += particle.size.Height * v / 100.0f;
    }

    // The rotations act one after another on the same vector, so their order affects the final
    // direction. A zero angle skips its draw as well as its rotation.
    vector3d<f32> spread = direction;
    if (maxAngleDegreesXY != 0)
        spread.rotateXYBy(RandomSpread(maxAngleDegreesXY));
    if (maxAngleDegreesYZ != 0)
        spread.rotateYZBy(RandomSpread(maxAngleDegreesYZ));
    if (maxAngleDegreesXZ != 0)
        spread.rotateXZBy(RandomSpread(maxAngleDegreesXZ));
    particle.velocity = spread;

    // Equal limits would make the modulo divide by 0. Otherwise 1000 and 3000 give a life of 1000
    // to 2999 ms.
    if (minLifeTime == maxLifeTime)
        particle.endTime = now + maxLifeTime;
    else
        particle.endTime = now + minLifeTime + RandomU32() % (maxLifeTime - minLifeTime);

    // One t for all four channels keeps the colour on the line between the start colours; t is
    // never 0, so the minimum colour itself never comes out.
    const f32 f = std::min(std::max(static_cast<f32>(RandomU32() % 100u) / 100.0f, 0.0f), 1.0f);
    const f32 t = 1.0f - f;
    particle.color = SColor(Channel(minStartColor.getRed(), maxStartColor.getRed(), t),
                            Channel(minStartColor.getGreen(), maxStartColor.getGreen(), t),
                            Channel(minStartColor.getBlue(), maxStartColor.getBlue(), t),
                            Channel(minStartColor.getAlpha(), maxStartColor.getAlpha(), t));
    particle.startColor = particle.color;

    if (speedVariation != 0)
    {
        // A percent of extra speed, from 0 to speedVariation − 1.
        const f32 extra = static_cast<f32>(RandomU32() % speedVariation) / 100.0f;
        // Scaling the whole vector keeps the spread direction and changes only its length: with a
        // variation of 50, a speed of 10 reaches at most 14.9.
        particle.velocity += particle.velocity * extra;
    }
    // Copied last, so it includes both the spread and the extra speed.
    particle.startVelocity = particle.velocity;
}

void CFpsParticleBoxEmitter::Serialize(CMemoryStream& stream) const
{
    // The box is stored as centre and extent, not as its two edges.
    stream.Write(getCenter());
    stream.Write(box.MaxEdge - box.MinEdge);
    stream.Write(direction);
    stream.WriteInt(static_cast<s32>(speedVariation));
    stream.WriteInt(static_cast<s32>(minParticlesPerSecond));
    stream.WriteInt(static_cast<s32>(maxParticlesPerSecond));
    stream.WriteFloat(static_cast<f32>(particleWidth));
    stream.WriteFloat(static_cast<f32>(particleHeight));
    stream.WriteInt(sizeVariation);
    WriteColor(stream, minStartColor);
    WriteColor(stream, maxStartColor);
    stream.WriteInt(static_cast<s32>(minLifeTime));
    stream.WriteInt(static_cast<s32>(maxLifeTime));
    stream.WriteInt(maxAngleDegreesXY);
    stream.WriteInt(maxAngleDegreesYZ);
    stream.WriteInt(maxAngleDegreesXZ);
    stream.WriteInt(initialRotMin);
    stream.WriteInt(initialRotMax);
}

void CFpsParticleBoxEmitter::Deserialize(CMemoryStream& stream)
{
    vector3d<f32> centre;
    vector3d<f32> extent;
    stream.Read(centre);
    stream.Read(extent);
    // Half the extent goes to either side of the centre: centre 5 and extent 10 on an axis give
    // edges 0 and 10.
    const vector3d<f32> half = extent / 2.0f;
    box = aabbox3d<f32>(centre - half, centre + half);
    stream.Read(direction);
    speedVariation = static_cast<u32>(stream.ReadInt());
    minParticlesPerSecond = static_cast<u32>(stream.ReadInt());
    maxParticlesPerSecond = static_cast<u32>(stream.ReadInt());
    // Converted as in the constructor, so loaded sizes are whole numbers too.
    particleWidth = SaturateToU32(stream.ReadFloat());
    particleHeight = SaturateToU32(stream.ReadFloat());
    sizeVariation = stream.ReadInt();
    minStartColor = ReadColor(stream);
    maxStartColor = ReadColor(stream);
    minLifeTime = static_cast<u32>(stream.ReadInt());
    maxLifeTime = static_cast<u32>(stream.ReadInt());
    maxAngleDegreesXY = stream.ReadInt();
    maxAngleDegreesYZ = stream.ReadInt();
    maxAngleDegreesXZ = stream.ReadInt();
    initialRotMin = stream.ReadInt();
    initialRotMax = stream.ReadInt();
}
