// The loadout screen by touches on the in-game movie: the first run and leaving it, the strips and
// slots, locks and prices of entries the player cannot use yet, purchases through the
// confirmation dialog, and what Continue stores in the multiplayer profile.

#include "game/combat/CArmorManager.h"
#include "game/mp/Comms.h"
#include "game/mp/UDPPacket.h"
#include "game/ui/widgets/FlashArrowMenu.h"
#include "tests/game/shop/LoadoutScreenFixture.h"

#include <algorithm>

namespace loadout_test
{
namespace
{

using Menus::IGMWeaponSelectMenu;

bool Contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

class LoadoutScreenTest : public LoadoutScreenFixture
{
protected:
    int WidgetState(int eventId) const
    {
        FlashEventableObject* widget = manager->GetEvManager()->GetObject(eventId);
        return widget ? widget->GetState() : -100;
    }
    /// Steps the active strip `steps` times forward with the right arrow.
    void StepRight(int steps)
    {
        for (int i = 0; i < steps; ++i)
            Tap(kRightArrowX, kArrowY);
    }
};

TEST_F(LoadoutScreenTest, FirstRunIsLeftByContinueWhichStoresTheChoiceAndStartsTheMatchOnce)
{
    Economy().m_iMoney = 1234;
    Open();
    ASSERT_EQ(Top(), "IGMWeaponSelectMenu");
    ASSERT_NE(Screen(), nullptr);
    EXPECT_TRUE(Screen()->IsFirstRun());
    EXPECT_EQ(Screen()->GetMode(), IGMWeaponSelectMenu::MODE_PRIMARY);
    EXPECT_EQ(Text("txt_credits_armory"), "1,234");
    EXPECT_TRUE(Visible("txt_credits_armory"));
    EXPECT_TRUE(Visible("mc_credits_armory"));
    EXPECT_TRUE(Visible("primary_slot_select_igm"));
    EXPECT_FALSE(Visible("skill_slot_select_igm"));
    // The back button is out of reach on the first run: a tap on its place does nothing.
    EXPECT_FALSE(Visible("btn_igmback"));
    Tap(kBackX, kBackY);
    EXPECT_EQ(Top(), "IGMWeaponSelectMenu");
    EXPECT_EQ(Count("active skill"), 0);

    calls().clear();
    Tap(kContinueX, kContinueY);
    EXPECT_EQ(Top(), "Hud");
    // Entry 0 of each table is usable at level 1 (remington, beretta, no skill).
    EXPECT_EQ(m_profile->m_iPrimaryWeapon, 5026);
    EXPECT_EQ(m_profile->m_iSecondaryWeapon, 9053);
    EXPECT_EQ(m_profile->m_iSkill, 0);
    EXPECT_EQ(Count("active skill"), 1);
    EXPECT_TRUE(Contains(Sounds(), "sfx_menu_confirm"));
    EXPECT_FALSE(Screen()->IsFirstRun());
    EXPECT_FALSE(Exists("mpprofile.sav")) << "Continue changes the profile in memory only";

    // A later opening (from the match's menu) can be left by Back, which starts nothing again.
    Open();
    EXPECT_TRUE(Visible("btn_igmback"));
    calls().clear();
    Tap(kBackX, kBackY);
    EXPECT_EQ(Top(), "Hud");
    EXPECT_EQ(Count("active skill"), 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"sfx_dealer_int_wrong_answer"});
}

// A client's match starts when its first loadout closes: the start-match message (type 37, flag 0)
// goes into the frame's commands, once.
TEST_F(LoadoutScreenTest, AClientQueuesItsStartMatchMessageOnceWhenTheFirstRunEnds)
{
    m_mp->SetComms(new Comms(m_mp.get())); // a transport that is not the host's, never started
    m_mp->m_commands.reset(new UDPPacket(m_mp->m_commandsBuffer, MpManager::DATAGRAM_BUFFER_SIZE));
    ASSERT_FALSE(m_mp->IsServer());
    const auto commands = [this]()
    {
        unsigned char* body = m_mp->m_commandsBuffer + UDPPacket::HEADER_SIZE;
        return std::vector<unsigned char>(body, m_mp->m_commandsBuffer + m_mp->m_commands->getCursor());
    };
    Open();
    EXPECT_TRUE(commands().empty());
    Tap(kContinueX, kContinueY);
    EXPECT_EQ(commands(), (std::vector<unsigned char>{37, 0}));
    Open();
    Tap(kContinueX, kContinueY);
    EXPECT_EQ(commands(), (std::vector<unsigned char>{37, 0}));
    EXPECT_EQ(Count("active skill"), 1);
}

TEST_F(LoadoutScreenTest, DeviceBackKeyLeavesTheFirstRunAndStartsTheMatchWithoutStoring)
{
    Open();
    Key(442);
    EXPECT_EQ(Top(), "Hud");
    EXPECT_EQ(Count("active skill"), 1);
    EXPECT_EQ(m_profile->m_iPrimaryWeapon, 0);
    EXPECT_EQ(m_profile->m_iSecondaryWeapon, 0);
    EXPECT_EQ(m_profile->m_iSkill, 0);
    EXPECT_FALSE(Screen()->IsFirstRun());
}

// The mp5sd (entry 1, item 48) becomes usable at level 5; the profile is at level 1.
TEST_F(LoadoutScreenTest, LockedPrimaryShowsLockAndPriceAndContinueKeepsThePreviousWeapon)
{
    struct Case
    {
        int previous;
        int stored;
    };
    const Case cases[] = {{0, 5026}, {-3, 5026}, {9151, 9151}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.previous);
        m_profile->m_iPrimaryWeapon = c.previous;
        Open();
        EXPECT_FALSE(Visible("lock_1"));
        StepRight(1);
        ASSERT_EQ(Screen()->GetSelectedIndex(IGMWeaponSelectMenu::MODE_PRIMARY), 1);
        EXPECT_EQ(Text("txt_price_1"), std::to_string(CostOf(48)));
        EXPECT_TRUE(Visible("txt_price_1"));
        EXPECT_TRUE(Visible("lock_1"));
        EXPECT_TRUE(Visible("txt_unlock_desc"));
        EXPECT_EQ(Text("txt_unlock_desc"), "s1156");
        EXPECT_EQ(WidgetState(415), FlashEventableObject::STATE_NORMAL);
        EXPECT_EQ(WidgetState(416), FlashEventableObject::STATE_HIDDEN);
        EXPECT_EQ(Text("txt_primaryname_igm"), "s641");
        EXPECT_EQ(Text("txt_primary_accuracy_data_igm"), "s691");
        EXPECT_EQ(Text("txt_primary_capacity_data_igm"), "s694");
        EXPECT_TRUE(Visible("big_primary_mp5sd_igm"));
        EXPECT_FALSE(Visible("big_primary_remington_igm"));
        EXPECT_NEAR(manager->GetAlpha("small_primary_mp5sd_igm"), 0.3f, 0.01f);
        EXPECT_NEAR(manager->GetAlpha("small_primary_remington_igm"), 1.0f, 0.01f);

        Tap(kContinueX, kContinueY);
        EXPECT_EQ(Top(), "Hud");
        EXPECT_EQ(m_profile->m_iPrimaryWeapon, c.stored);
        // Back to the first entry for the next case; the selection is kept between openings.
        Open();
        Tap(kLeftArrowX, kArrowY);
        ASSERT_EQ(Screen()->GetSelectedIndex(IGMWeaponSelectMenu::MODE_PRIMARY), 0);
        Tap(kBackX, kBackY);
        ASSERT_EQ(Top(), "Hud");
    }
}

