#include "tools/movies/HudMovie.h"

#include "tools/movies/ButtonMovieBuilder.h"

#include <algorithm>
#include <string>

namespace testsupport
{

namespace
{
/// Shop layout: list rows are 400 × 60, centred on x 600; the strip's current row (index 1) rests on
/// y 290 and the others follow 70 px apart (60 px rows, 10 px gap).
constexpr int kRowX = 600;
constexpr int kRowY = 290;
/// The list's window, inside the pause panel: four rows, from the one above the strip's current
/// row (top 190) to the one two below it (bottom 460). Rows outside it are not drawn.
constexpr int kWindow[4] = {350, 190, 500, 270};

/// The scroll arrows' pictures: a triangle pointing up, and one pointing down.
const std::vector<std::string> kUpArrow = {"...#...", "..###..", ".#####.", "#######"};
const std::vector<std::string> kDownArrow = {"#######", ".#####.", "..###..", "...#..."};
constexpr int kRowW = 400;
constexpr int kRowH = 60;

/// A row's texts ride inside its clip, so that they move with the row when the strip steps, in
/// two columns: the name over the description on the left, the price over the sold text on the
/// right. Names and prices are in the movie's text size; descriptions and the sold text, which
/// run longer, at half of it. Every field stays inside the row's rectangle, which is the row's
/// touch rectangle.
std::vector<MenuPlace> rowTexts(HudMovieKit& kit, const std::string& row)
{
    MenuMovieBuilder& movie = kit.movie();
    const int small = movie.textPixels() / 2;
    const struct
    {
        const char* part;
        int x, y, w, h;
        bool small;
    } fields[] = {{"_name", -194, -28, 264, 22, false},
                  {"_desc", -194, -2, 264, 28, true},
                  {"_price", 80, -28, 114, 22, false},
                  {"_sold", 80, -2, 114, 28, true}};
    std::vector<MenuPlace> places;
    for (const auto& f : fields)
    {
        const std::uint16_t id = f.small ? movie.editText(f.w, f.h, "", small) : movie.editText(f.w, f.h, "");
        places.push_back(placeAt(id, 0, "txt_" + row + f.part, f.x, f.y));
    }
    return places;
}

/// One purchase list: its rows (each row's button with its name, description, price and sold
/// text), the two arrows, the title and, unless another list placed it, the zone clip (x, y, w, h).
void list(HudMovieKit& kit, const std::string& widget, const std::vector<std::string>& rows, const char* up,
          const char* down, const char* title, const char* zone, const int (&zoneRect)[4])
{
    // Only the rows in the list's window are drawn: the strip moves the others out of it, and the
    // game disables those outside the zone, which is the window's rows' (a disabled row would
    // otherwise show greyed with no reason the player can see).
    kit.mask(kWindow[0], kWindow[1], kWindow[2], kWindow[3], static_cast<int>(rows.size()), widget);
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const std::string& row = rows[i];
        // Only row 1's placement counts: the strip lays the others out around it.
        const std::uint16_t id =
            defineCentredWidgetClip(kit.movie(), kRowW, kRowH, ButtonColors(), rowTexts(kit, row));
        kit.place(id, "btn_" + row, kRowX, kRowY + (static_cast<int>(i) - 1) * (kRowH + 10), widget);
    }
    // The arrows beside the list's window, inside the pause panel.
    kit.iconButton(up, kUpArrow, 6, {}, 825, 190, 60, 60, 8, widget);
    kit.iconButton(down, kDownArrow, 6, {}, 825, 400, 60, 60, 8, widget);
    // The title on a bar of its own, not over the level behind the shop. The bar has no name: the
    // menus hide every named clip of the movie when a screen opens and show only the clips they
    // know, so a named bar would stay hidden; unnamed, it shows and hides with its list's widget.
    kit.plain("", 310, 12, 320, 40, SwfColor{60, 0, 60, 255}, widget);
    MenuMovieBuilder& movie = kit.movie();
    const int titleTop = movie.labelTop(40);
    kit.place(movie.labelText(300, std::min(30, 40 - titleTop), ""), title, 320, 12 + titleTop, widget);
    if (!kit.placed(zone))
        kit.plain(zone, zoneRect[0], zoneRect[1], zoneRect[2], zoneRect[3], SwfColor{0, 40, 0, 80}, widget);
}

/// The sold marks of the lists that show them: green squares in the lower right corner, one list's
/// marks stacked over each other (only one list is shown at a time). The first extended magazine's
/// mark is the one drawn there on top: 100 × 100 at (900, 470).
void soldMarks(HudMovieKit& kit, const std::string& widget, const std::vector<std::string>& rows)
{
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        kit.plain(*it + "_sold", 900, 470, 100, 100, SwfColor{0, 220, 0, 255}, widget);
}
} // namespace

