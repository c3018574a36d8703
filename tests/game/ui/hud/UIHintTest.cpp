/*
 * Checks the pairing of hint ids with HUD clips: ShowUIHint turns on the one clip for its id and
 * turns it off again, while ids beyond the table leave the clips alone. The HUD movie is loaded
 * first, since results are judged by which clips in UIHint::HintButtons are visible.
 */
#include "game/ui/hud/UIHint.h"
#include "tests/game/ui/hud/ReadoutsFixture.h"

namespace readouts_test
{
namespace
{

class UIHintTest : public ReadoutsFixture
{
protected:
    void SetUp() override
    {
        ReadoutsFixture::SetUp();
        LoadHud();
    }

    static int VisibleHints()
    {
        int n = 0;
        for (const char* clip : UIHint::HintButtons)
            n += Visible(clip) ? 1 : 0;
        return n;
    }
};

TEST_F(UIHintTest, EachIdSwitchesItsOwnClip)
{
    struct Case
    {
        int id;
        const char* clip;
    };
    const Case cases[] = {{0, "hint_up"},       {3, "hint_right"},   {4, "hint_primary"},
                          {7, "hint_pad"},      {9, "success_left"}, {10, "hint_slomo_drag"},
                          {13, "hint_arrows2"}, {15, "hint_reload"}};
    UIHint hints;
    EXPECT_EQ(VisibleHints(), 0);
    for (const Case& c : cases)
    {
        hints.ShowUIHint(c.id, true);
        EXPECT_TRUE(Visible(c.clip)) << c.id;
        EXPECT_EQ(VisibleHints(), 1) << c.id;
        hints.ShowUIHint(c.id, false);
        EXPECT_FALSE(Visible(c.clip)) << c.id;
    }
}

// Ids outside the table change nothing (and read nothing outside it).
TEST_F(UIHintTest, IdsOutsideTheTableChangeNothing)
{
    UIHint hints;
    // Hint 2 stays on through the loop, so a stray id that showed or hid a clip would be noticed
    // below. The smallest int is written as a subtraction because 2147483648 does not fit in an
    // int.
    hints.ShowUIHint(2, true);
    for (int id : {-1, 16, 1000, -2147483647 - 1})
    {
        hints.ShowUIHint(id, true);
        hints.ShowUIHint(id, false);
    }
    EXPECT_EQ(VisibleHints(), 1);
    EXPECT_TRUE(Visible("hint_left"));
    hints.HideAll();
    EXPECT_EQ(VisibleHints(), 0);
}

} // namespace
} // namespace readouts_test