TEST_F(LoadoutScreenTest, SlotsSwitchTheStripAndTheSkillTextsShowTheOwnedArmour)
{
    Economy().GetArmorManager()->SetArmorCount(0, 3);
    m_profile->m_iSkill = 13;
    Open();
    Tap(kSkillSlotX, kSlotY);
    ASSERT_EQ(Screen()->GetMode(), IGMWeaponSelectMenu::MODE_SKILL);
    EXPECT_EQ(Screen()->GetStrip()->GetItemCount(), 19);
    EXPECT_TRUE(Visible("skill_slot_select_igm"));
    EXPECT_TRUE(Visible("connector2_igm"));
    EXPECT_FALSE(Visible("primary_slot_select_igm"));
    EXPECT_FALSE(Visible("connector1_igm"));
    EXPECT_TRUE(Visible("txt_skillname_igm"));
    EXPECT_FALSE(Visible("txt_primaryname_igm"));
    // "No skill" has neither lock nor price.
    EXPECT_EQ(Text("txt_skillname_igm"), "s1159");
    EXPECT_EQ(Text("txt_skill_info_igm"), "s1160");
    EXPECT_FALSE(Visible("lock_3"));
    EXPECT_EQ(WidgetState(417), FlashEventableObject::STATE_HIDDEN);

    // The first vest is usable while its armour is owned, and shows the owned count.
    StepRight(1);
    EXPECT_EQ(Text("txt_skillname_igm"), "s861 [3]");
    EXPECT_EQ(Text("txt_skill_info_igm"), "s892");
    EXPECT_FALSE(Visible("lock_3"));
    // The second vest's armour is not owned: no count, a lock and the price of item 2.
    StepRight(1);
    EXPECT_EQ(Text("txt_skillname_igm"), "s863");
    EXPECT_TRUE(Visible("lock_3"));
    EXPECT_EQ(Text("txt_price_3"), std::to_string(CostOf(2)));
    EXPECT_EQ(WidgetState(417), FlashEventableObject::STATE_NORMAL);

    // Back on "no skill", Continue stores skill 0 over the previous 13.
    Tap(kLeftArrowX, kArrowY);
    Tap(kLeftArrowX, kArrowY);
    ASSERT_EQ(Screen()->GetSelectedIndex(IGMWeaponSelectMenu::MODE_SKILL), 0);
    Tap(kPrimarySlotX, kSlotY);
    EXPECT_EQ(Screen()->GetMode(), IGMWeaponSelectMenu::MODE_PRIMARY);
    EXPECT_EQ(Screen()->GetStrip()->GetItemCount(), 16);
    Tap(kContinueX, kContinueY);
    EXPECT_EQ(m_profile->m_iSkill, 0);
}

