/*
 * Checks StanceButton, SlomoButton and HudRadar against a small movie built in memory. Each test
 * calls LoadHud before it creates a widget, because the expected bounds and positions come from
 * the clips placed there. The widgets are then driven through calls such as SetState, SetPos and
 * Update. Results are read back both from the clips, with Find and Position, and from the widgets'
 * own getters.
 */
#include "game/ui/hud/HudRadar.h"
#include "game/ui/hud/SlomoButton.h"
#include "game/ui/hud/StanceButton.h"

#include "tests/game/ui/widgets/ClipFixture.h"

namespace clip_test
{
namespace
{

using testsupport::definePlainClip;
using testsupport::defineWidgetClip;
using testsupport::placeAt;

class HudButtonsTest : public ClipFixture
{
protected:
    /// "btn_stand" and "btn_crouch" (50 × 40) at (700, 400); "btn_jump" (60 × 60) at (800, 300)
    /// with "slomo_icon" and the hint clips; two radar arrows.
    void LoadHud()
    {
        // Each placement has a depth of its own, 1 to 9, since a SWF display list holds one
        // character per depth. The plain clips start at (0, 0), so finding one at a widget's
        // position later proves that the widget moved it.
        MenuMovieBuilder movie;
        const std::uint16_t stance = defineWidgetClip(movie, 50, 40, false);
        const std::uint16_t jump = defineWidgetClip(movie, 60, 60, false, 3);
        const std::uint16_t plain = definePlainClip(movie, 10, 10, SwfColor{0, 255, 255, 255});
        MenuFrame frame;
        frame.places = {
            placeAt(stance, 1, "btn_stand", 700, 400),  placeAt(stance, 2, "btn_crouch", 700, 400),
            placeAt(jump, 3, "btn_jump", 800, 300),     placeAt(jump, 4, "slomo_icon", 800, 300),
            placeAt(plain, 5, "hint_slomo", 0, 0),      placeAt(plain, 6, "arrowsslomo", 0, 0),
            placeAt(plain, 7, "objective_arrow", 0, 0), placeAt(plain, 8, "enemy_arrow1", 0, 0),
            placeAt(plain, 9, "enemy_arrow10", 0, 0)};
        frame.stop = true;
        movie.rootFrame(frame);
        Load(movie);
    }

    vitrel::core::position2d<int> Position(const char* path)
    {
        // SWF matrices keep the translation in twips, 20 to a pixel, so 14000 twips read as x =
        // 700. The cast then drops any fraction of a pixel.
        const flashrt::matrix& m = Find(path)->get_matrix();
        return {static_cast<int>(m.m_[0][2] / 20.0f), static_cast<int>(m.m_[1][2] / 20.0f)};
    }
};

TEST_F(HudButtonsTest, StanceButtonShowsThePostureAndMovesBothClips)
{
    LoadHud();
    StanceButton stance("btn_stand", "btn_crouch", 13);
    EXPECT_EQ(stance.GetKind(), FlashEventableObject::KIND_BUTTON);
    EXPECT_EQ(stance.GetEventId(), 13);
    // The corner and size of the placed clip give the bounds: 700 + 50 = 750 and 400 + 40 = 440.
    EXPECT_EQ(*stance.GetBounds(), vitrel::core::rect<int>(700, 400, 750, 440));
    EXPECT_TRUE(Find("btn_stand")->get_visible());
    EXPECT_FALSE(Find("btn_crouch")->get_visible());

    stance.SetCrouching(true, true);
    EXPECT_FALSE(Find("btn_stand")->get_visible());
    EXPECT_TRUE(Find("btn_crouch")->get_visible());

    // A release stops on "released" and goes straight back to normal.
    stance.SetState(FlashEventableObject::STATE_PRESSED);
    stance.SetState(FlashEventableObject::STATE_RELEASED);
    EXPECT_EQ(stance.GetState(), FlashEventableObject::STATE_NORMAL);
    EXPECT_EQ(Find("btn_crouch")->get_play_state(), flashrt::character::STOP);

    stance.SetPos(100, 120, true);
    EXPECT_EQ(Position("btn_stand"), vitrel::core::position2d<int>(100, 120));
    EXPECT_EQ(Position("btn_crouch"), vitrel::core::position2d<int>(100, 120));
    EXPECT_EQ(*stance.GetBounds(), vitrel::core::rect<int>(100, 120, 150, 160));
    EXPECT_EQ(stance.GetPos(), vitrel::core::position2d<int>(100, 120));
    // The right and bottom edges belong to the button: 100 + 50 = 150 is inside, 151 is not.
    EXPECT_TRUE(stance.IsPointIn(150, 160));
    EXPECT_FALSE(stance.IsPointIn(151, 160));
}

TEST_F(HudButtonsTest, SlomoButtonMovesItsClipsAndWaitsForItsReleaseAnimation)
{
    LoadHud();
    SlomoButton slomo(12);
    EXPECT_EQ(slomo.GetEventId(), 12);
    EXPECT_EQ(slomo.GetHome(), vitrel::core::position2d<int>(800, 300));
    EXPECT_EQ(*slomo.GetBounds(), vitrel::core::rect<int>(800, 300, 860, 360));

    slomo.SetState(FlashEventableObject::STATE_PRESSED);
    slomo.SetState(FlashEventableObject::STATE_RELEASED);
    EXPECT_EQ(slomo.GetState(), FlashEventableObject::STATE_RELEASE_ANIM);
    // Update alone does not end the release: with no frame played since, the state stays at
    // STATE_RELEASE_ANIM. After the two Frame calls the next Update finds the animation over and
    // goes to STATE_NORMAL.
    slomo.Update();
    EXPECT_EQ(slomo.GetState(), FlashEventableObject::STATE_RELEASE_ANIM);
    Frame();
    Frame();
    slomo.Update();
    EXPECT_EQ(slomo.GetState(), FlashEventableObject::STATE_NORMAL);

    slomo.SetPos(500, 200, true);
    EXPECT_EQ(slomo.GetHome(), vitrel::core::position2d<int>(500, 200));
    // The hint and the arrow started at (0, 0), so they end up on the button only if SetPos moves
    // them too.
    for (const char* clip : {"btn_jump", "slomo_icon", "hint_slomo", "arrowsslomo"})
        EXPECT_EQ(Position(clip), vitrel::core::position2d<int>(500, 200)) << clip;
    EXPECT_EQ(*slomo.GetBounds(), vitrel::core::rect<int>(500, 200, 560, 260));

    slomo.SetState(FlashEventableObject::STATE_HIDDEN);
    EXPECT_FALSE(Find("btn_jump")->get_visible());
    EXPECT_FALSE(Find("slomo_icon")->get_visible());
}

TEST_F(HudButtonsTest, RadarRingFollowsItsCentre)
{
    LoadHud();
    HudRadar radar;
    radar.SetPosition(120, 480);
    for (const char* clip : {"objective_arrow", "enemy_arrow1", "enemy_arrow10"})
        EXPECT_EQ(Position(clip), vitrel::core::position2d<int>(120, 480)) << clip;

    // The ring starts as showing although no objective is enabled. Once HideAll has turned it off,
    // ShowAll brings it back only after EnableObjective(true).
    EXPECT_TRUE(radar.IsShowingTargets());
    radar.HideAll();
    EXPECT_FALSE(radar.IsShowingTargets());
    radar.ShowAll(); // no objective enabled: stays off
    EXPECT_FALSE(radar.IsShowingTargets());
    radar.EnableObjective(true);
    radar.ShowAll();
    EXPECT_TRUE(radar.IsShowingTargets());
}

} // namespace
} // namespace clip_test
