#include "engine/ps/PSParticleSystems.h"
#include "tests/engine/collada/AnimationFixture.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace ps
} // namespace vitrel
