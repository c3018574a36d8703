// Awareness on a small range loaded from written files: the owner and its candidates are dummies
// (health and hit bodies) placed by hand. The owner floats at z = 50 facing +Y (yaw 0); the floor
// at z = 0 is the only collision, so a candidate below it is hidden. Record: calm view 1000 units
// over 90 degrees, alert view 2000 over 180, sense 200, attack 600 (close below 480), melee 100;
// the dummies have no height, so eye and aim points are their positions.

#include "game/combat/CAIController.h"
#include "game/combat/CAwarenessComponent.h"
#include "game/objects/EvGenericParam.h"
#include "tests/game/combat/ShootingLevelFixture.h"
#include "tools/gol/AwarenessRecordWriter.h"
#include "tools/gol/TargetableRecordWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using shooting::ShootingLevelFixture;
using vector3df = vitrel::core::vector3d<float>;

constexpr std::int32_t kOwner = 200;
constexpr std::int32_t kFirst = 201;
constexpr std::int32_t kSecond = 202;
constexpr std::int32_t kThird = 203;

testsupport::AwarenessRecord Record()
{
    testsupport::AwarenessRecord record;
    record.calmViewDistance = 1000.0f;
    record.calmFieldOfView = 90.0f;
    record.alertViewDistance = 2000.0f;
    record.alertFieldOfView = 180.0f;
    record.senseDistance = 200.0f;
    record.attackRange = 600.0f;
    record.meleeRange = 100.0f;
    record.eyeHeightPercent = 50.0f;
    record.unused = 9.0f;
    return record;
}

class AwarenessTest : public ShootingLevelFixture
{
protected:
    void SetUp() override
    {
        ShootingLevelFixture::SetUp();
        lvc::ShootingRange range;
        testsupport::TargetableRecord bodies;
        testsupport::TargetableBodyRecord torso;
        torso.length = 100.0f;
        torso.radius = 20.0f;
        bodies.bodies = {torso};
        range.targetable = bodies.Write();
        // Far apart until a test places them.
        range.dummies = {
            {kOwner, 0, 0, 0}, {kFirst, 1500, 3000, 0}, {kSecond, -1500, 3000, 0}, {kThird, 0, 3500, 0}};
        ASSERT_NO_FATAL_FAILURE(Load(range));
        m_controller = std::make_unique<CAIController>(nullptr);

        m_owner = Dummy(kOwner);
        ASSERT_NE(m_owner, nullptr);
        m_owner->SetPosition(vector3df(0, 0, 50));
        m_awareness = new CAwarenessComponent(m_owner);
        m_owner->AddComponent(m_awareness);
        testsupport::GolBytes bytes = Record().Write();
        CMemoryStream stream(bytes.Data().data(), static_cast<unsigned>(bytes.Size()), false);
        m_awareness->Load(&stream);
        m_awareness->Init();
        for (std::int32_t id : {kFirst, kSecond, kThird})
            Dummy(id)->SetTeam(1);
        // The controller's and the awareness's subscriptions to unloads take effect.
        m_events.UpdateEvents(0);
    }

    void TearDown() override
    {
        m_controller.reset();
        ShootingLevelFixture::TearDown();
    }

    /// Puts a candidate at `position`.
    CGameObject* Place(std::int32_t id, const vector3df& position)
    {
        CGameObject* object = Dummy(id);
        object->SetPosition(position);
        return object;
    }

    /// Takes a candidate out of every pass (team −1 is never a candidate).
    void Withdraw(std::int32_t id) { Dummy(id)->SetTeam(-1); }

    std::unique_ptr<CAIController> m_controller;
    CGameObject* m_owner = nullptr;
    CAwarenessComponent* m_awareness = nullptr;
};

