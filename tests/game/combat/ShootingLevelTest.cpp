// Shots across a small range loaded from written files, frame by frame.

#include "ShootingLevelFixture.h"

namespace
{

using shooting::ShootingLevelFixture;

lvc::ShootingRange Range()
{
    lvc::ShootingRange range;
    testsupport::GolBytes targetable;
    targetable.Flag(true).Flag(true).Flag(false).Flag(false).Flag(false).Count(0).Str("").Str("").Str("");
    range.targetable = targetable;
    testsupport::GolBytes bullet;
    bullet.Str("")
        .Int(10000)
        .Int(10000)
        .Int(1)
        .Int(100)
        .Int(0)
        .Count(0)
        .Int(0)
        .Int(0)
        .Int(0)
        .Float(0)
        .Float(0)
        .Flag(false);
    range.bullet = bullet;
    range.dummies = {{101, 0.0f, 1000.0f, 0.0f}, {102, 0.0f, 2000.0f, 0.0f}};
    return range;
}

TEST_F(ShootingLevelFixture, TheRangeLoadsItsDummiesAndBulletPool)
{
    Load(Range());
    ASSERT_NE(Dummy(101), nullptr);
    ASSERT_NE(Dummy(102), nullptr);
    EXPECT_EQ(Dummy(102)->GetPosition().Y, 2000.0f);
    EXPECT_NE(Dummy(101)->GetComponent(17), nullptr);
    CGameObject* bullet = TakeBullet();
    ASSERT_NE(bullet, nullptr);
    EXPECT_EQ(BulletsInFlight(), 1u);
    Frame();
    Frame();
}

} // namespace
