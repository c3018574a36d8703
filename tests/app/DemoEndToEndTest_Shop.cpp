// The in-game shop of the demo data set as a player sees it: opened from the pause menu, drawn on
// Mesa and read back. Each category lists its items with their names, descriptions and prices in
// the rows' own text fields, the money read-out shows the profile's money, and the text drawn over
// the shop's panel lies inside the fields that hold it.

#include "tools/demorun/DemoRun.h"

#include "app/Application.h"
#include "engine/core/rect.h"
#include "flashrt/character.h"
#include "flashrt/edit_text_character.h"
#include "game/shop/CGameProgress.h"
#include "game/shop/CUpgradesManager.h"
#include "game/ui/menus/FlashEventManager.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/widgets/FlashEventableObject.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

namespace
{

using namespace demorun;

// The menu font's text colour in the demo movies.
const Rgb kText{235, 235, 220};

// The pause menu's shop button, the shop hub's categories, the ammunition page's three pages and
// the back button of the in-game screens (the demo movie's layout).
const int kShop[2] = {140, 265};
const int kArmour[2] = {380, 130};
const int kAmmunition[2] = {530, 130};
const int kSpecials[2] = {680, 130};
const int kBullets[2] = {380, 130};
const int kExplosive[2] = {530, 130};
const int kMagazines[2] = {845, 130};
const int kIgmBack[2] = {80, 560};

std::string TextOf(const std::string& field)
{
    flashrt::character* ch = FlashManager::GetInstance()->FindEditTextChar(field.c_str());
    if (!ch || !ch->is(flashrt::AS_EDIT_TEXT))
        return "<missing>";
    return static_cast<flashrt::edit_text_character*>(ch)->get_text().c_str();
}

/// The field's rectangle on the screen; empty when the movie has no such clip.
vitrel::core::rect<int> BoundsOf(const std::string& field)
{
    vitrel::core::rect<int> r(0, 0, 0, 0);
    FlashManager::GetInstance()->GetBounds(r, field.c_str());
    return r;
}

bool Inside(const vitrel::core::rect<int>& r, int x, int y)
{
    return x >= r.UpperLeftCorner.X && x < r.LowerRightCorner.X && y >= r.UpperLeftCorner.Y &&
           y < r.LowerRightCorner.Y;
}

/// Pixels of the text colour in `r` of the last frame read back.
int TextPixelsIn(const DemoRun& run, const vitrel::core::rect<int>& r)
{
    int count = 0;
    for (int y = std::max(0, r.UpperLeftCorner.Y); y < std::min(600, r.LowerRightCorner.Y); ++y)
        for (int x = std::max(0, r.UpperLeftCorner.X); x < std::min(1024, r.LowerRightCorner.X); ++x)
            count += Near(run.At(x, y), kText, 8) ? 1 : 0;
    return count;
}

/// Text-coloured pixels in the area [x0, x1) × [y0, y1) that lie in none of `fields`; a glyph's
/// edge may round a pixel past its field's, so each field counts 2 pixels wider on every side.
int StrayTextPixels(const DemoRun& run, int x0, int y0, int x1, int y1,
                    const std::vector<vitrel::core::rect<int>>& fields)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            if (!Near(run.At(x, y), kText, 8))
                continue;
            bool held = false;
            for (const auto& r : fields)
            {
                const vitrel::core::rect<int> wide(r.UpperLeftCorner.X - 2, r.UpperLeftCorner.Y - 2,
                                                   r.LowerRightCorner.X + 2, r.LowerRightCorner.Y + 2);
                held = held || Inside(wide, x, y);
            }
            count += held ? 0 : 1;
        }
    return count;
}

/// A row field's rectangle on the screen: its bounds in the row, which holds it, moved by the
/// row's position.
vitrel::core::rect<int> RowFieldBounds(const std::string& row, const std::string& field)
{
    vitrel::core::rect<int> r = BoundsOf(field);
    int x = 0;
    int y = 0;
    FlashManager::GetInstance()->GetPosition(("btn_" + row).c_str(), x, y);
    r.UpperLeftCorner.X += x;
    r.LowerRightCorner.X += x;
    r.UpperLeftCorner.Y += y;
    r.LowerRightCorner.Y += y;
    return r;
}

std::string Show(const vitrel::core::rect<int>& r)
{
    return "(" + std::to_string(r.UpperLeftCorner.X) + ", " + std::to_string(r.UpperLeftCorner.Y) + ")-(" +
           std::to_string(r.LowerRightCorner.X) + ", " + std::to_string(r.LowerRightCorner.Y) + ")";
}

/// One row a list shows at its first position: its clip stem and the texts the demo's string
/// pack gives its name, description and price (the item's cost text).
struct Row
{
    const char* stem;
    const char* name;
    const char* desc;
    const char* price;
};

