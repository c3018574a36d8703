// The slow-motion button's drag (the icon kept within 25 px of home) and its bullet-time charge
// display (the fill frame and the full-charge flash), on a small HUD movie.

#include "game/combat/CBulletTime.h"
#include "game/ui/hud/SlomoButton.h"

#include "tests/game/ui/widgets/ClipFixture.h"

namespace clip_test
{
namespace
{

using testsupport::definePlainClip;
using testsupport::defineWidgetClip;
using testsupport::placeAt;
using Pos = vitrel::core::position2d<int>;

class SlomoButtonTest : public ClipFixture
{
protected:
    /// "btn_jump" and "slomo_icon" (60 × 60) at (800, 300), a 120-frame "slomo_anim_fill", a
    /// 4-frame "slomo_filled" that stops on its last frame (run to its end before the test), and
    /// "arrowsslomo".
    void LoadHud()
    {
        MenuMovieBuilder movie;
        const std::uint16_t jump = defineWidgetClip(movie, 60, 60, false, 3);
        const std::uint16_t plain = definePlainClip(movie, 10, 10, SwfColor{0, 255, 255, 255});
        const std::uint16_t block = movie.solidRect(60, 8, SwfColor{255, 255, 0, 255});
        std::vector<MenuFrame> fill(120);
        fill[0].places.emplace_back(block, 1);
        const std::uint16_t fillClip = movie.sprite(fill);
        std::vector<MenuFrame> flash(4);
        flash[0].places.emplace_back(block, 1);
        flash.back().stop = true;
        const std::uint16_t flashClip = movie.sprite(flash);
        MenuFrame frame;
        frame.places = {placeAt(jump, 1, "btn_jump", 800, 300), placeAt(jump, 2, "slomo_icon", 800, 300),
                        placeAt(fillClip, 3, "slomo_anim_fill", 800, 360),
                        placeAt(flashClip, 4, "slomo_filled", 800, 360),
                        placeAt(plain, 5, "arrowsslomo", 800, 300)};
        frame.stop = true;
        movie.rootFrame(frame);
        Load(movie);
        // The HUD the in-game movie builds hides its clips, and a hidden clip does not play: the
        // flash is shown so it runs to its end as authored.
        Find("slomo_filled")->set_visible(true);
        for (int i = 0; i < 4; ++i)
            Frame();
        ASSERT_EQ(Find("slomo_filled")->get_play_state(), flashrt::character::STOP);
    }

    Pos Position(const char* path)
    {
        const flashrt::matrix& m = Find(path)->get_matrix();
        return {static_cast<int>(m.m_[0][2] / 20.0f), static_cast<int>(m.m_[1][2] / 20.0f)};
    }

