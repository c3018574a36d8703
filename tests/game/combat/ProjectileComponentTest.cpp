// The projectile component on a pooled object: where a launch puts it and what travel events it
// raises, its frame steps (the skipped first step, growth, gravity, the end of the flight), its
// deaths (hit, arrival, a deleted shooter) and its clips. Positions and sizes are worked by hand.

#include "engine/io/CMemoryStream.h"
#include "game/actors/CAnimationComponent.h"
#include "game/combat/CombatComponents.h"
#include "game/combat/CCollisionBody.h"
#include "game/combat/CProjectileComponent.h"
#include "game/objects/CComponentFactory.h"
#include "game/objects/CComponentProjectile.h"
#include "game/objects/CGameObject.h"
#include "game/objects/EvBulletHit.h"
#include "game/objects/EvBulletTravel.h"
#include "game/objects/EvGenericParam.h"
#include "game/objects/GlobalEventManager.h"
#include "game/objects/IObjectPool.h"
#include "tools/gol/ProjectileRecordWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{

using testsupport::ProjectileRecord;
using vector3df = vitrel::core::vector3d<float>;

std::unique_ptr<CMemoryStream> StreamOf(const testsupport::GolBytes& bytes)
{
    auto stream = std::make_unique<CMemoryStream>(static_cast<int>(bytes.Size()) + 1);
    stream->WriteData(bytes.Data().data(), static_cast<int>(bytes.Size()));
    stream->SetPos(0);
    return stream;
}

/// Takes objects back as the level's pools do: hidden, invalid, disabled.
struct RecordingPool : IObjectPool
{
    void FreeElement(CGameObject* object) override
    {
        freed.push_back(object);
        object->Invalidate();
        object->Enable(false);
    }
    std::vector<CGameObject*> freed;
};

/// Copies every travel event the global manager delivers.
struct TravelRecorder : IEventRecv
{
    void onEvent(const IEvent* event, const EventManager*) override
    {
        steps.push_back(*static_cast<const EvBulletTravel*>(event));
    }
    std::vector<EvBulletTravel> steps;
};

