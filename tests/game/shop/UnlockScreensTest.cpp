// The unlocks hub and the five unlock lists of the in-game shop, driven by touches on the test
// movie over the real economy: the side bar by match kind, navigation, row texts, owned marks, the
// zone and the 300 ms step timer, and purchases through the confirmation dialog.

#include "game/shop/IgmUnlockListMenu.h"
#include "game/ui/widgets/FlashArrowMenu.h"
#include "tests/game/shop/UnlockScreensFixture.h"

#include <algorithm>

namespace
{

using namespace unlocks_test;
using Menus::ConfrimForActionMenuState;

// Centres of the buttons in the test movie's layout: the pause menu's side column ...
constexpr int kSideX = 140;
constexpr int kResumeY = 85;
constexpr int kOptionsY = 205;
constexpr int kShopY = 265;
constexpr int kRestartY = 325;
constexpr int kInviteX = 80;
constexpr int kInviteY = 325;
constexpr int kArmoryX = 140;
constexpr int kArmoryY = 145;
constexpr int kBackX = 80;
constexpr int kBackY = 560;
// ... the hub's category column (pistols, shotguns, SMGs, assault rifles, skills, 70 px apart) ...
constexpr int kCategoryX = 400;
constexpr int kFirstCategoryY = 85;
// ... a list's arrows, its row resting on the strip's spot (and the pitch of the skills list) ...
constexpr int kArrowX = 670;
constexpr int kUpArrowY = 180;
constexpr int kDownArrowY = 420;
constexpr int kRowX = 450;
constexpr int kSpotY = 300;
// ... and the dialog's yes and OK buttons.
constexpr int kDialogY = 370;
constexpr int kYesX = 352;
constexpr int kOkX = 512;

constexpr int kNormal = FlashEventableObject::STATE_NORMAL;
constexpr int kDisabled = FlashEventableObject::STATE_DISABLED;
constexpr int kHidden = FlashEventableObject::STATE_HIDDEN;

/// The five lists in the hub's button order.
struct ListCase
{
    const char* screen;
    int firstEvent;
    int upEvent;
    int downEvent;
};
const ListCase kLists[] = {{"IgmUnlockPistolsMenu", 153, 150, 151},
                           {"IgmUnlockShotgunsMenu", 166, 163, 164},
                           {"IgmUnlockSmgsMenu", 174, 171, 172},
                           {"IgmUnlockAssaultRiflesMenu", 186, 183, 184},
                           {"IgmUnlockSkillsMenu", 196, 193, 194}};
constexpr int kPistols = 0;
constexpr int kSkills = 4;

class UnlockScreensTest : public UnlockScreensFixture
{
protected:
    /// Opens list `list` from the hub with its category button.
    void OpenList(int list)
    {
        Tap(kCategoryX, kFirstCategoryY + 70 * list);
        ASSERT_EQ(Top(), kLists[list].screen);
        calls().clear();
    }

    Menus::IgmUnlockListMenu* List() const
    {
        return dynamic_cast<Menus::IgmUnlockListMenu*>(manager->GetMenuFX()->GetCurrentState());
    }
    int Index() const { return List() ? List()->GetList()->GetCurrentMenuIndex() : -1; }

