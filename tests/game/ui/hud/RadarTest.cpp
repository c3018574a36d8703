#include "game/actors/PlayerComponent.h"
#include "game/mp/Comms.h"
#include "game/mp/MpManager.h"
#include "game/objects/GameText.h"
#include "game/ui/hud/HudRadar.h"
#include "tests/game/ui/hud/HudAreaFixture.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace
{

using hud_area_test::HudAreaFixture;
using vitrel::core::vector3d;

struct FrameCase
{
    float angle;
    int frame;
};

class RadarArrowFrameTest : public testing::TestWithParam<FrameCase>
{
};

// Angles come into [0, 360) before the frame int((360 − angle) ÷ 10) is taken; a non-finite angle
// gives no frame (the arrow hides) and a huge one still ends.
TEST_P(RadarArrowFrameTest, MapsTheBearingToATenDegreeFrame)
{
    EXPECT_EQ(HudRadar::ArrowFrame(GetParam().angle), GetParam().frame) << GetParam().angle;
}

INSTANTIATE_TEST_SUITE_P(Angles, RadarArrowFrameTest,
                         testing::Values(FrameCase{0.0f, 36}, FrameCase{90.0f, 27}, FrameCase{360.0f, 36},
                                         FrameCase{-90.0f, 9}, FrameCase{725.0f, 35}, FrameCase{-1080.0f, 36},
                                         FrameCase{5.0f, 35}, FrameCase{359.5f, 0},
                                         FrameCase{std::numeric_limits<float>::quiet_NaN(), -1},
                                         FrameCase{std::numeric_limits<float>::infinity(), -1},
                                         FrameCase{-std::numeric_limits<float>::infinity(), -1}));

TEST(RadarArrowFrame, AHugeAngleEndsWithAFrameOfTheClip)
{
    for (float angle : {1.0e30f, -1.0e30f, std::numeric_limits<float>::max()})
    {
        const int frame = HudRadar::ArrowFrame(angle);
        EXPECT_GE(frame, 0) << angle;
        EXPECT_LE(frame, 36) << angle;
    }
}

struct DistanceCase
{
    int language;
    float distance;
    const char* text;
};

class RadarDistanceTest : public testing::TestWithParam<DistanceCase>
{
protected:
    void TearDown() override { SetGameLanguageSource(nullptr); }
};

// Whole metres of (d + 0.5) ÷ 100; English shows whole feet of those metres; grouped by language.
TEST_P(RadarDistanceTest, ReadsMetresOrInEnglishFeet)
{
    static int language = 0;
    language = GetParam().language;
    SetGameLanguageSource([] { return language; });
    EXPECT_EQ(HudRadar::DistanceText(GetParam().distance), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Languages, RadarDistanceTest,
                         testing::Values(DistanceCase{1, 1499.4f, "14 m"}, DistanceCase{0, 1499.4f, "45 ft"},
                                         DistanceCase{1, 1499.5f, "15 m"}, DistanceCase{2, 49.0f, "0 m"},
                                         // 1000 m: int(1000 × 3.28084) = 3280 ft.
                                         DistanceCase{0, 100000.0f, "3,280 ft"},
                                         DistanceCase{2, 100000.0f, "1.000 m"},
                                         // French groups only above 9999.
                                         DistanceCase{1, 100000.0f, "1000 m"}));

class RadarTest : public HudAreaFixture
{
protected:
    void SetUp() override
    {
        HudAreaFixture::SetUp();
        Level(&m_player);
    }
    void TearDown() override
    {
        m_level->SetPlayer(nullptr);
        HudAreaFixture::TearDown();
    }

    CGameObject m_player{1};
};

struct BearingCase
{
    vector3d<float> target;
    float yaw;
    int frame;
};

class RadarBearingTest : public RadarTest, public testing::WithParamInterface<BearingCase>
{
};

// The angle is atan2(−(tx − px), ty − py) in degrees less the player's yaw: a target straight
// ahead (larger y) gives frame 36, one on the −x side 90 degrees and frame 27.
TEST_P(RadarBearingTest, TurnsTheFirstArrowTowardsTheTarget)
{
    const BearingCase& c = GetParam();
    m_player.SetPosition(vector3d<float>(10.0f, 20.0f, 0.0f));
    m_player.SetRotation(vector3d<float>(0.0f, 0.0f, c.yaw));
    CGameObject target(2);
    target.SetPosition(vector3d<float>(10.0f + c.target.X, 20.0f + c.target.Y, c.target.Z));
    HudRadar radar;
    radar.AddTarget(&target);
    radar.Update();
    EXPECT_TRUE(Visible("enemy_arrow1"));
    EXPECT_EQ(CurrentFrame("enemy_arrow1"), c.frame);
    EXPECT_FALSE(Visible("enemy_arrow2"));
}

INSTANTIATE_TEST_SUITE_P(Targets, RadarBearingTest,
                         testing::Values(BearingCase{{0.0f, 100.0f, 0.0f}, 0.0f, 36},
                                         BearingCase{{-100.0f, 0.0f, 0.0f}, 0.0f, 27},
                                         // atan2(−100, 0) = −90: 270 degrees, frame 9.
                                         BearingCase{{100.0f, 0.0f, 0.0f}, 0.0f, 9},
                                         // Ahead, with the player turned 90 degrees: −90, frame 9.
                                         BearingCase{{0.0f, 100.0f, 0.0f}, 90.0f, 9},
                                         // Behind: 180 degrees, frame 18.
                                         BearingCase{{0.0f, -100.0f, 50.0f}, 0.0f, 18}));

TEST_F(RadarTest, ANonFiniteBearingHidesTheArrow)
{
    CGameObject target(2);
    target.SetPosition(vector3d<float>(std::numeric_limits<float>::quiet_NaN(), 100.0f, 0.0f));
    HudRadar radar;
    radar.AddTarget(&target);
    radar.Update();
    EXPECT_FALSE(Visible("enemy_arrow1"));
}

TEST_F(RadarTest, OnlyTenTargetsGetArrowsAndTheTargetsDisplayHidesThemAll)
{
    std::vector<std::unique_ptr<CGameObject>> targets;
    HudRadar radar;
    for (int i = 0; i < 11; ++i)
    {
        targets.emplace_back(new CGameObject(2));
        targets.back()->SetPosition(vector3d<float>(0.0f, 100.0f + static_cast<float>(i), 0.0f));
        radar.AddTarget(targets.back().get());
    }
    radar.AddTarget(targets[0].get());
    EXPECT_EQ(radar.GetTargets().size(), 11u);
    radar.Update();
    for (int i = 1; i <= 10; ++i)
        EXPECT_TRUE(Visible(("enemy_arrow" + std::to_string(i)).c_str())) << i;

    radar.RemoveTarget(targets[3].get());
    radar.RemoveTarget(nullptr);
    EXPECT_EQ(radar.GetTargets().size(), 10u);

    radar.ShowTargets(false);
    radar.Update();
    for (int i = 1; i <= 10; ++i)
        EXPECT_FALSE(Visible(("enemy_arrow" + std::to_string(i)).c_str())) << i;
}

// Without an objective, HideAll then ShowAll leaves the targets display off until the movement
// stick turns it on; with one, both displays come back.
TEST_F(RadarTest, ShowAllRestoresTheDisplaysOnlyWithAnObjective)
{
    HudRadar radar;
    radar.HideAll();
    radar.ShowAll();
    EXPECT_FALSE(radar.IsShowingTargets());
    EXPECT_FALSE(radar.IsShowingObjective());

    radar.SetObjective(vector3d<float>(0.0f, 500.0f, 0.0f));
    radar.HideAll();
    radar.ShowAll();
    EXPECT_TRUE(radar.IsShowingTargets());
    EXPECT_TRUE(radar.IsShowingObjective());
}

// A fade-out keeps the arrows for a second, then fades them linearly: 1000 ms left is the base
// alpha, 500 ms left half of it, and the end is 0 with the fade stopped. The base alpha given
// meanwhile is used from the next step on.
TEST_F(RadarTest, FadeOutKeepsTheArrowsASecondThenFadesThem)
{
    HudRadar radar;
    EXPECT_EQ(radar.GetFadeTime(), 2000);
    radar.FadeIn();
    EXPECT_EQ(radar.GetFadeTime(), 0);
    EXPECT_FLOAT_EQ(Alpha("enemy_arrow1"), 0.75f);

    radar.FadeOut();
    clip_test::frameStep() = 1000;
    radar.Update();
    EXPECT_FLOAT_EQ(Alpha("enemy_arrow1"), 0.75f);
    EXPECT_FLOAT_EQ(Alpha("objective_arrow"), 0.75f);

    clip_test::frameStep() = 500;
    radar.Update();
    EXPECT_FLOAT_EQ(Alpha("enemy_arrow10"), 0.375f);
    EXPECT_FLOAT_EQ(Alpha("objective_arrow"), 0.375f);

    radar.SetAlpha(0.5f);
    clip_test::frameStep() = 250;
    radar.Update();
    EXPECT_FLOAT_EQ(Alpha("enemy_arrow1"), 0.125f);

    clip_test::frameStep() = 400;
    radar.Update();
    EXPECT_EQ(radar.GetFadeTime(), 0);
    EXPECT_FLOAT_EQ(Alpha("enemy_arrow1"), 0.0f);

    // Stopped: later frames leave the alpha alone.
    radar.FadeIn();
    radar.Update();
    EXPECT_FLOAT_EQ(Alpha("enemy_arrow1"), 0.5f);
}

struct PointerCase
{
    const char* what;
    vector3d<float> objective;
    /// Visible: far, near, dot, left, right, txt_distance, txt_distance_left, txt_distance_right.
    std::array<bool, 8> visible;
};

class RadarObjectiveTest : public RadarTest, public testing::WithParamInterface<PointerCase>
{
};

constexpr const char* kPointerClips[8] = {"objective_far",     "objective_near",    "objective_dot",
                                          "objective_left",    "objective_right",   "txt_distance",
                                          "txt_distance_left", "txt_distance_right"};

// The pointer aims 100 units above the objective; the test camera puts (x, y, z) at screen x
// 512 + 512·x/z. The player stands 1499.4 units from the objective (14 m; the fixture's language
// is English: 45 ft).
TEST_P(RadarObjectiveTest, ShowsTheDotOrAnEdgeMarkerByTheProjectedX)
{
    const PointerCase& c = GetParam();
    m_player.SetPosition(vector3d<float>(c.objective.X, c.objective.Y + 1499.4f, c.objective.Z));
    HudRadar radar;
    radar.SetObjective(c.objective);
    radar.ShowObjective(true);
    radar.Update();
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Visible(kPointerClips[i]), c.visible[static_cast<std::size_t>(i)])
            << c.what << ": " << kPointerClips[i];
    const char* field = c.visible[5]   ? "txt_distance"
                        : c.visible[6] ? "txt_distance_left"
                                       : "txt_distance_right";
    EXPECT_EQ(Text(field), "45 ft") << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Places, RadarObjectiveTest,
    testing::Values(
        // (0, 0, 100): mark at depth 200, x = 512.
        PointerCase{"centre", {0.0f, 0.0f, 100.0f}, {true, true, true, false, false, true, false, false}},
        // (200, 0, 100): x = 512 + 512 = 1024, still on screen.
        PointerCase{
            "right edge", {200.0f, 0.0f, 100.0f}, {true, true, true, false, false, true, false, false}},
        // (201, 0, 100): x = 512 + 514.56, rounded 1027.
        PointerCase{"right", {201.0f, 0.0f, 100.0f}, {false, false, false, false, true, false, false, true}},
        // (−300, 0, 100): x = 512 − 768 = −256.
        PointerCase{"left", {-300.0f, 0.0f, 100.0f}, {false, false, false, true, false, false, true, false}},
        // Mark at depth −50: behind the camera, always the left marker.
        PointerCase{
            "behind", {300.0f, 0.0f, -150.0f}, {false, false, false, true, false, false, true, false}}));

TEST_F(RadarTest, TheDotStandsOnTheProjectedMark)
{
    m_player.SetPosition(vector3d<float>(0.0f, 0.0f, 0.0f));
    HudRadar radar;
    radar.SetObjective(vector3d<float>(100.0f, 50.0f, 100.0f));
    radar.ShowObjective(true);
    radar.Update();
    // Mark (100, 50, 200): x = 512 + 256 = 768, y = 300 − 75 = 225.
    EXPECT_EQ(Position("objective_dot"), vitrel::core::position2d<int>(768, 225));
}

TEST_F(RadarTest, WithoutAnEnabledAndShownObjectiveEveryObjectiveClipHides)
{
    HudRadar radar;
    radar.SetObjective(vector3d<float>(0.0f, 0.0f, 100.0f));
    radar.ShowObjective(true);
    radar.Update();
    ASSERT_TRUE(Visible("objective_dot"));

    radar.ShowObjective(false);
    radar.Update();
    for (const char* clip : kPointerClips)
        EXPECT_FALSE(Visible(clip)) << clip;
    EXPECT_FALSE(Visible("objective_arrow"));

    radar.ShowObjective(true);
    radar.EnableObjective(false);
    radar.Update();
    EXPECT_FALSE(Visible("objective_dot"));
}

// The objective pointer is for single-player play outside cinematics: in a match, and while the
// player watches a cinematic, every pointer clip hides although the objective is on and shown.
TEST_F(RadarTest, ThePointerHidesInAMatchAndDuringACinematic)
{
    m_player.SetPosition(vector3d<float>(0.0f, 0.0f, 0.0f));
    PlayerComponent playerComponent(&m_player);
    m_level->SetPlayerComponent(&playerComponent);
    HudRadar radar;
    radar.SetObjective(vector3d<float>(0.0f, 0.0f, 100.0f));
    radar.ShowObjective(true);

    enum class Case
    {
        Match,
        Cinematic
    };
    for (Case c : {Case::Match, Case::Cinematic})
    {
        SCOPED_TRACE(c == Case::Match ? "match" : "cinematic");
        playerComponent.state = PlayerComponent::PLAYER_STATE_NORMAL;
        radar.Update();
        ASSERT_TRUE(Visible("objective_dot")) << "single player, in play: the pointer shows";

        std::unique_ptr<MpManager> mp;
        if (c == Case::Match)
        {
            mp = std::make_unique<MpManager>();
            mp->SetComms(new Comms());
            ASSERT_TRUE(mp->IsMultiplayerGame());
        }
        else
            playerComponent.state = PlayerComponent::PLAYER_STATE_CINEMATIC;
        radar.Update();
        for (const char* clip : kPointerClips)
            EXPECT_FALSE(Visible(clip)) << clip;
        EXPECT_FALSE(Visible("objective_arrow"));
    }
    m_level->SetPlayerComponent(nullptr);
}

} // namespace
