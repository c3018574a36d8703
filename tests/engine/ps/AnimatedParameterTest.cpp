#include "engine/ps/PSParticleSystems.h"
#include "tests/engine/collada/AnimationFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace vitrel
{
namespace ps
{
namespace
{

/// A float animation (a particle-parameter channel) from 0 at 0 ms to 2 at 1000 ms, linear.
const test::LoadedAnimations& rampAnimation()
{
    static const test::LoadedAnimations loaded = []
    {
        test::AnimationSetup ramp = test::AnimationSetup().msKeys({0, 1000}).keys(std::vector<float>{0, 2});
        ramp.type = 28;
        return test::LoadedAnimations({ramp});
    }();
    return loaded;
}

PAnimationRef rampRef()
{
    const collada::SAnimationAccessor a = rampAnimation().accessor(0, nullptr);
    PAnimationRef ref;
    ref.Animation = a.Animation;
    ref.Track = a.Track;
    return ref;
}

TEST(AnimatedParameterTest, SizeScaleOverLifeSamplesTheAnimationAtTheNormalisedAge)
{
    std::unique_ptr<IParticleSystem<VNPSParticle>> system(createVNPSParticleSystem(true));
    system->setParameter<float>("Life", 2.0f);
    system->setParameter<float>("TargetSize", 3.0f);
    system->setParameter<std::int32_t>("SizeScaleOverLife", 1);
    system->setParameter("SizeScaleTrack", rampRef());
    system->AnimationData = rampAnimation().data(0);
    system->init();
    system->update(1.0f);
    ASSERT_EQ(system->Particles.size(), 1u);
    // Age 1 of 2: sampled at 1000 × 0.5 = 500 ms, the ramp's 1.0; size = 1.0 × base size 3.
    EXPECT_FLOAT_EQ(system->Particles[0].Size, 3.0f);
    system->update(1.5f);
    EXPECT_FLOAT_EQ(system->Particles[0].Size, 4.5f) << "750 ms: 1.5 × 3";

    // The flag off: the constant, though the animation is bound.
    system->setParameter<std::int32_t>("SizeScaleOverLife", 0);
    system->setParameter<float>("SizeScale", 0.25f);
    system->update(1.75f);
    EXPECT_FLOAT_EQ(system->Particles[0].Size, 0.75f);

    // No animation data: the prepared value 0, nothing read.
    system->setParameter<std::int32_t>("SizeScaleOverLife", 1);
    system->AnimationData = nullptr;
    system->update(1.8f);
    EXPECT_EQ(system->Particles[0].Size, 0.0f);
}

// A colour track is sampled at the particle's age plus its offset, in whole milliseconds. An
// offset of a billion seconds lies far past the track's end: the last key holds, as at any time
// beyond the end (a time beyond what a millisecond count holds is held to the largest one). The
// ramp writes a float, read back from the four colour bytes.
TEST(AnimatedParameterTest, ColourTimesBeyondTheMillisecondRangeHoldTheLastKey)
{
    struct Case
    {
        float offset;
        float expected;
    };
    // The particle is 1 s old when sampled: −0.75 s gives 250 ms on the ramp (0.5).
    const Case cases[] = {{-0.75f, 0.5f}, {5.0f, 2.0f}, {1e9f, 2.0f}};
    for (const Case& c : cases)
    {
        std::unique_ptr<IParticleSystem<SParticle>> system(createSParticleSystem(true));
        system->setParameter<float>("Life", 100.0f);
        system->setParameter<std::int32_t>("AnimKeyMappingType", 0);
        system->setParameter<float>("AnimOffset", c.offset);
        system->setParameter("DiffuseColorTrack", rampRef());
        system->AnimationData = rampAnimation().data(0);
        system->init();
        system->update(1.0f);
        ASSERT_EQ(system->Particles.size(), 1u);
        float sampled;
        std::memcpy(&sampled, &system->Particles[0].Color, sizeof sampled);
        EXPECT_FLOAT_EQ(sampled, c.expected) << "offset " << c.offset;
    }
}

} // namespace
} // namespace ps
} // namespace vitrel