    bool Played(const std::string& label) const
    {
        return std::find(calls().begin(), calls().end(), "play " + label) != calls().end();
    }
    /// The text height of the field `clip` (its font size after any scaling), 0 without the field.
    float Height(const char* clip) const
    {
        flashrt::character* c = manager->FindElement(clip);
        if (!c || c->get_kind() != flashrt::character::KIND_EDIT_TEXT)
            return 0.0f;
        return static_cast<flashrt::edit_text_character*>(c)->get_text_height();
    }
    bool PoppedState() const
    {
        return std::find(calls().begin(), calls().end(), "pop state") != calls().end();
    }
};

TEST_F(UnlockScreensTest, HubSideBarFollowsTheMatchKind)
{
    struct Case
    {
        EMatch match;
        int restart;
        int armory;
        int invite;
    };
    // Not registered: -1. The invite button is disabled on local transports.
    const Case cases[] = {{SINGLE_PLAYER, kNormal, -1, -1},
                          {WIFI, -1, kNormal, kDisabled},
                          {BLUETOOTH, -1, kNormal, kDisabled},
                          {ONLINE, -1, kNormal, kNormal}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.match);
        TearDown();
        SetUp();
        Economy().m_iMoney = 12345;
        Load(c.match);
        ASSERT_EQ(Top(), "IgmShopUnlocksMenu");
        EXPECT_EQ(StateOf(21), c.restart);
        EXPECT_EQ(StateOf(213), c.armory);
        EXPECT_EQ(StateOf(214), c.invite);
        for (int id : {20, 24, 70, 217, 76, 77, 78, 79, 80})
            EXPECT_EQ(StateOf(id), kNormal) << id;
        EXPECT_EQ(Text("txt_credits"), "12,345");
        EXPECT_EQ(Text("txt_pistols"), "s1062");
        EXPECT_EQ(Text("txt_skills"), "s622");
        EXPECT_EQ(Text("txt_back"), "s86");
        for (const char* icon : {"unlocks_pistols_icon", "unlocks_shotguns_icon", "unlocks_smgs_icon",
                                 "unlocks_assault_icon", "unlocks_skills_icon"})
            EXPECT_TRUE(Visible(icon)) << icon;
    }
}

TEST_F(UnlockScreensTest, CategoriesOpenTheirListsAndBackReturnsToTheHub)
{
    Load(WIFI);
    for (int list = 0; list < 5; ++list)
    {
        SCOPED_TRACE(kLists[list].screen);
        Tap(kCategoryX, kFirstCategoryY + 70 * list);
        EXPECT_EQ(Top(), kLists[list].screen);
        EXPECT_EQ(calls(), std::vector<std::string>{"play sfx_menu_confirm"});
        calls().clear();
        // The device back key on even lists, the back button on odd ones: both pop one screen.
        if (list % 2 == 0)
            Key(442);
        else
            Tap(kBackX, kBackY);
        EXPECT_EQ(Top(), "IgmShopUnlocksMenu");
        EXPECT_EQ(calls(), std::vector<std::string>{"play sfx_dealer_int_wrong_answer"});
        calls().clear();
    }
    Tap(kBackX, kBackY);
    EXPECT_EQ(Screens(), (std::vector<std::string>{"Hud", "MpInGameMenu", "IgmShopMenu"}));
}

/// A side-bar button tapped on the unlocks hub or on an unlock list, and the menu stack it leaves.
struct SideBarCase
{
    EMatch match;
    bool fromList;
    int x;
    int y;
    std::vector<std::string> screens;
};

class UnlockSideBarTest : public UnlockScreensTest, public testing::WithParamInterface<SideBarCase>
{
};

TEST_P(UnlockSideBarTest, UnwindsTheShop)
{
    const SideBarCase& c = GetParam();
    Load(c.match);
    if (c.fromList)
        OpenList(kSkills);
    Tap(c.x, c.y);
    EXPECT_EQ(Screens(), c.screens);
    EXPECT_TRUE(Played("sfx_menu_confirm"));
    EXPECT_FALSE(PoppedState());
}

INSTANTIATE_TEST_SUITE_P(
    SideBar, UnlockSideBarTest,
    testing::Values(
        // The shop button unwinds to the shop hub; it never stacks a second one.
        SideBarCase{SINGLE_PLAYER, true, kSideX, kShopY, {"Hud", "InGameMenuState", "IgmShopMenu"}},
        SideBarCase{WIFI, false, kSideX, kShopY, {"Hud", "MpInGameMenu", "IgmShopMenu"}},
        // Options, restart, loadout and invite leave the whole shop, then open on the pause screen.
        SideBarCase{SINGLE_PLAYER, false, kSideX, kOptionsY, {"Hud", "InGameMenuState", "IgmOptions"}},
        SideBarCase{SINGLE_PLAYER, true, kSideX, kRestartY, {"Hud", "InGameMenuState", "IgmRestartMenu"}},
        SideBarCase{WIFI, true, kArmoryX, kArmoryY, {"Hud", "MpInGameMenu", "IGMWeaponSelectMenu"}},
        SideBarCase{ONLINE, false, kInviteX, kInviteY, {"Hud", "MpInGameMenu", "OnlineInviteFriendsMenu"}},
        SideBarCase{ONLINE, true, kInviteX, kInviteY, {"Hud", "MpInGameMenu", "OnlineInviteFriendsMenu"}}));

