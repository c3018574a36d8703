// The shop's purchase screens: their strips, the 300 ms after an arrow step, the zone tests, the
// row texts and sold marks, and buying through the confirmation dialog, driven by taps on the
// builder's in-game movie.

#include "tests/game/shop/ShopScreenFixture.h"

#include "game/shop/IgmShopListMenu.h"
#include "game/ui/widgets/FlashArrowMenu.h"

namespace shoptest
{
namespace
{

using Menus::ConfrimForActionMenuState;

class ShopPurchaseTest : public ShopScreenFixture
{
protected:
    Menus::IgmShopListMenu* List() const
    {
        return dynamic_cast<Menus::IgmShopListMenu*>(State(Top().c_str()));
    }
    int Index() const { return List()->GetList()->GetCurrentMenuIndex(); }

    /// Opens a purchase screen over the hub.
    void OpenList(const char* name)
    {
        OpenHub();
        Open(name);
    }
    void CloseToPause()
    {
        while (Top() != PauseScreen())
        {
            manager->PopMenu(false);
            Frames(2);
        }
        calls().clear();
    }
    /// The states of the row buttons, in row order.
    std::vector<int> RowStates() const
    {
        std::vector<int> states;
        const Menus::IgmShopListMenu* list = List();
        for (int i = 0; i < list->GetDesc().rows; ++i)
            states.push_back(StateOf(list->GetDesc().firstItemEventId + i));
        return states;
    }
    /// A tap with `frames` frames (33 ms each) after the one that delivers it.
    void QuickTap(int x, int y, int frames)
    {
        Press(x, y);
        Release(x, y);
        Frame();
        Frames(frames);
    }
    /// The height of the text drawn in a field, 0 without the field.
    float Height(const char* clip) const
    {
        flashrt::character* c = manager->FindElement(clip);
        if (!c || c->get_kind() != flashrt::character::KIND_EDIT_TEXT)
            return 0.0f;
        return static_cast<flashrt::edit_text_character*>(c)->get_text_height();
    }
    /// The y of row `row` while the strip rests on `index`.
    static int RowY(int row, int index) { return kCurrentRowY + (row - index) * kRowPitch; }
};

constexpr int N = FlashEventableObject::STATE_NORMAL;
constexpr int D = FlashEventableObject::STATE_DISABLED;

TEST_F(ShopPurchaseTest, ArrowsStepBetweenTheSecondAndTheLastButOneRow)
{
    const struct
    {
        const char* screen;
        int lastIndex;
    } cases[] = {{"IgmShopAmunitionMenu", 2},
                 {"IgmShopExplosiveAmunitionMenu", 2},
                 {"IgmShopExtendedMagsMenu", 4},
                 {"IgmShopProtection", 1},
                 {"IgmShopSpecial", 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.screen);
        OpenList(c.screen);
        ASSERT_EQ(Index(), 1);
        std::vector<int> down;
        for (int i = 0; i < 5; ++i)
        {
            Tap(kArrowX, kDownArrowY, 12);
            down.push_back(Index());
        }
        std::vector<int> expected;
        for (int i = 0; i < 5; ++i)
            expected.push_back(std::min(2 + i, c.lastIndex));
        EXPECT_EQ(down, expected);
        // At the end the down arrow is hidden; the up arrow shows once the strip has left index 1.
        EXPECT_FALSE(List()->GetList()->GetBackButton()->IsVisible());
        EXPECT_EQ(List()->GetList()->GetForwardButton()->IsVisible(), c.lastIndex > 1);
        for (int i = 0; i < 5; ++i)
            Tap(kArrowX, kUpArrowY, 12);
        EXPECT_EQ(Index(), 1);
        CloseToPause();
    }
}

TEST_F(ShopPurchaseTest, RowsKeepTheirStatesAndArrowsAreRefusedUntil300MsAfterAStep)
{
    OpenList("IgmShopExtendedMagsMenu");
    // Rows 0 and 3 have their centres on the zone's edges (y 220 and 430).
    EXPECT_EQ(RowStates(), (std::vector<int>{N, N, N, N, D, D}));

    QuickTap(kArrowX, kDownArrowY, 2);
    EXPECT_EQ(Index(), 2);
    EXPECT_TRUE(List()->IsScrolling());
    // A second step within the 300 ms is refused, either way.
    QuickTap(kArrowX, kUpArrowY, 2);
    EXPECT_EQ(Index(), 2);
    EXPECT_EQ(RowStates(), (std::vector<int>{N, N, N, N, D, D}));

    Frames(6);
    EXPECT_FALSE(List()->IsScrolling());
    EXPECT_EQ(List()->GetScrollTime(), 0);
    EXPECT_EQ(RowStates(), (std::vector<int>{D, N, N, N, N, D}));
    // A row brought in by the step is tappable now.
    Economy().m_iMoney = 5000;
    Tap(kRowX, RowY(4, 2));
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->GetWantedItemId(), 29);
    EXPECT_EQ(Dialog()->GetConfirmActionType(), ConfrimForActionMenuState::KIND_BUY_ITEM);
}

TEST_F(ShopPurchaseTest, ZoneTestsPerScreen)
{
    const struct
    {
        const char* screen;
        std::vector<int> states;
    } cases[] = {
        // Centre test, zone y 220..430: rows 0 and 3 on its top and bottom edges count as inside.
        {"IgmShopAmunitionMenu", {N, N, N, N}},
        {"IgmShopExplosiveAmunitionMenu", {N, N, N, N}},
        // Two-point test, zone y 245..395: the bottom middles of the three rows (600, 250),
        // (600, 320) and (600, 390) are inside.
        {"IgmShopProtection", {N, N, N}},
        {"IgmShopSpecial", {N, N}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.screen);
        OpenList(c.screen);
        EXPECT_EQ(RowStates(), c.states);
        CloseToPause();
    }
}

TEST(ShopZoneTest, PointsOnTheZonesEdgeAreInside)
{
    const int zone[4] = {100, 200, 300, 400};
    const struct
    {
        int rect[4];
        bool centre;
        bool twoPoints;
    } cases[] = {
        // Centre (200, 300) inside; bottom middle (200, 330) inside.
        {{150, 270, 250, 330}, true, true},
        // Centre (200, 200) on the top edge; bottom middle (200, 230) inside.
        {{150, 170, 250, 230}, true, true},
        // Centre (200, 401) below; bottom middle (200, 431) below; corner (150, 356) inside.
        {{150, 371, 250, 431}, false, true},
        // Centre (200, 170) above; bottom middle (200, 199) above; corner (150, 126) above.
        {{150, 141, 250, 199}, false, false},
        // Centre (301, 300) right of it; corner (251, 270) inside.
        {{251, 270, 351, 330}, false, true},
        // Odd sizes truncate: centre (99, 199) outside; bottom middle (99, 199 + 15 = 214) outside.
        {{49, 184, 149, 215}, false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Menus::IgmShopListMenu::InZoneByCentre(c.rect, zone), c.centre)
            << c.rect[0] << "," << c.rect[1];
        EXPECT_EQ(Menus::IgmShopListMenu::InZoneByTwoPoints(c.rect, zone), c.twoPoints)
            << c.rect[0] << "," << c.rect[1];
    }
}

TEST_F(ShopPurchaseTest, RowsShowNamesDescriptionsAndPricesOfTheEconomy)
{
    const struct
    {
        const char* screen;
        const char* title;
        const char* titleText;
        const char* row;
        const char* name;
        const char* desc;
        const char* price;
    } cases[] = {
        {"IgmShopAmunitionMenu", "txt_atitle", "s1060", "aitem3", "s838", "s869", "1,250"},
        {"IgmShopExplosiveAmunitionMenu", "txt_eatitle", "s1061", "eaitem7", "s850", "s881", "2,200"},
        // Armour names carry the suffix of string 1351, held in 16 bytes: its last character goes.
        {"IgmShopProtection", "txt_ptitle", "s907", "pitem5",
         "s865 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "s896", "300"},
        {"IgmShopSpecial", "txt_stitle", "s909", "sitem1", "s858", "s889", "4,000"},
        {"IgmShopExtendedMagsMenu", "txt_extitle", "s1286", "exitem8", "s857", "s888", "1,500"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.screen);
        OpenList(c.screen);
        EXPECT_EQ(Text(c.title), c.titleText);
        const std::string row = c.row;
        EXPECT_EQ(Text(("txt_" + row + "_name").c_str()), c.name);
        EXPECT_EQ(Text(("txt_" + row + "_desc").c_str()), c.desc);
        EXPECT_EQ(Text(("txt_" + row + "_price").c_str()), c.price);
        EXPECT_TRUE(Visible(("txt_" + row + "_price").c_str()));
        CloseToPause();
    }
}

TEST_F(ShopPurchaseTest, SpecialsPriceAndSoldTextsAreScaledByLanguage)
{
    // Heights relative to the row's description field, which every language draws at scale 1. A field
    // keeps the first scale it was given, so each language gets a fresh movie.
    const struct
    {
        int language;
        const char* screen;
        const char* row;
        float price;
        float sold;
    } cases[] = {{ELANG_EN, "IgmShopSpecial", "sitem1", 1.0f, 1.0f},
                 {ELANG_JP, "IgmShopSpecial", "sitem2", 0.86f, 1.0f},
                 {ELANG_KR, "IgmShopExtendedMagsMenu", "exitem5", 1.0f, 0.8f},
                 {ELANG_JP, "IgmShopExtendedMagsMenu", "exitem6", 1.0f, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.screen) + " " + c.row);
        TearDown();
        SetUp();
        language() = c.language;
        OpenList(c.screen);
        const std::string row = c.row;
        const float desc = Height(("txt_" + row + "_desc").c_str());
        ASSERT_GT(desc, 0.0f);
        EXPECT_NEAR(Height(("txt_" + row + "_price").c_str()) / desc, c.price, 0.01f);
        EXPECT_NEAR(Height(("txt_" + row + "_sold").c_str()) / desc, c.sold, 0.01f);
        CloseToPause();
    }
}

TEST_F(ShopPurchaseTest, MoneyEqualToTheCostAsksToBuyAndOneCoinLessTellsItIsShort)
{
    const struct
    {
        const char* screen;
        int row;
        int item;
        int cost;
    } cases[] = {{"IgmShopAmunitionMenu", 1, 8, kBulletCost},
                 {"IgmShopProtection", 0, 0, kArmourCost},
                 {"IgmShopSpecial", 1, 14, kRocketCost},
                 {"IgmShopExtendedMagsMenu", 2, 26, kMagCost}};
    for (const auto& c : cases)
    {
        for (const int less : {0, 1})
        {
            SCOPED_TRACE(std::string(c.screen) + (less ? " one coin less" : " exact"));
            Economy().m_iMoney = c.cost - less;
            OpenList(c.screen);
            Tap(kRowX, RowY(c.row, 1));
            ASSERT_NE(Dialog(), nullptr);
            EXPECT_EQ(calls().front(), "play sfx_menu_confirm");
            if (less)
            {
                EXPECT_EQ(Dialog()->GetConfirmActionType(), ConfrimForActionMenuState::KIND_NOT_ENOUGH_MONEY);
                EXPECT_EQ(Text("txt_message"), "Not enough money.");
            }
            else
            {
                EXPECT_EQ(Dialog()->GetConfirmActionType(), ConfrimForActionMenuState::KIND_BUY_ITEM);
                EXPECT_EQ(Dialog()->GetWantedItemId(), c.item);
                EXPECT_EQ(Text("txt_message"), "s829");
            }
            CloseToPause();
        }
    }
}

TEST_F(ShopPurchaseTest, BuyingAnExtendedMagazineTakesTheMoneyMarksItSoldAndDisablesItsRow)
{
    Economy().m_iMoney = 5000;
    OpenList("IgmShopExtendedMagsMenu");
    EXPECT_FALSE(Visible("exitem4_sold"));
    EXPECT_FALSE(Visible("txt_exitem4_sold"));
    EXPECT_EQ(Text("txt_credits"), "5,000");

    Tap(kRowX, RowY(0, 1));
    ASSERT_NE(Dialog(), nullptr);
    ASSERT_EQ(Dialog()->GetConfirmActionType(), ConfrimForActionMenuState::KIND_BUY_ITEM);
    Tap(kYesX, kDialogY);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->GetConfirmActionType(), ConfrimForActionMenuState::KIND_PURCHASE_DONE);
    Tap(kOkX, kDialogY);