// The in-game shop: the hub ("widgetShop"), the information panel with the money ("widgetShopinfo"),
// the ammunition page ("widgetAmmocategory") and the five purchase lists. The side bar's buttons and
// "btn_igmback" come with the pause menu's and the option screens' clips.
//
// Zones (x, y, w, h), each the list window's rows: "slidezone2_shopa" (350, 220, 500, 210) and the
// other centre-tested zones take the centres of rows 0 to 3 at the strip's first index (220 to 430),
// the first and the last exactly on its edges; "slidezone2_shopp" (350, 245, 500, 150) passes the
// two-point test (the middle of a row's bottom edge) for all three armour rows (250, 320, 390);
// "slidezone2_shops" (300, 150, 700, 400) holds both special rows.
void AddHudShopClips(HudMovieKit& kit)
{
    const std::string hub = "widgetShop";
    const std::string info = "widgetShopinfo";
    const struct
    {
        const char* button;
        const char* label;
        const char* icon;
        int x;
    } categories[] = {{"btn_protection", "txt_protection", "protection_icon", 305},
                      {"btn_ammunition", "txt_ammunition", "ammunition_icon", 452},
                      {"btn_specials", "txt_specials", "specials_icon", 599},
                      {"btn_unlocks", "txt_unlocks", "unlocks_icon", 746}};
    // The labels ride inside the buttons: the HUD hides every loose text field of its movie when it
    // is built. 145 px holds the longest label ("Ammunition", "Déblocages") on one line; the four
    // stand inside the pause panel (x 300 to 900).
    for (const auto& c : categories)
    {
        kit.labelledButton(c.button, c.label, c.x, 100, 145, 60, hub);
        kit.plain(c.icon, c.x + 40, 60, 30, 30, SwfColor{120, 120, 0, 255}, hub);
    }
    // The game only shows the title bar and writes nothing into it: its title is the movie's own,
    // in both languages as the movie serves every language.
    kit.drawnLabelPlain("shop_title", {"Shop / Boutique"}, 320, 12, 300, 40, SwfColor{60, 0, 60, 255}, 12, 16,
                        hub);

    // The money read-out over its panel and beside its coin.
    kit.plain("mc_credits", 660, 15, 160, 34, SwfColor{40, 40, 40, 255}, info);
    kit.plain("coins_icon", 670, 20, 24, 24, SwfColor{200, 160, 0, 255}, info);
    // The sum stands in the middle of the panel right of the coin.
    const int creditsTop = kit.movie().labelTop(34);
    kit.place(kit.movie().labelText(116, std::min(24, 34 - creditsTop), ""), "txt_credits", 698,
              15 + creditsTop, info);
    kit.text("txt_playername", 320, 540, 300, 24, "", info);

    const std::string ammo = "widgetAmmocategory";
    const struct
    {
        const char* button;
        const char* label;
        int x;
    } pages[] = {{"btn_acategory1", "txt_normalammo", 310},
                 {"btn_acategory2", "txt_explosiveammo", 505},
                 {"btn_acategory3", "txt_extendedmags", 700}};
    // Three 190 px buttons inside the pause panel (x 300 to 900), each label on two lines at most
    // ("Explosive bullets", "Chargeurs étendus"), under the page's title.
    for (const auto& p : pages)
        kit.labelledButton(p.button, p.label, p.x, 100, 190, 80, ammo);
    // The page's title on its bar, where the hub has its own: the game writes no title here, so
    // it is the movie's own, in both languages. Unnamed, it shows and hides with the page.
    kit.drawnLabelPlain("", {"Ammunition / Munitions"}, 320, 12, 300, 40, SwfColor{60, 0, 60, 255}, 12, 16,
                        ammo);

    const int centreZone[4] = {350, 220, 500, 210};
    const int twoPointZone[4] = {350, 245, 500, 150};
    const int wideZone[4] = {300, 150, 700, 400};
    list(kit, "widgetAmmunition", {"aitem1", "aitem3", "aitem5", "aitem7"}, "btn_arrow_up", "btn_arrow_d",
         "txt_atitle", "slidezone2_shopa", centreZone);
    list(kit, "widetExplosiveammunition", {"eaitem1", "eaitem3", "eaitem5", "eaitem7"}, "btn_earrow_up",
         "btn_earrow_d", "txt_eatitle", "slidezone2_shopea", centreZone);
    list(kit, "widgetProtection", {"pitem1", "pitem3", "pitem5"}, "btn_parrow_up", "btn_parrow_d",
         "txt_ptitle", "slidezone2_shopp", twoPointZone);
    list(kit, "widgetSpecials", {"sitem1", "sitem2"}, "btn_specials_arrow_up", "btn_specials_arrow_down",
         "txt_stitle", "slidezone2_shops", wideZone);
    soldMarks(kit, "widgetSpecials", {"sitem1", "sitem2"});
    const std::vector<std::string> mags = {"exitem4", "exitem5", "exitem6", "exitem7", "exitem8", "exitem9"};
    list(kit, "widgetExtendetmags", mags, "btn_extended_arrow_up", "btn_extended_arrow_down", "txt_extitle",
         "mask_extended_ammo", centreZone);
    soldMarks(kit, "widgetExtendetmags", mags);
}

} // namespace testsupport