void ExpectNear(const vector3df& actual, const vector3df& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
    EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

class ProjectileTest : public ::testing::Test
{
protected:
    ProjectileTest() : shooter(9000), projectile(9100)
    {
        events.attach(EvBulletTravel::ID, &travel);
        projectile.SetPool(&pool);
    }

    /// Gives the projectile object its component from `record` (an animation component first
    /// when `clips`), initialises it and takes it out of the pool.
    CProjectileComponent* Make(const ProjectileRecord& record, bool clips = false)
    {
        if (clips)
        {
            animation = new CAnimationComponent(&projectile);
            projectile.AddComponent(animation);
            animation->AddClip("launch", 100);
            animation->AddClip("fly", 400);
        }
        auto* component = new CProjectileComponent(&projectile);
        projectile.AddComponent(component);
        component->Load(StreamOf(record.Write()).get());
        component->Init();
        projectile.Validate();
        events.UpdateEvents(0);
        return component;
    }

    /// One frame: the component's update, then the manager's flush.
    void Frame(CProjectileComponent* component, int ms)
    {
        component->Update(ms);
        events.UpdateEvents(ms);
    }

    GlobalEventManager events;
    TravelRecorder travel;
    RecordingPool pool;
    CGameObject shooter;
    CGameObject projectile;
    CAnimationComponent* animation = nullptr;
};

ProjectileRecord Rocket()
{
    ProjectileRecord record;
    record.damage = 40.0f;
    record.speed = 1000; // 1 unit per ms
    record.launchOffset = 20;
    record.radius = 10;
    record.launchClip = "launch";
    record.flightClip = "fly";
    return record;
}

TEST_F(ProjectileTest, FlightStartsAheadRaisesItsStepsAndSkipsTheFirstUpdate)
{
    CProjectileComponent* rocket = Make(Rocket());
    EXPECT_FLOAT_EQ(rocket->GetSpeed(), 1.0f);
    rocket->Launch(vector3df(0, 0, 0), vector3df(0, 500, 0), false, 13, &shooter, vector3df(0, 0, 0), 7,
                   0.5f);
    events.UpdateEvents(0);

    // The launch step: from the start to 20 ahead, damage 40 × 0.5, radius 10 × scale 1.
    ASSERT_EQ(travel.steps.size(), 1u);
    const EvBulletTravel& launch = travel.steps[0];
    ExpectNear(launch.m_from, vector3df(0, 0, 0));
    ExpectNear(launch.m_to, vector3df(0, 20, 0));
    EXPECT_FLOAT_EQ(launch.m_damage, 20.0f);
    EXPECT_EQ(launch.m_damageType, 13);
    EXPECT_FLOAT_EQ(launch.m_radius, 10.0f);
    EXPECT_EQ(launch.m_shooter, &shooter);
    EXPECT_EQ(launch.m_bullet, &projectile);
    EXPECT_EQ(launch.m_timestamp, 7);
    ExpectNear(projectile.GetPosition(), vector3df(0, 20, 0));
    EXPECT_TRUE(projectile.IsVisible());
    EXPECT_FLOAT_EQ(rocket->GetScale().X, 1.0f);

    // The first update moves nothing; its step has no length.
    Frame(rocket, 33);
    ASSERT_EQ(travel.steps.size(), 2u);
    ExpectNear(travel.steps[1].m_from, vector3df(0, 20, 0));
    ExpectNear(travel.steps[1].m_to, vector3df(0, 20, 0));
    ExpectNear(projectile.GetPosition(), vector3df(0, 20, 0));

    // Then 33 units per 33 ms frame, the time stamp advancing with the flight.
    Frame(rocket, 33);
    ASSERT_EQ(travel.steps.size(), 3u);
    ExpectNear(travel.steps[2].m_from, vector3df(0, 20, 0));
    ExpectNear(travel.steps[2].m_to, vector3df(0, 53, 0));
    EXPECT_EQ(travel.steps[2].m_timestamp, 40);
    ExpectNear(projectile.GetPosition(), vector3df(0, 53, 0));
    EXPECT_TRUE(pool.freed.empty());
}

// Without hit tests only the launch step is raised (the launch tests nothing but `stationary`);
// the flight's own steps are not.
TEST_F(ProjectileTest, NoHitTestFlightRaisesOnlyItsLaunchStep)
{
    CProjectileComponent* rocket = Make(Rocket());
    rocket->Launch(vector3df(0, 0, 0), vector3df(0, 500, 0), true, 13, &shooter, vector3df(0, 0, 0), 0, 1.0f);
    events.UpdateEvents(0);
    ASSERT_EQ(travel.steps.size(), 1u);
    ExpectNear(travel.steps[0].m_from, vector3df(0, 0, 0));
    ExpectNear(travel.steps[0].m_to, vector3df(0, 20, 0));
    Frame(rocket, 33);
    Frame(rocket, 33);
    EXPECT_EQ(travel.steps.size(), 1u);
    ExpectNear(projectile.GetPosition(), vector3df(0, 53, 0));
}

// A flight shorter than a millisecond has no time left at its first update: its last step runs
// from the launch start (the previous position the launch leaves) to the offset point.
TEST_F(ProjectileTest, AFlightWithNoTimeLeftEndsWithAStepFromItsStart)
{
    CProjectileComponent* rocket = Make(Rocket());
    // 0.5 units at 1 unit per ms: 0 whole ms of flight.
    rocket->Launch(vector3df(0, 0, 0), vector3df(0, 0.5f, 0), false, 13, &shooter, vector3df(0, 0, 0), 0,
                   1.0f);
    Frame(rocket, 33);
    ASSERT_EQ(travel.steps.size(), 2u);
    for (const EvBulletTravel& step : travel.steps)
    {
        ExpectNear(step.m_from, vector3df(0, 0, 0));
        ExpectNear(step.m_to, vector3df(0, 20, 0));
    }
    EXPECT_EQ(pool.freed.size(), 1u);
}

TEST_F(ProjectileTest, ArrivalRaisesTheLastStepAgainThenDies)
{
    ProjectileRecord record = Rocket();
    record.launchOffset = 0;
    record.deathSounds = {"sfx_boom"};
    CProjectileComponent* rocket = Make(record);
    // 100 units at 1 unit per ms: 100 ms of flight.
    rocket->Launch(vector3df(0, 0, 0), vector3df(0, 100, 0), false, 13, &shooter, vector3df(0, 0, 0), 0,
                   1.0f);
    Frame(rocket, 33); // skipped
    for (int i = 0; i < 3; ++i)
        Frame(rocket, 33);
    Frame(rocket, 33); // the last millisecond
    ExpectNear(projectile.GetPosition(), vector3df(0, 100, 0));
    EXPECT_TRUE(pool.freed.empty());
    const std::size_t before = travel.steps.size();

    // The next step finds no time left: the last step once more, then death.
    Frame(rocket, 33);
    ASSERT_EQ(travel.steps.size(), before + 1);
    ExpectNear(travel.steps.back().m_from, vector3df(0, 99, 0));
    ExpectNear(travel.steps.back().m_to, vector3df(0, 100, 0));
    ASSERT_EQ(pool.freed.size(), 1u);
    EXPECT_FALSE(projectile.IsVisible());
    EXPECT_EQ(rocket->GetShooter(), nullptr);
}

TEST_F(ProjectileTest, GrowthOfOneThousandDoublesTheScaleInOneSecondAndWidensTheSteps)
{
    ProjectileRecord record = Rocket();
    record.growthRate = 1000;
    CProjectileComponent* rocket = Make(record);
    rocket->Launch(vector3df(0, 0, 0), vector3df(0, 100000, 0), false, 13, &shooter, vector3df(0, 0, 0), 0,
                   1.0f);
    Frame(rocket, 33); // skipped: no growth
    EXPECT_FLOAT_EQ(rocket->GetScale().Z, 1.0f);
    // 30 frames of 33 ms and one of 10 ms: one second.
    for (int i = 0; i < 30; ++i)
        Frame(rocket, 33);
    Frame(rocket, 10);
    ExpectNear(rocket->GetScale(), vector3df(2, 2, 2));
    ExpectNear(projectile.GetScale(), vector3df(2, 2, 2));
    EXPECT_NEAR(travel.steps.back().m_radius, 20.0f, 1e-3f);
    // Half way (after 16 frames of 33 ms): 1.528.
    EXPECT_NEAR(travel.steps[1 + 16].m_radius, 10.0f * 1.528f, 1e-3f);
}

TEST_F(ProjectileTest, GravityTurnsTheObjectAlongItsStep)
{
    ProjectileRecord record = Rocket();
    record.launchOffset = 0;
    record.gravity = 0.001f;
    CProjectileComponent* rocket = Make(record);
    rocket->Launch(vector3df(0, 0, 0), vector3df(0, 1000, 0), false, 13, &shooter, vector3df(0, 0, 0), 0,
                   1.0f);
    Frame(rocket, 10); // skipped
    Frame(rocket, 10);
    // Z velocity 0 − 10 × 0.001 = −0.01 per ms: a step of (0, 10, −0.1).
    ExpectNear(projectile.GetPosition(), vector3df(0, 10, -0.1f));
    ExpectNear(projectile.GetFront(), vector3df(0, 10, -0.1f).normalize());
}

TEST_F(ProjectileTest, HomingTurnsTowardTheTargetBodyAtItsRate)
{
    ProjectileRecord record = Rocket();
    record.launchOffset = 0;
    record.homingRate = 5.0f;
    CProjectileComponent* rocket = Make(record);
    CGameObject target(9200);
    CCollisionBodySphere body(10.0f);
    body.SetPosition(vector3df(100, 100, 0));
    body.Update(&target);

    // Every launch forgets the target it had.
    rocket->SetHomingTarget(&body);
    rocket->Launch(vector3df(0, 0, 0), vector3df(0, 1000, 0), true, 13, &shooter, vector3df(0, 0, 0), 0,
                   1.0f);
    EXPECT_EQ(rocket->GetHomingTarget(), nullptr);
    rocket->SetHomingTarget(&body);
    Frame(rocket, 100); // skipped
    // 100 ms at 1 unit per ms to (0, 100, 0); the target lies along +X from there and the turn is
    // 0.001 × 5 × 100 = 0.5 of the way: (0, 1) + 0.5 ((1, 0) − (0, 1)) = (0.5, 0.5), normalised.
    Frame(rocket, 100);
    ExpectNear(projectile.GetPosition(), vector3df(0, 100, 0));
    const float half = std::sqrt(0.5f);
    ExpectNear(rocket->direction, vector3df(half, half, 0));
    ExpectNear(rocket->stepVelocity, vector3df(half, half, 0));
    // The next step follows the new direction.
    Frame(rocket, 100);
    ExpectNear(projectile.GetPosition(), vector3df(100 * half, 100 + 100 * half, 0), 1e-3f);
}

TEST_F(ProjectileTest, LaunchTurnsForwardOntoTheDirection)
{
    struct Case
    {
        vector3df end;
        float yaw;
    };
    for (const Case& c : {Case{vector3df(0, 300, 0), 0.0f}, Case{vector3df(0, -300, 0), 180.0f}})
    {
        SCOPED_TRACE(c.yaw);
        CGameObject object(9100);
        auto* rocket = new CProjectileComponent(&object);
        object.AddComponent(rocket);
        rocket->Load(StreamOf(Rocket().Write()).get());
        rocket->Init();
        rocket->Launch(vector3df(0, 0, 0), c.end, true, 13, &shooter, vector3df(0, 0, 0), 0, 1.0f);
        EXPECT_NEAR(std::fabs(object.GetRotation().Z), c.yaw, 1e-3f);
        EXPECT_NEAR(object.GetRotation().X, 0.0f, 1e-3f);
        // Without gravity the launch orientation stays.
        rocket->Update(33);
        rocket->Update(33);
        EXPECT_NEAR(std::fabs(object.GetRotation().Z), c.yaw, 1e-3f);
    }
}

TEST_F(ProjectileTest, StationaryProjectileWaitsAtTheEndUntilHit)
{
    ProjectileRecord record = Rocket();
    record.stationary = true;
    CProjectileComponent* charge = Make(record);
    charge->Launch(vector3df(0, 0, 0), vector3df(50, 60, 70), false, 3, &shooter, vector3df(0, 0, 0), 0,
                   1.0f);
    events.UpdateEvents(0);
    ExpectNear(projectile.GetPosition(), vector3df(50, 60, 70));
    for (int i = 0; i < 40; ++i)
        Frame(charge, 33);
    EXPECT_TRUE(travel.steps.empty());
    ExpectNear(projectile.GetPosition(), vector3df(50, 60, 70));
    EXPECT_TRUE(pool.freed.empty());

    // A hit on another object leaves it; a hit on it ends it.
    CGameObject other(9100);
    events.raiseAsync(EvBulletHit(&other));
    EXPECT_TRUE(pool.freed.empty());
    events.raiseAsync(EvBulletHit(&projectile));
    ASSERT_EQ(pool.freed.size(), 1u);
    EXPECT_EQ(pool.freed[0], &projectile);
    EXPECT_FALSE(projectile.IsVisible());
}

TEST_F(ProjectileTest, DeletingTheShooterEndsTheFlight)
{
    CProjectileComponent* rocket = Make(Rocket());
    rocket->Launch(vector3df(0, 0, 0), vector3df(0, 500, 0), false, 13, &shooter, vector3df(0, 0, 0), 0,
                   1.0f);
    Frame(rocket, 33);
    CGameObject bystander(9000);
    events.raiseAsync(EvGenericParam(36, &bystander));
    EXPECT_TRUE(pool.freed.empty());

    events.raiseAsync(EvGenericParam(36, &shooter));
    ASSERT_EQ(pool.freed.size(), 1u);
    EXPECT_EQ(rocket->GetShooter(), nullptr);
    // Deleting it once more finds no shooter and changes nothing.
    events.raiseAsync(EvGenericParam(36, &shooter));
    EXPECT_EQ(pool.freed.size(), 1u);
}

TEST_F(ProjectileTest, LaunchClipPlaysOnceThenTheFlightClipLoops)
{
    CProjectileComponent* rocket = Make(Rocket(), true);
    rocket->Launch(vector3df(0, 0, 0), vector3df(0, 500, 0), true, 13, &shooter, vector3df(0, 0, 0), 0, 1.0f);
    CAnimationComponent::SCurrentAnimation current = animation->GetCurrentAnimation();
    EXPECT_EQ(current.id, 0);
    EXPECT_FALSE(current.loop);
    EXPECT_FLOAT_EQ(current.speed, 1.0f);
    EXPECT_FLOAT_EQ(current.position, 1.0f); // updated once by 1 ms
    EXPECT_TRUE(animation->GetFinishedListeners().Contains(rocket));

    animation->Update(200); // the launch clip ends
    current = animation->GetCurrentAnimation();
    EXPECT_EQ(current.id, 1);
    EXPECT_TRUE(current.loop);
    EXPECT_FALSE(animation->GetFinishedListeners().Contains(rocket));
}

TEST(ProjectileMakerTest, TheFactoryMakesTheProjectileForItsId)
{
    COMBAT_RegisterComponents();
    CGameObject object(9100);
    IComponent* component = CComponentFactory::CreateComponent(CProjectileComponent::kType, &object, nullptr);
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->GetType(), 28);
    EXPECT_NE(dynamic_cast<CProjectileComponent*>(component), nullptr);
    delete component;
}