    int FillFrame() { return Find("slomo_anim_fill")->get_current_frame(); }
};

TEST_F(SlomoButtonTest, TheIconFollowsTheDragWithinItsCircle)
{
    LoadHud();
    SlomoButton slomo(12);
    ASSERT_EQ(slomo.GetHome(), Pos(800, 300));
    // Offsets worked by hand: r = min(int(length), 25), k = |dx| / |dy|, l = sqrt(r² / (1 + k²)).
    const struct
    {
        int dx, dy;
        Pos offset;
    } cases[] = {
        {15, 19, {14, 18}},                        // r = 24, l = 18.84, k·l = 14.87
        {-30, 40, {-15, 20}},                      // r = 25, k = 0.75, l = 20
        {15, 20, {15, 20}},                        // exactly 25 px
        {100, 0, {25, 0}},                         // along x, cut to the circle
        {-7, 0, {-7, 0}},     {0, -100, {0, -25}}, // k = 0: straight up
        {-3, -4, {-3, -4}},                        // r = 5, k = 0.75, l = 4
        {0, 0, {0, 0}},
    };
    for (const auto& c : cases)
    {
        slomo.Drag(c.dx, c.dy);
        EXPECT_EQ(Position("slomo_icon"), Pos(800 + c.offset.X, 300 + c.offset.Y)) << c.dx << ", " << c.dy;
        EXPECT_EQ(Position("btn_jump"), Pos(800, 300)) << "only the icon moves";
    }
    slomo.Drag(40, 40);
    slomo.ResetDrag();
    EXPECT_EQ(Position("slomo_icon"), Pos(800, 300));

    // Home follows the layout's placement.
    slomo.SetPos(500, 200, false);
    slomo.Drag(100, 0);
    EXPECT_EQ(Position("slomo_icon"), Pos(525, 200));
}

TEST_F(SlomoButtonTest, TheFillShowsTheChargeAndFlashesOnceWhenItFills)
{
    LoadHud();
    CBulletTime bulletTime;
    SlomoButton slomo(12);

    bulletTime.displayedCharge = bulletTime.maximumCharge / 2;
    slomo.Update();
    EXPECT_EQ(FillFrame(), 59); // int(0.5 × 119)
    EXPECT_FLOAT_EQ(slomo.GetChargeRatio(), 0.5f);
    EXPECT_FALSE(Find("slomo_filled")->get_visible()) << "not playing: hidden";

    // Full again after being below: the flash plays from its first frame.
    bulletTime.displayedCharge = bulletTime.maximumCharge;
    slomo.Update();
    EXPECT_EQ(FillFrame(), 119);
    EXPECT_TRUE(Find("slomo_filled")->get_visible());
    EXPECT_EQ(Find("slomo_filled")->get_current_frame(), 0);
    EXPECT_NE(Find("slomo_filled")->get_play_state(), flashrt::character::STOP);

    // Still full: no new flash; it stays while it plays and hides once it has stopped.
    slomo.Update();
    EXPECT_TRUE(Find("slomo_filled")->get_visible());
    for (int i = 0; i < 4; ++i)
        Frame();
    slomo.Update();
    EXPECT_FALSE(Find("slomo_filled")->get_visible());
}

TEST_F(SlomoButtonTest, NoFlashWhileDisabledOrHidden)
{
    LoadHud();
    CBulletTime bulletTime;
    for (int state : {FlashEventableObject::STATE_DISABLED, FlashEventableObject::STATE_HIDDEN})
    {
        SlomoButton slomo(12);
        bulletTime.displayedCharge = 100;
        slomo.Update();
        slomo.SetState(state);
        bulletTime.displayedCharge = bulletTime.maximumCharge;
        slomo.Update();
        EXPECT_FALSE(Find("slomo_filled")->get_visible()) << state;
        EXPECT_EQ(FillFrame(), 119) << "the fill still follows the charge";

        // Shown again at full charge: the rise was seen while hidden, so no flash.
        slomo.SetState(FlashEventableObject::STATE_NORMAL);
        slomo.Update();
        EXPECT_FALSE(Find("slomo_filled")->get_visible()) << state;
    }
}

TEST_F(SlomoButtonTest, ChargeRatioStaysWithinTheFill)
{
    LoadHud();
    CBulletTime bulletTime;
    const struct
    {
        int charge, maximum;
        int frame;
        float ratio;
    } cases[] = {
        {5000, 0, 0, 0.0f},                             // no maximum: empty, no division by zero
        {5000, -10, 0, 0.0f},                           // a negative maximum reads as empty too
        {20000, 9500, 119, 1.0f},                       // more than the maximum: full
        {-300, 9500, 0, 0.0f},                          // below empty: empty
        {9500, 9500, 119, 1.0f},  {95, 9500, 1, 0.01f}, // int(0.01 × 119)
    };
    for (const auto& c : cases)
    {
        SlomoButton slomo(12);
        bulletTime.displayedCharge = c.charge;
        bulletTime.maximumCharge = c.maximum;
        slomo.Update();
        EXPECT_EQ(FillFrame(), c.frame) << c.charge << " of " << c.maximum;
        EXPECT_FLOAT_EQ(slomo.GetChargeRatio(), c.ratio) << c.charge << " of " << c.maximum;
    }
}

} // namespace
} // namespace clip_test
