// The flight record moved by hand-worked steps, and the bullet record read back from its writer.

#include "engine/io/CMemoryStream.h"
#include "game/combat/CBullet.h"
#include "game/objects/CComponentBullet.h"
#include "tools/gol/BulletRecordWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

using vector3df = vitrel::core::vector3d<float>;

// Checks each axis on its own, so a failure names the axis that is off. A tolerance of 0 demands
// an exact match, which the tests use where a position must be copied and not recomputed.
void expectNear(const vector3df& actual, const vector3df& expected, float tolerance)
{
    EXPECT_NEAR(actual.X, expected.X, tolerance);
    EXPECT_NEAR(actual.Y, expected.Y, tolerance);
    EXPECT_NEAR(actual.Z, expected.Z, tolerance);
}

TEST(BulletFlightTest, StepsStopAtTheRemainingTimeAndReportTheArrivalOneStepLater)
{
    // 100 units at 10000 u/s: 10 units per ms, 10 ms of flight.
    CBullet bullet;
    // The true sets noHitTest, 500 is the starting time stamp and 7.5 the damage. With no gravity
    // and no extra velocity, the path is the straight line along +X.
    bullet.Launch(vector3df(0, 0, 0), vector3df(100, 0, 0), true, 10000.0f, vector3df(0, 0, 0), 0.0f, 500,
                  7.5f);
    EXPECT_EQ(bullet.remainingMs, 10);
    EXPECT_TRUE(bullet.noHitTest);
    EXPECT_EQ(bullet.damage, 7.5f);
    expectNear(bullet.direction, vector3df(1, 0, 0), 1e-6f);

    // 4 ms at 10 units per ms gives 40 units, and the time stamp goes from 500 to 504.
    ASSERT_TRUE(bullet.UpdateBullet(4));
    expectNear(bullet.position, vector3df(40, 0, 0), 1e-4f);
    expectNear(bullet.previousPosition, vector3df(0, 0, 0), 0.0f);
    EXPECT_EQ(bullet.timestamp, 504);
    // More than what is left moves only what is left.
    ASSERT_TRUE(bullet.UpdateBullet(100));
    expectNear(bullet.position, vector3df(100, 0, 0), 1e-4f);
    expectNear(bullet.previousPosition, vector3df(40, 0, 0), 1e-4f);
    EXPECT_EQ(bullet.remainingMs, 0);
    // The clock advances by the 6 ms actually flown, 504 + 6, and not by the 100 ms asked for.
    EXPECT_EQ(bullet.timestamp, 510);
    // The next step finds the flight over and changes nothing.
    EXPECT_FALSE(bullet.UpdateBullet(33));
    expectNear(bullet.position, vector3df(100, 0, 0), 1e-4f);
    // The last segment, 40 to 100, stays in the record after the refused step, because
    // previousPosition is not pulled up to position.
    expectNear(bullet.previousPosition, vector3df(40, 0, 0), 1e-4f);
    EXPECT_EQ(bullet.timestamp, 510);
}

TEST(BulletFlightTest, DegenerateLaunchesEndAtTheFirstStepWithoutMoving)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        vector3df end;
        float speed;
    } cases[] = {
        // 0.01 units at 10 units per ms: 0.001 ms, truncated to 0.
        {"start equals end", vector3df(5, 5, 5), 10000.0f},
        {"speed 0", vector3df(500, 5, 5), 0.0f},
        {"negative speed", vector3df(500, 5, 5), -300.0f},
        {"speed not a number", vector3df(500, 5, 5), nan},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CBullet bullet;
        bullet.Launch(vector3df(5, 5, 5), c.end, false, c.speed, vector3df(0, 0, 0), 0.0f, 0, 1.0f);
        // Every row must come out as zero flight time, so the first UpdateBullet returns false and
        // the position can be compared exactly.
        EXPECT_EQ(bullet.remainingMs, 0);
        EXPECT_FALSE(bullet.UpdateBullet(33));
        EXPECT_EQ(bullet.position, vector3df(5, 5, 5));
        // Normalising the zero-length vector of the first row by plain division would give 0/0, so
        // the direction needs its own handling there.
        EXPECT_FALSE(std::isnan(bullet.direction.X));
    }
}

TEST(BulletFlightTest, AFlightLongerThanAnIntCanCountIsSaturated)
{
    // 3e9 units at 1 u/s would be 3e12 ms.
    CBullet bullet;
    bullet.Launch(vector3df(0, 0, 0), vector3df(3e9f, 0, 0), false, 1.0f, vector3df(0, 0, 0), 0.0f, 0, 1.0f);
    // Converting a float beyond the int range to int is undefined in C++, so the limit has to be
    // applied before the conversion.
    EXPECT_EQ(bullet.remainingMs, INT_MAX);
    EXPECT_TRUE(bullet.UpdateBullet(1000));
    // The saturated time is an ordinary count from then on: a step of 1000 ms takes 1000 off it.
    EXPECT_EQ(bullet.remainingMs, INT_MAX - 1000);
}