TEST_F(UnlockScreensTest, ResumeFromAListSavesTheSettingsAndLeavesTheMenus)
{
    // Under the in-game menu state: back to the pause screen, then that game state goes.
    Load(SINGLE_PLAYER);
    OpenList(kPistols);
    ASSERT_FALSE(Exists("settings.dat"));
    Tap(kSideX, kResumeY);
    EXPECT_EQ(Screens(), (std::vector<std::string>{"Hud", "InGameMenuState"}));
    EXPECT_TRUE(PoppedState());
    EXPECT_TRUE(Exists("settings.dat"));
    EXPECT_FALSE(Played("sfx_menu_confirm"));

    // With the gameplay state on top only the menus go, down to the HUD.
    TearDown();
    SetUp();
    stateKind() = 1;
    Load(SINGLE_PLAYER);
    OpenList(kPistols);
    Tap(kSideX, kResumeY);
    EXPECT_EQ(Screens(), std::vector<std::string>{"Hud"});
    EXPECT_FALSE(PoppedState());
}

TEST_F(UnlockScreensTest, RowsShowNameStatsPriceAndOwnedText)
{
    struct Case
    {
        int list;
        const char* title;
        const char* titleText;
        const char* stem;
        const char* name;
        const char* desc;
        const char* price;
        bool owned;
    };
    // Names, stat values and costs from the unlock tables: the description is "<624>: <third id>\n
    // <626>: <second id>", "x2" after it on dual rows; skills show their own text; a cost is 1000 +
    // the item id. Nothing is bought; the beretta (item 31) and the remington (item 50) need only
    // level 1 and count as owned.
    const Case cases[] = {
        {0, "txt_upistolstitle", "s1062", "uitem1", "s629", "s624: s652\ns626: s654", "1,031", true},
        {0, "txt_upistolstitle", "s1062", "uitem2", "s913", "s624: s652\ns626: s654x2", "1,033", false},
        {0, "txt_upistolstitle", "s1062", "uitem8", "s916", "s624: s664\ns626: s666x2", "1,034", false},
        {1, "txt_ushotgunstitle", "s1063", "uitem9", "s635", "s624: s668\ns626: s670", "1,050", true},
        {1, "txt_ushotgunstitle", "s1063", "uitem10", "s637", "s624: s676\ns626: s678", "1,044", false},
        {2, "txt_utitle", "s1064", "uitem15", "s918", "s624: s688\ns626: s690x2", "1,038", false},
        {2, "txt_utitle", "s1064", "uitem16", "s647", "s624: s716\ns626: s718", "1,043", false},
        {3, "txt_uassaultstitle", "s1065", "uitem23", "s650", "s624: s728\ns626: s730", "1,039", false},
        {4, "txt_uskillstitle", "s622", "uitem24", "s919", "s920", "1,063", false},
        {4, "txt_uskillstitle", "s622", "uitem38", "s956", "s957", "1,059", false},
    };
    Load(ONLINE);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stem);
        OpenList(c.list);
        const std::string stem = c.stem;
        EXPECT_EQ(Text(c.title), c.titleText);
        EXPECT_EQ(Text("txt_" + stem + "_name"), c.name);
        EXPECT_EQ(Text("txt_" + stem + "_desc"), c.desc);
        EXPECT_EQ(Text("txt_" + stem + "_price"), c.price);
        // The owned text is written whether the mark shows or not.
        EXPECT_EQ(Text("txt_" + stem + "_sold"), "s1155");
        EXPECT_EQ(Visible(stem + "_sold"), c.owned);
        EXPECT_EQ(Visible("txt_" + stem + "_sold"), c.owned);
        Key(442);
    }
}