// Purchases from the loadout: which dialog opens, and the screen after it closes, in the slot that
// was active.
struct SPurchaseCase
{
    const char* what;
    int slotX;
    int mode;
    int steps;
    int item;
    int money;
    int kind;
    bool bought;
    const char* moneyAfter;
};

class LoadoutPurchaseTest : public LoadoutScreenTest, public testing::WithParamInterface<SPurchaseCase>
{
};

TEST_P(LoadoutPurchaseTest, GetItOpensTheDialogByMoneyAndTierAndTheScreenKeepsItsSlotAfterwards)
{
    const SPurchaseCase& c = GetParam();
    Economy().m_iMoney = c.money;
    Open();
    Tap(c.slotX, kSlotY);
    StepRight(c.steps);
    ASSERT_EQ(Screen()->GetMode(), c.mode);
    ASSERT_EQ(Screen()->GetSelectedIndex(c.mode), c.steps);
    calls().clear();
    Tap(kGetItX[c.mode], kGetItY);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->GetConfirmActionType(), c.kind);
    if (c.kind != 15)
    {
        EXPECT_EQ(Dialog()->GetWantedItemId(), c.item);
    }
    EXPECT_TRUE(Screen()->IsPurchasePending());
    EXPECT_TRUE(Contains(Sounds(), "sfx_menu_confirm"));

    if (c.kind == 4)
    {
        Tap(kYesX, kDialogY);
        ASSERT_NE(Dialog(), nullptr);
        EXPECT_EQ(Dialog()->GetConfirmActionType(), 9);
    }
    Tap(kOkX, kDialogY);
    ASSERT_EQ(Top(), "IGMWeaponSelectMenu");
    EXPECT_EQ(Screen()->GetMode(), c.mode) << "the active slot is kept";
    EXPECT_EQ(Screen()->GetSelectedIndex(c.mode), c.steps);
    EXPECT_EQ(Economy().HasBoughtItem(c.item), c.bought);
    const std::string lock = "lock_" + std::to_string(c.mode + 1);
    EXPECT_EQ(Visible(lock.c_str()), !c.bought);
    EXPECT_EQ(Text("txt_credits_armory"), c.moneyAfter);
    EXPECT_EQ(WidgetState(415 + c.mode),
              c.bought ? FlashEventableObject::STATE_HIDDEN : FlashEventableObject::STATE_NORMAL);
    // Back from a dialog the screen is left by its back button even on the first run.
    EXPECT_EQ(WidgetState(20), FlashEventableObject::STATE_NORMAL);

    Tap(kContinueX, kContinueY);
    EXPECT_EQ(Top(), "Hud");
    if (c.mode == IGMWeaponSelectMenu::MODE_SECONDARY)
    {
        EXPECT_EQ(m_profile->m_iSecondaryWeapon, c.bought ? 9102 : 9053);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadoutPurchaseTest,
    testing::Values(
        // The usp (secondary entry 1, item 46, level 3) with exactly its cost, and one coin short.
        SPurchaseCase{"usp_money_equal_to_cost", LoadoutScreenFixture::kSecondarySlotX, 1, 1, 46, CostOf(46),
                      4, true, "0"},
        SPurchaseCase{"usp_one_coin_short", LoadoutScreenFixture::kSecondarySlotX, 1, 1, 46, CostOf(46) - 1,
                      15, false, "145"},
        // The second run tier (item 67) while the first (66, level 5) is missing.
        SPurchaseCase{"second_tier_before_the_first", LoadoutScreenFixture::kSkillSlotX, 2, 5, 67, 100000, 16,
                      false, "100,000"}),
    [](const testing::TestParamInfo<SPurchaseCase>& info) { return std::string(info.param.what); });

} // namespace
} // namespace loadout_test
