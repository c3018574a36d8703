#include "game/combat/CBulletTime.h"
#include "game/ui/hud/PickableNotifier.h"
#include "tests/game/ui/hud/ReadoutsFixture.h"

#include <string>

namespace readouts_test
{
namespace
{

class PickableNotifierTest : public ReadoutsFixture
{
protected:
    void SetUp() override
    {
        ReadoutsFixture::SetUp();
        LoadHud();
    }

    /// Runs the play clock on by `ms` (no slow motion, so the clock runs at real time).
    void Advance(int ms) { m_clock.Update(static_cast<float>(ms)); }

    /// The kind whose icon shows in `slot` (1-3), -1 for none, -2 for more than one.
    static int IconShown(int slot)
    {
        int shown = -1;
        for (int kind = 0; kind < PickableNotifier::ITEM_COUNT; ++kind)
        {
            const std::string icon =
                std::string(PickableNotifier::pickable_item[kind]) + std::to_string(slot);
            if (Visible(icon.c_str()))
                shown = shown == -1 ? kind : -2;
        }
        return shown;
    }

    static std::string SlotText(int slot) { return Text(PickableNotifier::pickable_text[slot - 1]); }

    CBulletTime m_clock;
};

TEST_F(PickableNotifierTest, ParksTheSlotAnimationsOnTheirIdleFrame)
{
    PickableNotifier notifier;
    for (const char* anim : PickableNotifier::pickable_anim)
        EXPECT_EQ(Frame(anim), 60) << anim;
}

// Five pick-ups in one frame: the first three start at once in slots 1-3, the fourth and fifth
// start in slots 1 and 2 when those have shown theirs for 2000 ms of play time.
TEST_F(PickableNotifierTest, FiveAtOnceStartThreeThenTwoTwoSecondsLater)
{
    PickableNotifier notifier;
    Advance(100);
    const int amounts[5] = {11, 12, 13, 14, 15};
    const int kinds[5] = {0, 5, 10, 20, 23};
    for (int i = 0; i < 5; ++i)
        notifier.PickNotify(kinds[i], amounts[i]);

    notifier.Update();
    for (int slot = 1; slot <= 3; ++slot)
    {
        EXPECT_EQ(SlotText(slot), std::to_string(amounts[slot - 1])) << slot;
        EXPECT_EQ(IconShown(slot), kinds[slot - 1]) << slot;
        EXPECT_EQ(notifier.GetSlotStartTime(slot - 1), 100) << slot;
    }
    EXPECT_EQ(notifier.GetPendingCount(), 2u);

    Advance(1999);
    notifier.Update();
    EXPECT_EQ(notifier.GetPendingCount(), 2u);
    EXPECT_EQ(SlotText(1), "11");

    Advance(1);
    notifier.Update();
    EXPECT_EQ(notifier.GetPendingCount(), 0u);
    EXPECT_EQ(SlotText(1), "14");
    EXPECT_EQ(IconShown(1), 20);
    EXPECT_EQ(SlotText(2), "15");
    EXPECT_EQ(IconShown(2), 23);
    // Slot 3 ran out too and stays free: nothing is waiting.
    EXPECT_EQ(notifier.GetSlotStartTime(2), 0);
    EXPECT_EQ(SlotText(3), "13");
}

struct LineCase
{
    int kind;
    int amount;
    const char* text;
    int icon;
};

class PickableLineTest : public PickableNotifierTest, public testing::WithParamInterface<LineCase>
{
};

// Amount 0 shows the icon with an empty text; a kind outside 0-23 shows the text and no icon.
TEST_P(PickableLineTest, ShowsTheAmountAndTheIconOfItsKind)
{
    const LineCase& c = GetParam();
    PickableNotifier notifier;
    Advance(50);
    notifier.PickNotify(c.kind, c.amount);
    notifier.Update();
    EXPECT_EQ(SlotText(1), c.text);
    EXPECT_EQ(IconShown(1), c.icon);
}

INSTANTIATE_TEST_SUITE_P(Lines, PickableLineTest,
                         testing::Values(LineCase{3, 0, "", 3}, LineCase{7, 30, "30", 7},
                                         LineCase{-1, 5, "5", -1}, LineCase{24, 5, "5", -1},
                                         LineCase{12, -40, "-40", 12}));

TEST_F(PickableNotifierTest, EnableShowsAndHidesTheThreeAnimations)
{
    PickableNotifier notifier;
    notifier.Enable(false);
    for (const char* anim : PickableNotifier::pickable_anim)
        EXPECT_FALSE(Visible(anim)) << anim;
    notifier.Enable(true);
    for (const char* anim : PickableNotifier::pickable_anim)
        EXPECT_TRUE(Visible(anim)) << anim;
}

} // namespace
} // namespace readouts_test