TEST(ProjectileRecordTest, WriterRecordsReadBackAndEveryCutIsRefused)
{
    ProjectileRecord record = Rocket();
    record.stationary = true;
    record.growthRate = 250;
    record.gravity = 0.5f;
    record.homingRate = 2.0f;
    record.deathEffect = "fx_boom";
    record.deathSounds = {"sfx_a", "sfx_b"};
    record.hasTrail = true;
    record.spareName = "spare";
    record.trailNode = "nozzle";
    record.spareValue = 3.0f;
    const testsupport::GolBytes bytes = record.Write();

    CComponentProjectile read;
    ASSERT_TRUE(read.Load(StreamOf(bytes).get()));
    EXPECT_TRUE(read.m_stationary);
    EXPECT_EQ(read.m_damage, 40.0f);
    EXPECT_EQ(read.m_speed, 1000);
    EXPECT_EQ(read.m_launchOffset, 20);
    EXPECT_EQ(read.m_radius, 10);
    EXPECT_EQ(read.m_growthRate, 250);
    EXPECT_EQ(read.m_launchClip, "launch");
    EXPECT_EQ(read.m_flightClip, "fly");
    EXPECT_EQ(read.m_gravity, 0.5f);
    EXPECT_EQ(read.m_homingRate, 2.0f);
    EXPECT_EQ(read.m_deathEffect, "fx_boom");
    ASSERT_EQ(read.m_deathSounds.size(), 2u);
    EXPECT_EQ(read.m_deathSounds[1].m_name, "sfx_b");
    EXPECT_TRUE(read.m_hasTrail);
    EXPECT_EQ(read.m_name, "spare");
    EXPECT_EQ(read.m_trailNode, "nozzle");
    EXPECT_EQ(read.m_value2, 3.0f);

    for (std::size_t cut = 0; cut < bytes.Size(); ++cut)
    {
        SCOPED_TRACE(cut);
        testsupport::GolBytes shorter;
        for (std::size_t i = 0; i < cut; ++i)
            shorter.Byte(bytes.Data()[i]);
        CComponentProjectile partial;
        EXPECT_FALSE(partial.Load(StreamOf(shorter).get()));
    }
}

TEST(ProjectileRecordTest, AComponentKeepsItsRecordWhenANewOneDoesNotRead)
{
    CGameObject object(9100);
    CProjectileComponent component(&object);
    component.Load(StreamOf(Rocket().Write()).get());
    ASSERT_NE(component.GetSettings(), nullptr);
    testsupport::GolBytes cut;
    cut.Flag(true).Float(1.0f);
    component.Load(StreamOf(cut).get());
    ASSERT_NE(component.GetSettings(), nullptr);
    EXPECT_EQ(component.GetSettings()->m_speed, 1000);
}

} // namespace
