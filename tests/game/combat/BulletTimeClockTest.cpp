#include "game/combat/CBulletTime.h"
#include "game/objects/IBulletTimeServices.h"

#include <gtest/gtest.h>

namespace
{

TEST(BulletTimeClockTest, ThePlayClockSlowsThroughTheRampsAndTheServicesReachIt)
{
    CBulletTime bulletTime;
    IBulletTimeServices* services = IBulletTimeServices::Get();
    ASSERT_NE(services, nullptr);

    bulletTime.Update(100.0f);
    EXPECT_EQ(bulletTime.GetTimeDelta(), 100);
    services->Activate(false);
    EXPECT_TRUE(services->IsActive());
    // Entering: the factor falls from 1 to 0.5 over 400 ms of real time.
    struct Step
    {
        int delta;
        int state;
    };
    const Step entering[] = {{100, 1}, {87, 1}, {75, 1}, {62, 1}, {50, 2}, {50, 2}};
    for (const Step& s : entering)
    {
        bulletTime.Update(100.0f);
        EXPECT_EQ(bulletTime.GetTimeDelta(), s.delta);
        EXPECT_EQ(services->GetTimeDelta(), s.delta);
        EXPECT_EQ(bulletTime.state, s.state);
    }
    EXPECT_EQ(services->GetPlayTime(), 100 + 100 + 87 + 75 + 62 + 50 + 50);
    // Without draining, the charge is left alone.
    EXPECT_EQ(bulletTime.charge, 9500);

    services->Deactivate();
    EXPECT_FALSE(services->IsActive());
    const int leaving[] = {50, 62, 75, 87, 100, 100};
    for (int delta : leaving)
    {
        bulletTime.Update(100.0f);
        EXPECT_EQ(bulletTime.GetTimeDelta(), delta);
    }
    EXPECT_EQ(bulletTime.state, CBulletTime::BT_INACTIVE);
    // A frame shorter than a millisecond still counts 1.
    bulletTime.Update(0.2f);
    EXPECT_EQ(bulletTime.GetTimeDelta(), 1);
}

TEST(BulletTimeClockTest, DrainingEndsSlowMotionWhenTheChargeRunsOutAndNothingRunsWithoutALevel)
{
    {
        CBulletTime bulletTime;
        bulletTime.charge = 500;
        bulletTime.Activate(true);
        // The ramp in uses the 500 ms up; the first frame of full slow motion finds it empty.
        for (int i = 0; i < 5; ++i)
            bulletTime.Update(100.0f);
        EXPECT_EQ(bulletTime.charge, 0);
        EXPECT_EQ(bulletTime.state, CBulletTime::BT_ACTIVE);
        bulletTime.Update(100.0f);
        EXPECT_EQ(bulletTime.state, CBulletTime::BT_LEAVING);
        // Disabled, it cannot start.
        bulletTime.SetEnabled(false);
        bulletTime.Activate(true);
        EXPECT_FALSE(bulletTime.IsActive());
    }
    IBulletTimeServices* services = IBulletTimeServices::Get();
    EXPECT_EQ(services->GetPlayTime(), 0);
    EXPECT_EQ(services->GetTimeDelta(), 0);
    EXPECT_FALSE(services->IsActive());
    services->Activate(false);
    services->Deactivate();
}

} // namespace