    ASSERT_EQ(Top(), "IgmShopExtendedMagsMenu");
    EXPECT_EQ(Economy().GetMoney(), 5000 - kMagCost);
    EXPECT_EQ(Text("txt_credits"), "3,500");
    EXPECT_TRUE(Economy().HasBoughtItem(24));
    EXPECT_TRUE(SaveExists("progress.dat"));
    EXPECT_TRUE(Visible("exitem4_sold"));
    EXPECT_TRUE(Visible("txt_exitem4_sold"));
    EXPECT_EQ(Text("txt_exitem4_sold"), "s1155");
    EXPECT_EQ(RowStates(), (std::vector<int>{D, N, N, N, D, D}));
    // The other magazines are still for sale.
    EXPECT_FALSE(Visible("exitem5_sold"));
}

TEST_F(ShopPurchaseTest, AnOwnedRpgIsSoldAndItsRowCannotBeTapped)
{
    Economy().m_iMoney = 100000;
    Economy().BuyUnlock(30 - CUpgradesManager::FIRST_UNLOCK_ITEM);
    OpenList("IgmShopSpecial");
    EXPECT_TRUE(Visible("sitem1_sold"));
    EXPECT_TRUE(Visible("txt_sitem1_sold"));
    EXPECT_FALSE(Visible("sitem2_sold"));
    EXPECT_EQ(RowStates(), (std::vector<int>{D, N}));
    Tap(kRowX, RowY(0, 1));
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_EQ(Top(), "IgmShopSpecial");
}

TEST_F(ShopPurchaseTest, PacksCanBeBoughtAgainAndAgain)
{
    Economy().m_iMoney = 3 * kArmourCost;
    OpenList("IgmShopProtection");
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        Tap(kRowX, RowY(0, 1));
        ASSERT_NE(Dialog(), nullptr);
        ASSERT_EQ(Dialog()->GetConfirmActionType(), ConfrimForActionMenuState::KIND_BUY_ITEM);
        Tap(kYesX, kDialogY);
        Tap(kOkX, kDialogY);
        ASSERT_EQ(Top(), "IgmShopProtection");
        EXPECT_EQ(RowStates()[0], N);
    }
    EXPECT_EQ(Economy().GetMoney(), 0);
    EXPECT_EQ(Text("txt_credits"), "0");
}

} // namespace
} // namespace shoptest
