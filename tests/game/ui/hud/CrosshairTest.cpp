#include "game/ui/hud/CrosshairManager.h"
#include "tests/game/ui/hud/HudAreaFixture.h"

#include <array>

namespace
{

using hud_area_test::HudAreaFixture;

constexpr const char* kClips[4] = {"pointer", "pointer_aim", "pointer_inactive", "pointer_headshot"};

struct TypeCase
{
    int type;
    std::array<bool, 4> visible;
};

class CrosshairTypeTest : public HudAreaFixture, public testing::WithParamInterface<TypeCase>
{
};

// Each type shows the base cross and its own overlay; type 4 shows nothing. Switching back to a
// type with a cross needs no new ShowCrosshair call, and a hidden crosshair stays hidden.
TEST_P(CrosshairTypeTest, ShowsTheClipsOfItsType)
{
    const TypeCase& c = GetParam();
    CrosshairManager crosshair;
    crosshair.SetCrosshairType(CrosshairManager::CROSSHAIR_NONE);
    crosshair.SetCrosshairType(static_cast<CrosshairManager::ECrosshairType>(c.type));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Visible(kClips[i]), c.visible[static_cast<std::size_t>(i)])
            << kClips[i] << " type " << c.type;

    crosshair.ShowCrosshair(false);
    crosshair.SetCrosshairType(CrosshairManager::CROSSHAIR_INACTIVE);
    for (const char* clip : kClips)
        EXPECT_FALSE(Visible(clip)) << clip << " after hiding";
}

INSTANTIATE_TEST_SUITE_P(Types, CrosshairTypeTest,
                         testing::Values(TypeCase{0, {true, false, false, false}},
                                         TypeCase{1, {true, true, false, false}},
                                         TypeCase{2, {true, false, true, false}},
                                         TypeCase{3, {true, false, false, true}},
                                         TypeCase{4, {false, false, false, false}}));

using CrosshairTest = HudAreaFixture;

TEST_F(CrosshairTest, ScaleReachesOnlyTheAimAndHeadShotClipsAndPositionAllFour)
{
    CrosshairManager crosshair;
    crosshair.SetCrosshairScale(2.0f);
    EXPECT_FLOAT_EQ(ScaleX("pointer_aim"), 2.0f);
    EXPECT_FLOAT_EQ(ScaleX("pointer_headshot"), 2.0f);
    EXPECT_FLOAT_EQ(ScaleX("pointer"), 1.0f);
    EXPECT_FLOAT_EQ(ScaleX("pointer_inactive"), 1.0f);

    crosshair.SetCrosshairPosition(300, 200);
    for (const char* clip : kClips)
    {
        EXPECT_EQ(Position(clip).X, 300) << clip;
        EXPECT_EQ(Position(clip).Y, 200) << clip;
    }
}

TEST_F(CrosshairTest, RedMultiplierTintsEveryCrosshairClip)
{
    CrosshairManager crosshair;
    crosshair.SetCrosshairColorTransform(0xffff0000u, 0);
    for (const char* clip : kClips)
    {
        const flashrt::cxform& cx = Clip(clip)->get_cxform();
        EXPECT_FLOAT_EQ(cx.m_[0][0], 1.0f) << clip;
        EXPECT_FLOAT_EQ(cx.m_[1][0], 0.0f) << clip;
        EXPECT_FLOAT_EQ(cx.m_[2][0], 0.0f) << clip;
        EXPECT_FLOAT_EQ(cx.m_[3][0], 1.0f) << clip;
    }
}

struct ExpiryCase
{
    std::vector<int> steps;
    /// Whether the marker is still up after each step.
    std::vector<bool> upAfter;
};

class HitIndicatorExpiryTest : public HudAreaFixture, public testing::WithParamInterface<ExpiryCase>
{
};