TEST_F(UnlockScreensTest, TextScalesFollowTheLanguage)
{
    struct Case
    {
        int language;
        float weaponDescription;
        float skillDescription;
        float owned;
    };
    // English first: its heights (scale 1) are the reference.
    const Case cases[] = {{ELANG_EN, 1.0f, 1.0f, 1.0f},
                          {ELANG_JP, 0.8f, 0.7f, 1.0f},
                          {ELANG_KR, 1.0f, 0.7f, 0.8f},
                          {ELANG_FR, 1.0f, 0.9f, 1.0f}};
    float reference[4] = {};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.language);
        TearDown();
        SetUp();
        language() = c.language;
        Load(WIFI);
        OpenList(kPistols);
        const float heights[2] = {Height("txt_uitem2_desc"), Height("txt_uitem2_sold")};
        Key(442);
        OpenList(kSkills);
        const float skillHeights[2] = {Height("txt_uitem24_desc"), Height("txt_uitem24_sold")};
        const float measured[4] = {heights[0], heights[1], skillHeights[0], skillHeights[1]};
        if (c.language == ELANG_EN)
            std::copy(std::begin(measured), std::end(measured), std::begin(reference));
        ASSERT_GT(reference[0], 0.0f);
        EXPECT_NEAR(measured[0], reference[0] * c.weaponDescription, 0.01f);
        EXPECT_NEAR(measured[1], reference[1] * c.owned, 0.01f);
        EXPECT_NEAR(measured[2], reference[2] * c.skillDescription, 0.01f);
        EXPECT_NEAR(measured[3], reference[3] * c.owned, 0.01f);
    }
}

TEST_F(UnlockScreensTest, BoughtRowsShowTheOwnedMarkAndStayDisabled)
{
    // Row 1 of the assault rifles (g36, item 40) rests on the spot, inside any zone.
    Economy().m_bought[40 - CUpgradesManager::FIRST_UNLOCK_ITEM] = 1;
    Load(WIFI);
    OpenList(3);
    EXPECT_TRUE(Visible("uitem20_sold"));
    EXPECT_TRUE(Visible("txt_uitem20_sold"));
    EXPECT_EQ(StateOf(187), kDisabled);
    EXPECT_FALSE(Visible("uitem19_sold"));

    // A disabled row cannot be tapped: no dialog.
    Tap(kRowX, kSpotY);
    EXPECT_EQ(Top(), "IgmUnlockAssaultRiflesMenu");
}

TEST_F(UnlockScreensTest, RowsInsideTheZoneFollowTheStripAfterThreeHundredMilliseconds)
{
    Load(WIFI);
    OpenList(kSkills);
    const int first = kLists[kSkills].firstEvent;
    const int up = kLists[kSkills].upEvent;
    const int down = kLists[kSkills].downEvent;
    // Index 1: rows 0 and 2 sit exactly on the zone's top and bottom edges and count as inside.
    ASSERT_EQ(Index(), 1);
    EXPECT_EQ(StateOf(first + 0), kNormal);
    EXPECT_EQ(StateOf(first + 1), kNormal);
    EXPECT_EQ(StateOf(first + 2), kNormal);
    EXPECT_EQ(StateOf(first + 3), kDisabled);
    EXPECT_EQ(StateOf(up), kHidden);
    EXPECT_EQ(StateOf(down), kNormal);

    Tap(kArrowX, kDownArrowY);
    EXPECT_EQ(Index(), 2);
    EXPECT_TRUE(Played("sfx_tap_continue"));
    // Within 300 ms the rows keep their states and a second step is refused.
    calls().clear();
    Tap(kArrowX, kDownArrowY);
    EXPECT_EQ(Index(), 2);
    EXPECT_TRUE(Played("sfx_tap_continue"));
    Frames(8, 33); // 6 + 6 + 264 ms since the step
    EXPECT_EQ(StateOf(first + 0), kNormal);
    EXPECT_EQ(StateOf(first + 3), kDisabled);
    EXPECT_TRUE(List()->IsScrolling());
    Frame(33); // 309 ms
    EXPECT_FALSE(List()->IsScrolling());
    EXPECT_EQ(StateOf(first + 0), kDisabled);
    EXPECT_EQ(StateOf(first + 1), kNormal);
    EXPECT_EQ(StateOf(first + 3), kNormal);
    EXPECT_EQ(StateOf(first + 4), kDisabled);
    EXPECT_EQ(StateOf(up), kNormal);

    // The up arrow refused during a step still leaves the arrows matching the strip.
    Tap(kArrowX, kUpArrowY);
    EXPECT_EQ(Index(), 1);
    Tap(kArrowX, kUpArrowY);
    EXPECT_EQ(Index(), 1);
    EXPECT_EQ(StateOf(up), kHidden);
}