/// One purchase list: how it is reached from the shop hub, its screen name and the rows that its
/// list zone shows at the list's first position.
struct Category
{
    const char* what;
    std::vector<const int*> taps;
    const char* screen;
    std::vector<Row> rows;
};

TEST(DemoShop, EachCategoryListsItsItemsInTheirFieldsAndTheMoneyReadOutShowsTheMoney)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    run.Frames(10);
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    ASSERT_NE(CGameProgress::Singleton, nullptr);
    CGameProgress::Singleton->GetUpgradesManager()->m_iMoney = 12345;

    run.Tap(kPause[0], kPause[1]);
    ASSERT_TRUE(run.RunUntilScreen("InGameMenuState", 30));
    run.Frames(10);
    run.Tap(kShop[0], kShop[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("IgmShopMenu", 30));
    run.Frames(15);
    run.Frame(true);

    // The hub: the money with English digit grouping, drawn inside its read-out.
    EXPECT_EQ(TextOf("txt_credits"), "12,345");
    EXPECT_GT(TextPixelsIn(run, BoundsOf("txt_credits")), 0)
        << "the money draws no text in " << Show(BoundsOf("txt_credits"));

    // Every row of every list, at the list's first position: the names and descriptions of the
    // demo's string pack (the armour's with its suffix), and the prices of its cost texts.
    const char* armourDesc = "Takes damage before your health does.";
    const char* premiumDesc = "Rounds that hit harder.";
    const char* explosiveDesc = "Rounds that burst on impact.";
    const char* magazineDesc = "More rounds before reloading.";
    const Category categories[] = {
        {"armour",
         {kArmour},
         "IgmShopProtection",
         {{"pitem1", "Light armour", armourDesc, "500"},
          {"pitem3", "Medium armour", armourDesc, "1,300"},
          {"pitem5", "Heavy armour", armourDesc, "2,100"}}},
        {"bullets",
         {kAmmunition, kBullets},
         "IgmShopAmunitionMenu",
         {{"aitem1", "Premium rounds I", premiumDesc, "100"},
          {"aitem3", "Premium rounds II", premiumDesc, "200"},
          {"aitem5", "Premium rounds III", premiumDesc, "300"},
          {"aitem7", "Premium rounds IV", premiumDesc, "400"}}},
        {"explosive bullets",
         {kAmmunition, kExplosive},
         "IgmShopExplosiveAmunitionMenu",
         {{"eaitem1", "Explosive rounds I", explosiveDesc, "200"},
          {"eaitem3", "Explosive rounds II", explosiveDesc, "400"},
          {"eaitem5", "Explosive rounds III", explosiveDesc, "600"},
          {"eaitem7", "Explosive rounds IV", explosiveDesc, "800"}}},
        {"extended magazines",
         {kAmmunition, kMagazines},
         "IgmShopExtendedMagsMenu",
         {{"exitem4", "Extended magazine I", magazineDesc, "300"},
          {"exitem5", "Extended magazine II", magazineDesc, "400"},
          {"exitem6", "Extended magazine III", magazineDesc, "350"},
          {"exitem7", "Extended magazine IV", magazineDesc, "450"}}},
        {"specials",
         {kSpecials},
         "IgmShopSpecial",
         {{"sitem1", "Sidearm", "A reliable handgun.", "1,000"},
          {"sitem2", "Match rounds", "Rounds for sharpshooters.", "500"}}},
    };
    for (const Category& category : categories)
    {
        SCOPED_TRACE(category.what);
        for (const int* tap : category.taps)
            run.Tap(tap[0], tap[1], 4);
        ASSERT_TRUE(run.RunUntilScreen(category.screen, 30)) << run.TopScreen();
        run.Frames(15);
        run.Frame(true);
        EXPECT_EQ(TextOf("txt_credits"), "12,345");
        std::vector<vitrel::core::rect<int>> fields;
        int top = 600;
        int bottom = 0;
        for (const Row& row : category.rows)
        {
            const std::string stem = std::string("txt_") + row.stem;
            EXPECT_EQ(TextOf(stem + "_name"), row.name);
            EXPECT_EQ(TextOf(stem + "_desc"), row.desc);
            EXPECT_EQ(TextOf(stem + "_price"), row.price);
            for (const char* part : {"_name", "_desc", "_price"})
            {
                const vitrel::core::rect<int> r = RowFieldBounds(row.stem, stem + part);
                fields.push_back(r);
                top = std::min(top, r.UpperLeftCorner.Y);
                bottom = std::max(bottom, r.LowerRightCorner.Y);
                EXPECT_GT(TextPixelsIn(run, r), 0) << stem + part << " draws no text in " << Show(r);
            }
            // The columns: the name over the description, the price right of both, in the row.
            const vitrel::core::rect<int> name = RowFieldBounds(row.stem, stem + "_name");
            const vitrel::core::rect<int> desc = RowFieldBounds(row.stem, stem + "_desc");
            const vitrel::core::rect<int> price = RowFieldBounds(row.stem, stem + "_price");
            const vitrel::core::rect<int> button = BoundsOf(std::string("btn_") + row.stem);
            EXPECT_LE(name.LowerRightCorner.Y, desc.UpperLeftCorner.Y) << row.stem;
            EXPECT_LE(name.LowerRightCorner.X, price.UpperLeftCorner.X) << row.stem;
            for (const auto& r : {name, desc, price})
            {
                EXPECT_TRUE(Inside(button, r.UpperLeftCorner.X, r.UpperLeftCorner.Y) &&
                            Inside(button, r.LowerRightCorner.X - 1, r.LowerRightCorner.Y - 1))
                    << row.stem << ": " << Show(r) << " leaves its row " << Show(button);
            }
        }
        // The list's title stands on its bar (320 x 40 at (310, 12)): the bar's colour round the
        // title's field, at its corners.
        for (const auto& at : {std::make_pair(312, 14), std::make_pair(627, 14), std::make_pair(312, 49),
                               std::make_pair(627, 49)})
            EXPECT_TRUE(Near(run.At(at.first, at.second), Rgb{60, 0, 60}, 3))
                << "no title bar at (" << at.first << ", " << at.second << ")";
        // Over the list's rows, from the first row's top to the last row's bottom, text is drawn
        // only inside the rows' fields.
        EXPECT_EQ(StrayTextPixels(run, 400, top, 800, bottom, fields), 0);
        for (int back = 0; back < static_cast<int>(category.taps.size()); ++back)
        {
            run.Tap(kIgmBack[0], kIgmBack[1], 4);
            run.Frames(5);
        }
        ASSERT_TRUE(run.RunUntilScreen("IgmShopMenu", 30)) << run.TopScreen();
    }

    // A tap on the middle bullet row asks the buy question with the pack's text.
    run.Tap(kAmmunition[0], kAmmunition[1], 4);
    run.Tap(kBullets[0], kBullets[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("IgmShopAmunitionMenu", 30)) << run.TopScreen();
    run.Frames(15);
    run.Tap(600, 300, 4);
    ASSERT_TRUE(run.RunUntilScreen("ConfrimForActionMenuState", 30)) << run.TopScreen();
    EXPECT_EQ(TextOf("txt_message"), "Buy this item?");

    DemoRun::RequestQuit();
    run.Frame();
}

/// Whether `inner` lies wholly inside `outer`.
bool Holds(const vitrel::core::rect<int>& outer, const vitrel::core::rect<int>& inner)
{
    return inner.UpperLeftCorner.X >= outer.UpperLeftCorner.X &&
           inner.UpperLeftCorner.Y >= outer.UpperLeftCorner.Y &&
           inner.LowerRightCorner.X <= outer.LowerRightCorner.X &&
           inner.LowerRightCorner.Y <= outer.LowerRightCorner.Y && inner.getWidth() > 0 &&
           inner.getHeight() > 0;
}

/// The state of the widget with `eventId` on the screen on top (-1 when it has none).
int StateOf(int eventId)
{
    FlashEventManager* events = FlashManager::GetInstance()->GetEvManager();
    FlashEventableObject* widget = events ? events->GetObject(eventId) : nullptr;
    return widget ? widget->GetState() : -1;
}

/// Pixels of `colour` (within 6 per channel) in the area [x0, x1) × [y0, y1) of the last frame read.
int PixelsOf(const DemoRun& run, const Rgb& colour, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            count += Near(run.At(x, y), colour, 6) ? 1 : 0;
    return count;
}

// The shop as a player with no money meets it: the pause column keeps its buttons and their look
// on every shop page, every button of the hub, the ammunition page and the lists stands inside the
// pause panel, the ammunition page has its title, every row a list draws can be tapped (none greyed
// for a reason the player cannot see), the scroll arrows carry their pictures, and the
// not-enough-money notice hides the column's Restart and holds its OK inside its box.
TEST(DemoShop, ThePagesStayInsideThePanelAndTheNoticeForTooLittleMoneyHoldsItsButton)
{
    DemoRun run;
    std::string error;
    ASSERT_TRUE(run.StartToFirstHub(error)) << error;
    run.Frames(10);
    ASSERT_TRUE(run.StartNewGame(error)) << error;
    run.Frames(10);
    CGameProgress::Singleton->GetUpgradesManager()->m_iMoney = 0;

    // The column's buttons (resume, options, shop, restart) at their middles.
    const int kColumn[4] = {85, 205, 265, 325};
    run.Tap(kPause[0], kPause[1]);
    ASSERT_TRUE(run.RunUntilScreen("InGameMenuState", 30));
    run.Frames(15);
    run.Frame(true);
    Rgb paused[4];
    for (int i = 0; i < 4; ++i)
        paused[i] = run.At(140, kColumn[i]);

    run.Tap(kShop[0], kShop[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("IgmShopMenu", 30));
    run.Frames(15);
    run.Frame(true);
    const vitrel::core::rect<int> panel = BoundsOf("mc_objectivesbg");
    ASSERT_TRUE(Holds(vitrel::core::rect<int>(0, 0, 1024, 600), panel)) << Show(panel);
    for (const char* button : {"btn_protection", "btn_ammunition", "btn_specials"})
        EXPECT_TRUE(Holds(panel, BoundsOf(button))) << button << " " << Show(BoundsOf(button));
    // The hub disables its own shop button; the column still looks as it did on the pause screen.
    EXPECT_EQ(StateOf(70), FlashEventableObject::STATE_DISABLED);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(run.At(140, kColumn[i]), paused[i], 6))
            << "column row " << i << ": " << demorun::Show(run.At(140, kColumn[i])) << " against "
            << demorun::Show(paused[i]);

    // The ammunition page: its three buttons inside the panel, its title on its bar, and the
    // column as on the hub, the shop button now tappable.
    run.Tap(kAmmunition[0], kAmmunition[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("IgmShopAmmoMenu", 30));
    run.Frames(15);
    run.Frame(true);
    for (const char* button : {"btn_acategory1", "btn_acategory2", "btn_acategory3"})
        EXPECT_TRUE(Holds(panel, BoundsOf(button))) << button << " " << Show(BoundsOf(button));
    EXPECT_GT(PixelsOf(run, Rgb{60, 0, 60}, 320, 12, 620, 52), 300 * 40 / 2) << "no title bar";
    EXPECT_LT(PixelsOf(run, Rgb{60, 0, 60}, 320, 12, 620, 52), 300 * 40) << "no title on its bar";
    EXPECT_EQ(StateOf(70), FlashEventableObject::STATE_NORMAL);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(run.At(140, kColumn[i]), paused[i], 6)) << "column row " << i;

    // The bullet list: its four rows drawn, inside the panel and all tappable; the down arrow
    // inside the panel with its picture (the text colour on the button).
    run.Tap(kBullets[0], kBullets[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("IgmShopAmunitionMenu", 30));
    run.Frames(15);
    run.Frame(true);
    for (int row = 0; row < 4; ++row)
    {
        const std::string clip = "btn_aitem" + std::to_string(2 * row + 1);
        EXPECT_TRUE(Holds(panel, BoundsOf(clip.c_str()))) << clip << " " << Show(BoundsOf(clip.c_str()));
        EXPECT_EQ(StateOf(116 + row), FlashEventableObject::STATE_NORMAL) << clip;
    }
    const vitrel::core::rect<int> down = BoundsOf("btn_arrow_d");
    EXPECT_TRUE(Holds(panel, down)) << Show(down);
    EXPECT_GT(TextPixelsIn(run, down), 20) << "the down arrow shows no picture";

    // The armour list: its three rows, all tappable with no money.
    run.Tap(kIgmBack[0], kIgmBack[1], 4);
    run.Frames(5);
    run.Tap(kIgmBack[0], kIgmBack[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("IgmShopMenu", 30)) << run.TopScreen();
    run.Tap(kArmour[0], kArmour[1], 4);
    ASSERT_TRUE(run.RunUntilScreen("IgmShopProtection", 30)) << run.TopScreen();
    run.Frames(15);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(StateOf(85 + row), FlashEventableObject::STATE_NORMAL) << "armour row " << row;

    // A row tapped with no money: the notice, with OK alone inside its box and the column's
    // Restart (its green, (0, 200, 0)) gone from the screen.
    run.Tap(600, 290, 4);
    ASSERT_TRUE(run.RunUntilScreen("ConfrimForActionMenuState", 30)) << run.TopScreen();
    run.Frames(15);
    run.Frame(true);
    EXPECT_EQ(TextOf("txt_message"), "You do not have enough money.");
    const vitrel::core::rect<int> box = BoundsOf("confirm_message_background");
    const vitrel::core::rect<int> ok = BoundsOf("btn_ok_igm");
    EXPECT_TRUE(Holds(box, ok)) << "OK " << Show(ok) << " outside the box " << Show(box);
    EXPECT_EQ(PixelsOf(run, Rgb{0, 200, 0}, 40, 300, 240, 350), 0) << "Restart still shows";
    EXPECT_GT(PixelsOf(run, Rgb{0, 200, 0}, ok.UpperLeftCorner.X, ok.UpperLeftCorner.Y, ok.LowerRightCorner.X,
                       ok.LowerRightCorner.Y),
              0)
        << "no OK button drawn";

    DemoRun::RequestQuit();
    run.Frame();
}

} // namespace
