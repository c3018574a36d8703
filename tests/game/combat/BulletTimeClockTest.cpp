#include "engine/io/CMemoryStream.h"
#include "game/combat/CBulletTime.h"
#include "game/objects/IBulletTimeServices.h"

#include <gtest/gtest.h>

#include <vector>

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

namespace
{

std::vector<unsigned char> streamBytes(const CMemoryStream& s)
{
    return std::vector<unsigned char>(s.GetBuffer(), s.GetBuffer() + s.GetSize());
}

TEST(BulletTimeCheckpointTest, TheLevelsFrameStepAndCheckpointGoThroughTheServices)
{
    IBulletTimeServices* services = IBulletTimeServices::Get();
    ASSERT_NE(services, nullptr);
    // Without bullet time the level's step is the real one.
    ASSERT_EQ(CBulletTime::Singleton, nullptr);
    EXPECT_EQ(services->Update(40), 40);

    services->Prepare(false);
    ASSERT_NE(CBulletTime::Singleton, nullptr);
    CBulletTime* bulletTime = CBulletTime::Singleton;
    bulletTime->Activate(false);
    // Half-way into the ramp, then full slow motion: the frame's step is the scaled one.
    for (int i = 0; i < 4; ++i)
        services->Update(100);
    EXPECT_EQ(services->Update(100), 50);
    EXPECT_EQ(bulletTime->GetTimeDelta(), 50);

    // slow factor 0.5, play clock, displayed charge, charge, big-endian.
    bulletTime->playTime = 0x01020304;
    bulletTime->displayedCharge = 9000;
    bulletTime->charge = 9100;
    CMemoryStream stream(16);
    services->SaveSave(stream);
    const std::vector<unsigned char> expected{0x3F, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04,
                                              0x00, 0x00, 0x23, 0x28, 0x00, 0x00, 0x23, 0x8C};
    EXPECT_EQ(streamBytes(stream), expected);

    // Loading puts bullet time back to inactive at full speed, the time in the state kept.
    bulletTime->playTime = 0;
    const int stateTime = bulletTime->stateTime;
    CMemoryStream back(expected.data(), static_cast<unsigned>(expected.size()), false);
    EXPECT_TRUE(services->SaveLoad(back));
    EXPECT_EQ(bulletTime->playTime, 0x01020304);
    EXPECT_EQ(bulletTime->charge, 9100);
    EXPECT_EQ(bulletTime->state, CBulletTime::BT_INACTIVE);
    EXPECT_EQ(bulletTime->GetTimeFactor(), 1.0f);
    EXPECT_EQ(bulletTime->stateTime, stateTime);

    // A cut block changes nothing.
    CMemoryStream cut(expected.data(), 12, false);
    EXPECT_FALSE(services->SaveLoad(cut));
    EXPECT_EQ(bulletTime->playTime, 0x01020304);

    services->Destroy();
    EXPECT_EQ(CBulletTime::Singleton, nullptr);
    // Without bullet time its block is still read past.
    CMemoryStream skipped(expected.data(), static_cast<unsigned>(expected.size()), false);
    EXPECT_TRUE(services->SaveLoad(skipped));
    EXPECT_EQ(skipped.GetPos(), 16);
    // And a save without it writes a fresh one's block, so that a load stays in step: slow
    // factor 0.5, play clock 0, both charges the default 9500.
    CMemoryStream fresh(16);
    services->SaveSave(fresh);
    const std::vector<unsigned char> freshBlock{0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                0x00, 0x00, 0x25, 0x1C, 0x00, 0x00, 0x25, 0x1C};
    EXPECT_EQ(streamBytes(fresh), freshBlock);

    // In multiplayer it never slows down.
    services->Prepare(true);
    CBulletTime::Singleton->Activate(false);
    EXPECT_FALSE(CBulletTime::Singleton->IsActive());
    services->Destroy();
}

} // namespace