TEST(BulletFlightTest, GravityLowersTheVerticalSpeedBeforeEachMoveSoTheStepsShapeThePath)
{
    // 1 unit per ms along +Y, gravity 0.001 per ms², extra velocity 0.5 per ms along +X.
    auto launch = [](CBullet& bullet)
    {
        // The flight time is 1000 units at 1 unit per ms, so 1000 ms. The aim has no Z part, which
        // leaves gravity as the only source of vertical speed.
        bullet.Launch(vector3df(0, 0, 0), vector3df(0, 1000, 0), false, 1000.0f, vector3df(0.5f, 0, 0),
                      0.001f, 0, 1.0f);
    };
    // Two steps of 10: vz −0.01 then −0.02, z −0.1 then −0.3.
    CBullet twoSteps;
    launch(twoSteps);
    // Extra velocity adds to the aimed one: x is 0.5 × 10 = 5 and y is 1 × 10 = 10. Neither
    // depends on how the time is split into steps; only z does.
    twoSteps.UpdateBullet(10);
    expectNear(twoSteps.position, vector3df(5, 10, -0.1f), 1e-5f);
    twoSteps.UpdateBullet(10);
    expectNear(twoSteps.position, vector3df(10, 20, -0.3f), 1e-5f);
    EXPECT_NEAR(twoSteps.stepVelocity.Z, -0.02f, 1e-7f);
    // One step of 20: vz −0.02, z −0.4.
    CBullet oneStep;
    launch(oneStep);
    // The whole 20 ms of gravity is applied first, then the move uses that final speed for the
    // full step: −0.02 × 20 = −0.4.
    oneStep.UpdateBullet(20);
    expectNear(oneStep.position, vector3df(10, 20, -0.4f), 1e-5f);
    // Skipping 20 in one piece follows the parabola: z −½ g t² = −0.2; the time stamp stays.
    CBullet skipped;
    launch(skipped);
    skipped.SkipTime(20);
    expectNear(skipped.position, vector3df(10, 20, -0.2f), 1e-5f);
    // Both positions end up equal after a skip, so the skipped stretch does not remain as a
    // segment between them.
    expectNear(skipped.previousPosition, skipped.position, 0.0f);
    EXPECT_NEAR(skipped.stepVelocity.Z, -0.02f, 1e-7f);
    EXPECT_EQ(skipped.remainingMs, 980);
    EXPECT_EQ(skipped.timestamp, 0);
}

// The numeric fields all hold different values, so two fields read in the wrong order show up. The
// floats are exact in binary and can be compared with plain equality.
testsupport::BulletRecord SampleRecord()
{
    testsupport::BulletRecord record;
    record.textureName = "tracer_yellow";
    record.speed = 12000;
    record.bulletTimeSpeed = 3000;
    record.tracerWidth = 2;
    record.tracerLength = 150;
    record.maxSurfaces = 1;
    record.passableTypes = {4, 10};
    record.unused1 = -3;
    record.explosionObject = 9050;
    record.splashRadius = 400;
    record.splashEdgeDamage = 12.5f;
    record.splashCenterDamage = 80.0f;
    record.unused2 = true;
    return record;
}

TEST(BulletRecordTest, WrittenRecordReadsBackFieldByField)
{
    const std::vector<std::uint8_t> bytes = SampleRecord().Write().Data();
    CMemoryStream stream(bytes.data(), static_cast<unsigned>(bytes.size()), false);
    CComponentBullet record;
    // A leftover entry that would survive if Load appended to the list instead of replacing it.
    record.m_passableTypes = {99};
    ASSERT_TRUE(record.Load(&stream));
    EXPECT_EQ(record.m_textureName, "tracer_yellow");
    EXPECT_EQ(record.m_speed, 12000);
    EXPECT_EQ(record.m_bulletTimeSpeed, 3000);
    EXPECT_EQ(record.m_tracerWidth, 2);
    EXPECT_EQ(record.m_tracerLength, 150);
    EXPECT_EQ(record.m_maxSurfaces, 1);
    // Rebuilt from scratch.
    EXPECT_EQ(record.m_passableTypes, (std::vector<int>{4, 10}));
    EXPECT_EQ(record.m_unused1, -3);
    EXPECT_EQ(record.m_explosionObject, 9050);
    EXPECT_EQ(record.m_splashRadius, 400);
    EXPECT_EQ(record.m_splashEdgeDamage, 12.5f);
    EXPECT_EQ(record.m_splashCenterDamage, 80.0f);
    EXPECT_TRUE(record.m_unused2);
    // 2 + 13 + 5 × 4 + 4 + 2 × 4 + 3 × 4 + 2 × 4 + 1 bytes.
    EXPECT_EQ(bytes.size(), 68u);
}

TEST(BulletRecordTest, EveryCutOfTheRecordIsRefused)
{
    const std::vector<std::uint8_t> bytes = SampleRecord().Write().Data();
    // Runs from 0 to 67 bytes; the full 68 are left out because that record loads.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        std::vector<std::uint8_t> head(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        // An empty vector may return a null data pointer. Reserving one byte gives the cut of 0 a
        // real address, so that the length alone decides the result.
        head.reserve(1);
        CMemoryStream stream(head.data(), static_cast<unsigned>(head.size()), false);
        CComponentBullet record;
        EXPECT_FALSE(record.Load(&stream));
    }
    // A passable-type count far beyond the bytes that follow.
    testsupport::GolBytes hostile;
    // A one-letter name, five ints, then a count of 1000000 with a single int behind it. The list
    // would need 4,000,000 bytes and only 4 follow, so Load has to refuse it.
    hostile.Str("t").Int(1).Int(1).Int(1).Int(1).Int(1).Int(1000000).Int(4);
    CMemoryStream stream(hostile.Data().data(), static_cast<unsigned>(hostile.Data().size()), false);
    CComponentBullet record;
    EXPECT_FALSE(record.Load(&stream));
}

} // namespace
