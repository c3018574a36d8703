#pragma once

#include "game/fx/IFpsParticleBoxEmitter.h"

struct SFpsParticle;

/// The box emitter of the game particle systems: particles start at random points of a box, at a
/// rate drawn anew on each call, with the direction spread by three random angles and a random
/// life, size, speed, start colour and fixed quad rotation. Every random value comes from the
/// engine randomizer, in a fixed order per particle.
class CFpsParticleBoxEmitter : public IFpsParticleBoxEmitter
{
public:
    /// Stores every value; `width` and `height` are kept truncated to whole units.
    CFpsParticleBoxEmitter(const vitrel::core::aabbox3d<vitrel::f32>& box,
                           const vitrel::core::vector3d<vitrel::f32>& direction, vitrel::u32 speedVariation,
                           vitrel::u32 minParticlesPerSecond, vitrel::u32 maxParticlesPerSecond,
                           vitrel::f32 width, vitrel::f32 height, vitrel::s32 sizeVariation,
                           vitrel::video::SColor minStartColor, vitrel::video::SColor maxStartColor,
                           vitrel::u32 minLifeTime, vitrel::u32 maxLifeTime, vitrel::s32 maxAngleDegreesXY,
                           vitrel::s32 maxAngleDegreesYZ, vitrel::s32 maxAngleDegreesXZ,
                           vitrel::s32 initialRotMin, vitrel::s32 initialRotMax);

    /// Adds `timeSinceLastCall` to the accumulated time; once it passes the interval of the rate
    /// drawn for this call, emits the whole intervals it holds (rounded, at most twice the
    /// maximum rate and at most the free pool slots) and drops the rest of the time.
    vitrel::u32 emitt(vitrel::u32 now, vitrel::u32 timeSinceLastCall, CParticleArray& particles,
                      vitrel::s32 orientation) override;

    void setDirection(const vitrel::core::vector3d<vitrel::f32>& newDirection) override
    {
        direction = newDirection;
    }
    void setMinParticlesPerSecond(vitrel::u32 count) override { minParticlesPerSecond = count; }
    void setMaxParticlesPerSecond(vitrel::u32 count) override { maxParticlesPerSecond = count; }
    void setMinStartColor(const vitrel::video::SColor& color) override { minStartColor = color; }
    void setMaxStartColor(const vitrel::video::SColor& color) override { maxStartColor = color; }
    const vitrel::core::vector3d<vitrel::f32>& getDirection() const override { return direction; }
    vitrel::u32 getMinParticlesPerSecond() const override { return minParticlesPerSecond; }
    vitrel::u32 getMaxParticlesPerSecond() const override { return maxParticlesPerSecond; }
    const vitrel::video::SColor& getMinStartColor() const override { return minStartColor; }
    const vitrel::video::SColor& getMaxStartColor() const override { return maxStartColor; }
    void setMaxAngleDegreesXY(vitrel::s32 degrees) override { maxAngleDegreesXY = degrees; }
    void setMaxAngleDegreesYZ(vitrel::s32 degrees) override { maxAngleDegreesYZ = degrees; }
    void setMaxAngleDegreesXZ(vitrel::s32 degrees) override { maxAngleDegreesXZ = degrees; }
    void setInitialRotMin(vitrel::s32 degrees) override { initialRotMin = degrees; }
    void setInitialRotMax(vitrel::s32 degrees) override { initialRotMax = degrees; }
    vitrel::s32 getMaxAngleDegreesXY() const override { return maxAngleDegreesXY; }
    vitrel::s32 getMaxAngleDegreesYZ() const override { return maxAngleDegreesYZ; }
    vitrel::s32 getMaxAngleDegreesXZ() const override { return maxAngleDegreesXZ; }
    vitrel::s32 getInitialRotMin() const override { return initialRotMin; }
    vitrel::s32 getInitialRotMax() const override { return initialRotMax; }
    /// (min + max) / 2 per axis.
    vitrel::core::vector3d<vitrel::f32> getCenter() const override;

    void Reset() override { m_timeAccumulated = 0; }
    /// Writes the 96-byte record: box centre and size, direction, speed variation, rates, width
    /// and height (as floats), size variation, start colours, lives, spreads and rotation bounds.
    void Serialize(CMemoryStream& stream) const override;
    /// Reads the 96-byte record; the box becomes centre ∓ size / 2. The accumulated time is kept.
    void Deserialize(CMemoryStream& stream) override;

    void setBox(const vitrel::core::aabbox3d<vitrel::f32>& newBox) override { box = newBox; }
    const vitrel::core::aabbox3d<vitrel::f32>& getBox() const override { return box; }

    /// Percent of extra speed, drawn from 0 to the value − 1.
    virtual void setSpeedVariation(vitrel::u32 percent) { speedVariation = percent; }
    virtual void setParticleWidth(vitrel::u32 width) { particleWidth = width; }
    virtual void setParticleHeight(vitrel::u32 height) { particleHeight = height; }
    /// Percent of size change, drawn from −value to value − 1.
    virtual void setSizeVariation(vitrel::s32 percent) { sizeVariation = percent; }
    virtual vitrel::u32 getSpeedVariation() const { return speedVariation; }
    virtual vitrel::u32 getParticleWidth() const { return particleWidth; }
    virtual vitrel::u32 getParticleHeight() const { return particleHeight; }
    virtual vitrel::s32 getSizeVariation() const { return sizeVariation; }
    /// Life of a new particle, ms.
    virtual void setMinLifeTime(vitrel::u32 ms) { minLifeTime = ms; }
    virtual void setMaxLifeTime(vitrel::u32 ms) { maxLifeTime = ms; }
    virtual vitrel::u32 getMinLifeTime() const { return minLifeTime; }
    virtual vitrel::u32 getMaxLifeTime() const { return maxLifeTime; }

private:
    /// Fills a fresh record taken from the pool, drawing its random values in their fixed order.
    void initParticle(SFpsParticle& particle, vitrel::u32 now) const;

    vitrel::core::aabbox3d<vitrel::f32> box;
    vitrel::core::vector3d<vitrel::f32> direction;
    vitrel::u32 speedVariation;
    vitrel::u32 minParticlesPerSecond;
    vitrel::u32 maxParticlesPerSecond;
    vitrel::u32 particleWidth;
    vitrel::u32 particleHeight;
    vitrel::s32 sizeVariation;
    vitrel::video::SColor minStartColor;
    vitrel::video::SColor maxStartColor;
    vitrel::u32 minLifeTime;
    vitrel::u32 maxLifeTime;
    /// ms since the last emission; 0 after `Reset`.
    vitrel::u32 m_timeAccumulated = 0;
    vitrel::s32 maxAngleDegreesXY;
    vitrel::s32 maxAngleDegreesYZ;
    vitrel::s32 maxAngleDegreesXZ;
    vitrel::s32 initialRotMin;
    vitrel::s32 initialRotMax;
};