TEST_F(UnlockScreensTest, TheStripStepsBetweenOneAndTheRowCountMinusTwo)
{
    // Last index per list: pistols 8 rows, shotguns 3 (never scrolls), SMGs 7, assault rifles 5,
    // skills 15.
    const int lastIndex[] = {6, 1, 5, 3, 13};
    Load(WIFI);
    for (int list = 0; list < 5; ++list)
    {
        SCOPED_TRACE(kLists[list].screen);
        OpenList(list);
        EXPECT_EQ(StateOf(kLists[list].upEvent), kHidden);
        EXPECT_EQ(StateOf(kLists[list].downEvent), lastIndex[list] > 1 ? kNormal : kHidden);
        // More steps than rows, each after the 300 ms of the one before; the arrow is tapped through
        // the event queue, as a hidden arrow cannot be touched.
        for (int step = 0; step < 16; ++step)
        {
            manager->GetEvManager()->AddEvent(kLists[list].downEvent, 2);
            Frames(11, 33);
        }
        EXPECT_EQ(Index(), lastIndex[list]);
        EXPECT_FALSE(List()->IsScrolling());
        EXPECT_EQ(StateOf(kLists[list].downEvent), kHidden);
        EXPECT_EQ(StateOf(kLists[list].upEvent), lastIndex[list] > 1 ? kNormal : kHidden);
        // The strip keeps its place between visits.
        Key(442);
        OpenList(list);
        EXPECT_EQ(Index(), lastIndex[list]);
        Key(442);
    }
}

TEST_F(UnlockScreensTest, MoneyDecidesBetweenTheBuyQuestionAndTheNotice)
{
    struct Case
    {
        int money;
        int kind;
        int wanted;
    };
    // Pistol row 1 sells item 33 for 1033.
    const Case cases[] = {{1033, ConfrimForActionMenuState::KIND_BUY_ITEM, 33},
                          {1032, ConfrimForActionMenuState::KIND_NOT_ENOUGH_MONEY, -1}};
    Load(WIFI);
    OpenList(kPistols);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.money);
        Economy().m_iMoney = c.money;
        Tap(kRowX, kSpotY);
        ASSERT_NE(Dialog(), nullptr);
        EXPECT_EQ(calls().front(), "play sfx_menu_confirm");
        EXPECT_EQ(Dialog()->GetConfirmActionType(), c.kind);
        // The notice names no item.
        EXPECT_EQ(Dialog()->GetWantedItemId(), c.wanted);
        Dialog()->SetWantedItemId(-1);
        manager->PopMenu();
        Frames(2, 1);
        calls().clear();
    }
    EXPECT_EQ(Economy().m_iMoney, 1032);
}

TEST_F(UnlockScreensTest, ABoughtRowShowsOwnedAsSoonAsTheDialogCloses)
{
    Economy().m_iMoney = 1533;
    Load(WIFI);
    OpenList(kPistols);
    Tap(kRowX, kSpotY);
    ASSERT_NE(Dialog(), nullptr);
    Frames(10); // the dialog's buttons appear
    Tap(kYesX, kDialogY);
    Frames(10); // the dialog acts once its buttons' animations have ended
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->GetConfirmActionType(), ConfrimForActionMenuState::KIND_PURCHASE_DONE);
    Frames(10);
    Tap(kOkX, kDialogY);
    Frames(10);
    ASSERT_EQ(Top(), "IgmUnlockPistolsMenu");
    EXPECT_EQ(Text("txt_credits"), "500");
    EXPECT_TRUE(Visible("uitem2_sold"));
    EXPECT_TRUE(Visible("txt_uitem2_sold"));
    EXPECT_EQ(StateOf(154), kDisabled);
    EXPECT_TRUE(Economy().HasBoughtItem(33));
    EXPECT_TRUE(Exists("progress.dat"));
}

