/*
 * Checks that a decal component scales its owner object from a start scale towards a target once
 * it is activated. Records are written to bytes and read back through a memory stream, so loading
 * is covered along with growth. In the growth tests Load and Init come before Activate, and each
 * Update then adds speed times elapsed time. The result is read from the owner's scale, not from
 * the decal.
 */
#include "engine/io/CMemoryStream.h"
#include "game/actors/CAnimationComponent.h"
#include "game/fx/CDecalComponent.h"
#include "game/objects/CComponentDecal.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GenerateComponentTemplate.h"
#include "tests/engine/video/LogCapture.h"
#include "tools/gol/DecalRecordWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using testsupport::DecalRecord;

namespace
{

class DecalComponentTest : public ::testing::Test
{
protected:
    /// A decal of `record` read from its own stream, initialised.
    std::unique_ptr<CDecalComponent> Make(const DecalRecord& record)
    {
        const std::vector<std::uint8_t> bytes = record.Write().Data();
        CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
        auto decal = std::make_unique<CDecalComponent>(&m_owner);
        decal->Load(&stream);
        decal->Init();
        return decal;
    }

    float Scale() const { return m_owner.GetScale().X; }

    /// Updates by 100 ms until the scale stops changing; the scales after each update that
    /// changed it.
    std::vector<float> Grow()
    {
        std::vector<float> scales;
        // The limit of 100 updates, ten seconds of growth, ends the loop even if the scale never
        // settles.
        for (int i = 0; i < 100; ++i)
        {
            const float before = Scale();
            m_decal->Update(100);
            if (Scale() == before)
                break;
            scales.push_back(Scale());
        }
        return scales;
    }

    // Declared before the decal, so it is destroyed after it and outlives the component that was
    // given its address.
    CGameObject m_owner{1};
    std::unique_ptr<CDecalComponent> m_decal;
};

DecalRecord Growing(float start, float target, int growMs)
{
    DecalRecord record;
    record.startScale = start;
    // Equal minimum and maximum leave only one value to choose, so the tests can expect exact
    // targets and speeds.
    record.targetScaleMin = target;
    record.targetScaleMax = target;
    record.growTimeMin = growMs;
    record.growTimeMax = growMs;
    return record;
}

} // namespace

TEST_F(DecalComponentTest, HiddenUntilActivatedThenGrowsPastTheTargetAndStops)
{
    m_decal = Make(Growing(0.2f, 1.0f, 500));
    EXPECT_FALSE(m_owner.IsEnabled());
    EXPECT_FALSE(m_owner.IsVisible());
    // (1.0 − 0.2) / 0.5 s = 1.6 per second, or 0.16 for an update of 100 ms.
    EXPECT_FLOAT_EQ(m_decal->GetGrowSpeed(), 1.6f);
    m_decal->Activate();
    EXPECT_TRUE(m_owner.IsEnabled());
    EXPECT_EQ(m_owner.GetScale(), CGameObject::vector3df(0.2f, 0.2f, 0.2f));

    const std::vector<float> scales = Grow();
    // Five steps of 0.16 lead from 0.2 to 1.0, but float rounding can leave the fifth just below
    // 1, and then a sixth follows.
    ASSERT_GE(scales.size(), 5u);
    ASSERT_LE(scales.size(), 6u) << "the last step may pass 1 by rounding, never more";
    const float expected[] = {0.36f, 0.52f, 0.68f, 0.84f, 1.0f};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(scales[i], expected[i], 1e-5f) << i;
    EXPECT_GE(scales.back(), 1.0f);
    for (std::size_t i = 0; i + 1 < scales.size(); ++i)
        EXPECT_LT(scales[i], 1.0f) << "growth stops after the update that reaches or passes 1";
    EXPECT_EQ(m_owner.GetScale().Y, m_owner.GetScale().X);
}

TEST_F(DecalComponentTest, SetScaleTargetMultipliesTheTargetButNotTheSpeed)
{
    m_decal = Make(Growing(0.2f, 1.0f, 500));
    m_decal->Activate();
    m_decal->SetScaleTarget(2.0f);
    EXPECT_FLOAT_EQ(m_decal->GetTargetScale(), 2.0f);
    // The speed still rests on the recorded target of 1.0; worked out from 2.0 it would be 3.6.
    EXPECT_FLOAT_EQ(m_decal->GetGrowSpeed(), 1.6f);
    // 0.2 + 0.16 × n reaches 2 at n = 11.25: twelve updates, the last passing it.
    const std::vector<float> scales = Grow();
    ASSERT_EQ(scales.size(), 12u);
    EXPECT_NEAR(scales.back(), 2.12f, 1e-4f);
}

TEST_F(DecalComponentTest, AGrowTimeOfZeroOrLessReachesTheTargetAtTheNextUpdate)
{
    for (int growMs : {0, -100})
    {
        SCOPED_TRACE(growMs);
        m_decal = Make(Growing(0.2f, 1.0f, growMs));
        m_decal->Activate();
        m_decal->Update(16);
        // The comparison is exact because the scale must land on the target itself, without the
        // overshoot a timed step can leave.
        EXPECT_EQ(Scale(), 1.0f);
        m_decal->Update(16);
        EXPECT_EQ(Scale(), 1.0f);
    }
}

TEST_F(DecalComponentTest, AStartAboveTheTargetNeverShrinks)
{
    m_decal = Make(Growing(3.0f, 1.0f, 500));
    m_decal->Activate();
    m_decal->Update(100);
    // A step at (1.0 − 3.0) / 0.5 s would have taken off 0.4 and left 2.6.
    EXPECT_EQ(Scale(), 3.0f);
}

TEST_F(DecalComponentTest, TemplateRecordAndDamagedRecord)
{
    const std::vector<std::uint8_t> bytes = Growing(0.5f, 2.0f, 1000).Write().Data();
    CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
    std::unique_ptr<IComponentBase> record(GenerateComponentTemplate(31, &stream));
    ASSERT_NE(record, nullptr);
    // Declared after the template record, so it is destroyed first and the record outlasts it.
    CDecalComponent shared(&m_owner);
    shared.SetTemplate(record.get());
    shared.Load(nullptr);
    EXPECT_FLOAT_EQ(shared.GetTargetScale(), 2.0f);
    EXPECT_FLOAT_EQ(shared.GetGrowSpeed(), 1.5f);

    vitrel::test::LogCapture log;
    // Only the first 10 bytes are offered, so the record ends early. Activate and Update must
    // still return, and the log must hold an entry by the end.
    CMemoryStream cut(bytes.data(), 10, false);
    CDecalComponent broken(&m_owner);
    broken.Load(&cut);
    broken.Activate();
    broken.Update(100);
    EXPECT_FALSE(log.entries.empty());
}

TEST_F(DecalComponentTest, ActivationRestartsTheOwnersClipWithoutLooping)
{
    auto* animation = new CAnimationComponent(&m_owner);
    animation->AddClip("splat", 1000);
    m_owner.AddComponent(animation);
    animation->PlayAnimation(0, 0);
    // A set loop flag and position 400 both differ from what activation must leave, so the checks
    // below cannot pass on the starting state.
    animation->SetCurrentLoop(true);
    animation->SetCurrentPosition(400.0f);
    m_decal = Make(Growing(0.2f, 1.0f, 500));
    m_decal->Activate();
    EXPECT_FALSE(animation->GetCurrentAnimation().loop);
    EXPECT_EQ(animation->GetCurrentAnimation().position, 0.0f);
    // Without a loop the clip now runs once to its end.
    animation->Update(1500);
    EXPECT_TRUE(animation->GetCurrentAnimation().ended);
}