// A marker lasts 333 ms of real frame time: it goes at the frame where the sum reaches 333.
TEST_P(HitIndicatorExpiryTest, HidesWhenTheFrameTimeReaches333)
{
    const ExpiryCase& c = GetParam();
    CrosshairManager crosshair;
    crosshair.ShowHitIndicator(vitrel::core::vector3d<float>(0.0f, 0.0f, 100.0f));
    EXPECT_TRUE(Visible("pointer_multi1"));
    for (std::size_t i = 0; i < c.steps.size(); ++i)
    {
        clip_test::frameStep() = c.steps[i];
        crosshair.Update();
        EXPECT_EQ(Visible("pointer_multi1"), c.upAfter[i]) << "after step " << i;
        EXPECT_EQ(crosshair.GetHitIndicators()[0].IsActive(), c.upAfter[i]) << "after step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, HitIndicatorExpiryTest,
                         testing::Values(ExpiryCase{{333}, {false}}, ExpiryCase{{332, 1}, {true, false}},
                                         ExpiryCase{{200, 200}, {true, false}},
                                         ExpiryCase{{0, 100, 100, 100, 33},
                                                    {true, true, true, true, false}}));

TEST_F(CrosshairTest, ASeventhHitRestartsTheMarkerWithTheLeastTimeLeft)
{
    CrosshairManager crosshair;
    // Six markers started 10 ms apart: the first has the least time left (333 − 60 = 273 ms).
    clip_test::frameStep() = 10;
    for (int i = 0; i < 6; ++i)
    {
        crosshair.ShowHitIndicator(vitrel::core::vector3d<float>(static_cast<float>(i), 0.0f, 100.0f));
        crosshair.Update();
    }
    const std::vector<HitIndicator>& markers = crosshair.GetHitIndicators();
    EXPECT_EQ(markers[0].GetTimeLeft(), 273);
    EXPECT_EQ(markers[5].GetTimeLeft(), 323);

    crosshair.ShowHitIndicator(vitrel::core::vector3d<float>(50.0f, 0.0f, 100.0f));
    EXPECT_EQ(markers[0].GetTimeLeft(), 333);
    EXPECT_FLOAT_EQ(markers[0].GetPosition().X, 50.0f);
    for (std::size_t i = 1; i < markers.size(); ++i)
        EXPECT_EQ(markers[i].GetTimeLeft(), 333 - 10 * static_cast<int>(6 - i)) << i;
}

TEST_F(CrosshairTest, OfMarkersWithEqualTimeTheEarlierIsRestarted)
{
    CrosshairManager crosshair;
    // Six markers started in the same frame all have 333 ms left.
    for (int i = 0; i < 6; ++i)
        crosshair.ShowHitIndicator(vitrel::core::vector3d<float>(static_cast<float>(i), 0.0f, 100.0f));
    const std::vector<HitIndicator>& markers = crosshair.GetHitIndicators();
    EXPECT_TRUE(markers[5].IsActive());
    crosshair.ShowHitIndicator(vitrel::core::vector3d<float>(70.0f, 0.0f, 100.0f));
    EXPECT_FLOAT_EQ(markers[0].GetPosition().X, 70.0f);
    for (std::size_t i = 1; i < markers.size(); ++i)
        EXPECT_FLOAT_EQ(markers[i].GetPosition().X, static_cast<float>(i)) << i;
}

// The marker stands on the screen projection of the hit's source and follows it each frame; a
// source behind the camera, or no level, puts it at (−1, −1).
TEST_F(CrosshairTest, MarkersFollowTheProjectionOfTheirSource)
{
    CGameObject player(1);
    Level(&player);
    CrosshairManager crosshair;
    // (100, 50, 200): x = 512 + 512 · 0.5 = 768, y = 300 − 300 · 0.25 = 225.
    crosshair.ShowHitIndicator(vitrel::core::vector3d<float>(100.0f, 50.0f, 200.0f));
    EXPECT_EQ(Position("pointer_multi1"), vitrel::core::position2d<int>(768, 225));

    // Each update projects again: without a camera the marker goes to (−1, −1).
    m_camera.hasCamera = false;
    clip_test::frameStep() = 16;
    crosshair.Update();
    EXPECT_EQ(Position("pointer_multi1"), vitrel::core::position2d<int>(-1, -1));

    m_camera.hasCamera = true;
    crosshair.ShowHitIndicator(vitrel::core::vector3d<float>(0.0f, 0.0f, -50.0f));
    EXPECT_EQ(Position("pointer_multi2"), vitrel::core::position2d<int>(-1, -1));
    m_level->SetPlayer(nullptr);
}

} // namespace