TEST_F(UnlockScreensTest, ASkillTierNeedsThePreviousTierFirst)
{
    // Skill row 1 sells item 64, the second shoot tier, whose first tier is item 63.
    Economy().m_iMoney = 5000;
    Load(ONLINE);
    OpenList(kSkills);
    Tap(kRowX, kSpotY);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->GetConfirmActionType(), ConfrimForActionMenuState::KIND_SKILL_REQUIRED);
    EXPECT_EQ(Dialog()->GetWantedItemId(), 64);
    Frames(10);
    Tap(kOkX, kDialogY);
    Frames(10);
    ASSERT_EQ(Top(), "IgmUnlockSkillsMenu");

    Economy().m_bought[63 - CUpgradesManager::FIRST_UNLOCK_ITEM] = 1;
    Tap(kRowX, kSpotY);
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_EQ(Dialog()->GetConfirmActionType(), ConfrimForActionMenuState::KIND_BUY_ITEM);
    EXPECT_EQ(Dialog()->GetWantedItemId(), 64);
    EXPECT_EQ(Economy().m_iMoney, 5000);
}

TEST(UnlockDescriptionTest, StatTextsAreCutToTheirBuffersOnWholeCharacters)
{
    const std::string a40(40, 'a');
    const std::string b29(29, 'b');
    const std::string b30(30, 'b');
    // 30 'c' then "é" (two bytes): 32 bytes, so the "é" does not fit whole into 31.
    const std::string c30e = std::string(30, 'c') + "\xC3\xA9";
    struct Case
    {
        std::string label1;
        std::string value3;
        std::string label2;
        std::string value2;
        bool dual;
        std::size_t size;
        std::string expected;
    };
    const Case cases[] = {
        {"Damage", "40", "Rate", "6", false, 1024, "Damage: 40\nRate: 6"},
        {"Damage", "40", "Rate", "6", true, 1024, "Damage: 40\nRate: 6x2"},
        {a40, "1", "L", "2", false, 1024, std::string(31, 'a') + ": 1\nL: 2"},
        {"L", c30e, "M", "2", false, 1024, "L: " + std::string(30, 'c') + "\nM: 2"},
        {"L", "1", "M", b29, true, 1024, "L: 1\nM: " + b29 + "x2"},
        // The marker shares the value's 31 bytes.
        {"L", "1", "M", b30, true, 1024, "L: 1\nM: " + b30 + "x"},
        // The whole text is cut to its buffer too, never inside a character.
        {"L", "\xC3\xA9\xC3\xA9", "M", "2", false, 6, "L: \xC3\xA9"},
        {"L", "\xC3\xA9\xC3\xA9", "M", "2", false, 7, "L: \xC3\xA9"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        char out[1024];
        std::fill(std::begin(out), std::end(out), '#');
        Menus::IgmUnlockListMenu::ComposeWeaponDescription(out, c.size, c.label1.c_str(), c.value3.c_str(),
                                                           c.label2.c_str(), c.value2.c_str(), c.dual);
        EXPECT_EQ(std::string(out), c.expected);
    }
}

TEST(UnlockDescriptionTest, DescriptionScaleByListAndLanguage)
{
    struct Case
    {
        bool skills;
        int language;
        float scale;
    };
    const Case cases[] = {{false, ELANG_JP, 0.8f}, {false, ELANG_KR, 1.0f}, {false, ELANG_FR, 1.0f},
                          {true, ELANG_JP, 0.7f},  {true, ELANG_KR, 0.7f},  {true, ELANG_FR, 0.9f},
                          {true, ELANG_IT, 0.9f},  {true, ELANG_EN, 1.0f},  {true, ELANG_DE, 1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Menus::IgmUnlockListMenu::DescriptionScale(c.skills, c.language), c.scale)
            << c.skills << " " << c.language;
}

} // namespace