TEST_F(AwarenessTest, GradingBoundaries)
{
    constexpr int kAll =
        CTarget::CANDIDATE | CTarget::VISIBLE | CTarget::IN_VIEW | CTarget::SEEN | CTarget::NEW;
    struct Case
    {
        const char* name;
        vector3df at;
        int flags;
    };
    const Case cases[] = {
        {"sense distance inclusive", vector3df(0, 200, 50),
         kAll | CTarget::SENSED | CTarget::IN_ATTACK | CTarget::IN_CLOSE},
        {"beyond sense distance", vector3df(0, 201, 50), kAll | CTarget::IN_ATTACK | CTarget::IN_CLOSE},
        {"melee range exclusive", vector3df(0, 100, 50),
         kAll | CTarget::SENSED | CTarget::IN_ATTACK | CTarget::IN_CLOSE},
        {"inside melee range", vector3df(0, 99, 50),
         kAll | CTarget::SENSED | CTarget::IN_ATTACK | CTarget::IN_CLOSE | CTarget::IN_MELEE},
        {"close range exclusive", vector3df(0, 480, 50), kAll | CTarget::IN_ATTACK},
        {"attack range exclusive", vector3df(0, 600, 50), kAll},
        {"inside attack range", vector3df(0, 599, 50), kAll | CTarget::IN_ATTACK},
        {"view distance inclusive", vector3df(0, 1000, 50), kAll},
        {"beyond view distance", vector3df(0, 1001, 50), CTarget::CANDIDATE},
        {"distances are horizontal", vector3df(0, 99, 1050),
         kAll | CTarget::SENSED | CTarget::IN_ATTACK | CTarget::IN_CLOSE | CTarget::IN_MELEE},
        {"inside the cone", vector3df(100, 110, 50),
         kAll | CTarget::SENSED | CTarget::IN_ATTACK | CTarget::IN_CLOSE},
        {"outside the cone", vector3df(110, 100, 50), CTarget::CANDIDATE | CTarget::SENSED | CTarget::NEW},
        {"sensed behind", vector3df(0, -150, 50), CTarget::CANDIDATE | CTarget::SENSED | CTarget::NEW},
        {"hidden below the floor", vector3df(0, 300, -100),
         CTarget::CANDIDATE | CTarget::IN_VIEW | CTarget::SEEN | CTarget::NEW | CTarget::IN_ATTACK |
             CTarget::IN_CLOSE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTarget target;
        target.object = Place(kFirst, c.at);
        m_awareness->DetectTarget(target);
        EXPECT_EQ(target.flags, c.flags);
        const vector3df d = c.at - m_owner->GetPosition();
        EXPECT_FLOAT_EQ(target.distanceSq, d.getLengthSQ()) << "3D";
        if (c.flags & CTarget::IN_VIEW)
        {
            EXPECT_EQ(target.lastSeenZone, m_zone);
        }
        else
        {
            EXPECT_EQ(target.lastSeenZone, nullptr);
        }

        // Graded again, the candidate is no longer new; the seen bit stays from before.
        if (c.flags & (CTarget::VISIBLE | CTarget::SENSED))
        {
            m_awareness->DetectTarget(target);
            EXPECT_EQ(target.flags, c.flags & ~CTarget::NEW);
        }
    }

    // Alerted, the cone and distance widen.
    m_awareness->Alert(true, false);
    CTarget wide;
    wide.object = Place(kFirst, vector3df(1900, 10, 50));
    m_awareness->DetectTarget(wide);
    EXPECT_TRUE(wide.flags & CTarget::IN_VIEW);

    // A dead candidate loses every bit; a record without the candidate bit is left alone.
    Dummy(kSecond)->SetHealth(0.0f);
    CTarget dead;
    dead.object = Place(kSecond, vector3df(0, 50, 50));
    m_awareness->DetectTarget(dead);
    EXPECT_EQ(dead.flags, 0);
    m_awareness->DetectTarget(dead);
    EXPECT_EQ(dead.flags, 0);
}

TEST_F(AwarenessTest, OrderingPutsVisibleFirstThenNearer)
{
    CTarget nearHidden, farVisible, nearVisible;
    nearHidden.distanceSq = 10.0f;
    nearHidden.flags = CTarget::CANDIDATE;
    farVisible.distanceSq = 1000.0f;
    farVisible.flags = CTarget::CANDIDATE | CTarget::VISIBLE;
    nearVisible.distanceSq = 999.0f;
    nearVisible.flags = CTarget::VISIBLE;
    EXPECT_TRUE(farVisible < nearHidden);
    EXPECT_FALSE(nearHidden < farVisible);
    EXPECT_TRUE(nearVisible < farVisible);
    EXPECT_FALSE(farVisible < farVisible);
}

TEST_F(AwarenessTest, PassPublishesTheBestCandidate)
{
    // A visible candidate farther away wins over a hidden nearer one (both beyond the sense
    // distance).
    Place(kFirst, vector3df(0, 250, -100));
    CGameObject* visible = Place(kSecond, vector3df(0, 550, 50));
    Withdraw(kThird);
    m_awareness->DetectTarget();
    EXPECT_EQ(m_awareness->GetCurrentTarget(), visible);
    EXPECT_TRUE(m_awareness->IsTargetVisible());
    EXPECT_TRUE(m_awareness->IsTargetInView());
    EXPECT_TRUE(m_awareness->IsTargetInAttackRange());
    EXPECT_FALSE(m_awareness->IsTargetInCloseRange());
    EXPECT_FALSE(m_awareness->IsTargetInMeleeRange());
    EXPECT_FALSE(m_awareness->IsTargetSensed());
    EXPECT_FLOAT_EQ(m_awareness->GetTargetDistanceSq(), 550.0f * 550.0f);
    EXPECT_EQ(m_awareness->GetLastKnownPosition(), vector3df(0, 550, 50));
    EXPECT_EQ(m_awareness->GetLastKnownZone(), m_zone);
    EXPECT_EQ(m_awareness->GetDetectCountdown(), 15) << "two candidates";
    // A candidate seen but not sensed reports the last known position the pass began with (none
    // yet); the next pass reports where the target was seen.
    EXPECT_EQ(m_controller->GetLastTargetPosition(), vector3df(0, 0, 0));
    EXPECT_EQ(m_controller->GetLastTargetReporter(), m_owner);
    m_awareness->DetectTarget();
    EXPECT_EQ(m_controller->GetLastTargetPosition(), vector3df(0, 550, 50));
    EXPECT_EQ(m_controller->GetLastTargetZone(), m_zone);

    // With a shoot target, nothing else is considered, even a nearer visible enemy.
    CGameObject* far = Place(kThird, vector3df(0, 900, 50));
    Dummy(kThird)->SetTeam(1);
    m_awareness->SetShootTarget(far);
    Place(kFirst, vector3df(0, 150, 50));
    m_awareness->DetectTarget();
    EXPECT_EQ(m_awareness->GetCurrentTarget(), far);
    EXPECT_EQ(m_awareness->GetDetectCountdown(), 10) << "one candidate";
    EXPECT_FALSE(m_awareness->IsTargetInAttackRange());
}

TEST_F(AwarenessTest, SensedBehindIsReportedButGivesNoLastKnownPosition)
{
    CGameObject* behind = Place(kFirst, vector3df(30, -150, 50));
    Withdraw(kSecond);
    Withdraw(kThird);
    m_awareness->DetectTarget();
    EXPECT_EQ(m_awareness->GetCurrentTarget(), behind);
    EXPECT_TRUE(m_awareness->IsTargetSensed());
    EXPECT_FALSE(m_awareness->IsTargetInView());
    EXPECT_FALSE(m_awareness->IsTargetVisible());
    EXPECT_EQ(m_awareness->GetLastKnownPosition(), vector3df(0, 0, 0));
    EXPECT_EQ(m_awareness->GetLastKnownZone(), nullptr);
    EXPECT_EQ(m_controller->GetLastTargetPosition(), vector3df(30, -150, 50));
    EXPECT_EQ(m_controller->GetLastTargetZone(), m_zone);

    // The sensed flag stays with later passes until the perception is cleared: no candidate.
    behind->SetPosition(vector3df(0, 500, 50));
    m_awareness->DetectTarget();
    EXPECT_TRUE(m_awareness->IsTargetSensed());
    Withdraw(kFirst);
    m_awareness->DetectTarget();
    EXPECT_EQ(m_awareness->GetCurrentTarget(), nullptr);
    EXPECT_FALSE(m_awareness->IsTargetSensed());
    EXPECT_FALSE(m_awareness->IsTargetInView());
    EXPECT_EQ(m_awareness->GetDetectCountdown(), 5);
}

TEST_F(AwarenessTest, PassesRunEveryFiveFramesPerCandidatePlusOne)
{
    CGameObject* first = Place(kFirst, vector3df(0, 300, 50));
    CGameObject* second = Place(kSecond, vector3df(0, 400, 50));
    Withdraw(kThird);
    // The first update after a reset runs a pass.
    m_awareness->Update(33);
    ASSERT_EQ(m_awareness->GetCurrentTarget(), first);

    // The second candidate moves nearer; the change shows at the 15th update after the pass.
    second->SetPosition(vector3df(0, 200, 50));
    int updates = 0;
    while (m_awareness->GetCurrentTarget() == first && updates < 100)
    {
        m_awareness->Update(33);
        ++updates;
    }
    EXPECT_EQ(updates, 15);
    EXPECT_EQ(m_awareness->GetCurrentTarget(), second);
}

TEST_F(AwarenessTest, DeadOwnerKeepsItsResults)
{
    CGameObject* first = Place(kFirst, vector3df(0, 300, 50));
    Withdraw(kSecond);
    Withdraw(kThird);
    m_awareness->Update(33);
    ASSERT_EQ(m_awareness->GetCurrentTarget(), first);
    m_owner->SetHealth(0.0f);
    Withdraw(kFirst);
    for (int i = 0; i < 40; ++i)
        m_awareness->Update(33);
    EXPECT_EQ(m_awareness->GetCurrentTarget(), first);
    EXPECT_TRUE(m_awareness->IsTargetInView());
    EXPECT_EQ(m_awareness->GetDetectCountdown(), 10 - 40) << "the countdown keeps falling";
}

TEST_F(AwarenessTest, TargetsUnloadedWithTheirZoneAreForgotten)
{
    CGameObject* first = Place(kFirst, vector3df(0, 300, 50));
    Withdraw(kSecond);
    Withdraw(kThird);
    m_awareness->DetectTarget();
    m_awareness->SetShootTarget(first);
    ASSERT_EQ(m_awareness->GetCurrentTarget(), first);
    m_events.raiseAsync(EvGenericParam(CAIController::kObjectUnloadedEvent, first));
    EXPECT_EQ(m_awareness->GetCurrentTarget(), nullptr);
    EXPECT_EQ(m_awareness->GetShootTarget(), nullptr);
    EXPECT_FALSE(m_awareness->IsTargetInView());
}

TEST_F(AwarenessTest, FacingAndReset)
{
    CGameObject* first = Place(kFirst, vector3df(10, 300, 50));
    EXPECT_TRUE(m_awareness->IsFacingTarget(first));
    first->SetPosition(vector3df(50, 300, 50));
    EXPECT_FALSE(m_awareness->IsFacingTarget(first)) << "dot 0.9864";
    EXPECT_FALSE(m_awareness->IsFacingTarget(nullptr));
    EXPECT_FLOAT_EQ(m_awareness->GetMeleeRange(), 100.0f);
    EXPECT_NEAR(m_awareness->GetCosHalfFieldOfView(), 0.70710678f, 1e-6f);
    EXPECT_FLOAT_EQ(m_awareness->GetViewDistance(), 1000.0f);

    m_awareness->Alert(true, false);
    m_awareness->SetShootTarget(first);
    m_awareness->ResetComponent();
    EXPECT_FALSE(m_awareness->IsAlerted());
    EXPECT_EQ(m_awareness->GetShootTarget(), nullptr);
    EXPECT_EQ(m_awareness->GetCosHalfFieldOfView(), 0.0f);
    EXPECT_EQ(m_awareness->GetDetectCountdown(), 1);
}

} // namespace
