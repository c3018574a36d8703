#pragma once

#include "engine/core/SAllocator.h"
#include "engine/ps/classic/IParticleEmitter.h"

#include <cstdint>
#include <vector>

namespace vitrel
{
namespace scene
{

/// The settings every classic emitter holds and the steps they share. Every random quantity comes
/// from `os::Randomizer::rand`, in the order the steps are called.
struct SParticleEmitterSettings
{
    core::vector3d<float> Direction;
    std::uint32_t MinParticlesPerSecond = 0;
    std::uint32_t MaxParticlesPerSecond = 0;
    video::SColor MinStartColor;
    video::SColor MaxStartColor;
    std::uint32_t MinLifeTime = 0;
    std::uint32_t MaxLifeTime = 0;
    std::int32_t MaxAngleDegrees = 0;
    /// Milliseconds accumulated since the last emitting call.
    std::uint32_t ElapsedTime = 0;

    /// Adds `timeSinceLastCall`, draws the rate and, when a particle is due, answers true with
    /// the accumulated time in `elapsed` and the interval in `interval`, resetting the
    /// accumulator.
    bool beginEmission(std::uint32_t timeSinceLastCall, float& elapsed, float& interval);
    /// How many particles a shape emits for `elapsed` ms at `interval`: rounded, at most twice
    /// the maximum rate.
    std::uint32_t amountFor(float elapsed, float interval) const;
    /// Velocity and start velocity: the direction spread by up to `MaxAngleDegrees` (three draws
    /// when it is not 0), turned about `centre`.
    void spread(SParticle& p, const core::vector3d<float>& centre) const;
    /// End time, colour, start colour and start time of a particle born at `now`.
    void finish(SParticle& p, std::uint32_t now) const;

    /// Reads "Direction" to "MaxAngleDegrees" by name, mending a zero direction and zero or
    /// excessive rates; answers the index of "MaxAngleDegrees" (−1 when absent).
    int read(io::IAttributes* in);
    /// Writes "Direction" to "MaxAngleDegrees".
    void write(io::IAttributes* out) const;
};

/// The emitter settings behind an emitter interface `I`, with their accessors.
template <class I>
class CParticleEmitterBase : public I
{
public:
    CParticleEmitterBase(const core::vector3d<float>& direction, std::uint32_t minParticlesPerSecond,
                         std::uint32_t maxParticlesPerSecond, const video::SColor& minStartColor,
                         const video::SColor& maxStartColor, std::uint32_t minLifeTime,
                         std::uint32_t maxLifeTime, std::int32_t maxAngleDegrees)
    {
        m_settings.Direction = direction;
        m_settings.MinParticlesPerSecond = minParticlesPerSecond;
        m_settings.MaxParticlesPerSecond = maxParticlesPerSecond;
        m_settings.MinStartColor = minStartColor;
        m_settings.MaxStartColor = maxStartColor;
        m_settings.MinLifeTime = minLifeTime;
        m_settings.MaxLifeTime = maxLifeTime;
        m_settings.MaxAngleDegrees = maxAngleDegrees;
    }

    void setDirection(const core::vector3d<float>& direction) override { m_settings.Direction = direction; }
    void setMinParticlesPerSecond(std::uint32_t rate) override { m_settings.MinParticlesPerSecond = rate; }
    void setMaxParticlesPerSecond(std::uint32_t rate) override { m_settings.MaxParticlesPerSecond = rate; }
    void setMinStartColor(const video::SColor& color) override { m_settings.MinStartColor = color; }
    void setMaxStartColor(const video::SColor& color) override { m_settings.MaxStartColor = color; }
    const core::vector3d<float>& getDirection() const override { return m_settings.Direction; }
    std::uint32_t getMinParticlesPerSecond() const override { return m_settings.MinParticlesPerSecond; }
    std::uint32_t getMaxParticlesPerSecond() const override { return m_settings.MaxParticlesPerSecond; }
    const video::SColor& getMinStartColor() const override { return m_settings.MinStartColor; }
    const video::SColor& getMaxStartColor() const override { return m_settings.MaxStartColor; }

    virtual std::uint32_t getMinLifeTime() const { return m_settings.MinLifeTime; }
    virtual std::uint32_t getMaxLifeTime() const { return m_settings.MaxLifeTime; }
    virtual std::int32_t getMaxAngleDegrees() const { return m_settings.MaxAngleDegrees; }

protected:
    using ParticleArray = std::vector<SParticle, core::SAllocator<SParticle, 0>>;

    /// The emission step of the shapes: `position(p)` places each new particle before its
    /// velocity, life and colour are drawn; the spread turns about `centre`.
    template <class Position>
    std::uint32_t emitShape(std::uint32_t now, std::uint32_t timeSinceLastCall, SParticle*& outArray,
                            const core::vector3d<float>& centre, Position position)
    {
        float elapsed = 0;
        float interval = 0;
        if (!m_settings.beginEmission(timeSinceLastCall, elapsed, interval))
            return 0;
        m_particles.clear();
        const std::uint32_t amount = m_settings.amountFor(elapsed, interval);
        for (std::uint32_t i = 0; i < amount; ++i)
        {
            SParticle p;
            position(p);
            m_settings.spread(p, centre);
            m_settings.finish(p, now);
            m_particles.push_back(p);
        }
        outArray = m_particles.empty() ? nullptr : m_particles.data();
        return static_cast<std::uint32_t>(m_particles.size());
    }

    SParticleEmitterSettings m_settings;
    ParticleArray m_particles;
};

} // namespace scene
} // namespace vitrel
