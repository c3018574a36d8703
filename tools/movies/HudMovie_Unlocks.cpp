#include "tools/movies/ButtonMovieBuilder.h"
#include "tools/movies/HudMovie.h"

#include <string>

namespace testsupport
{

namespace
{

/// One unlock list of the test movie: its widget, arrows, title field and row stems.
struct UnlockListClips
{
    const char* widget;
    const char* upArrow;
    const char* downArrow;
    const char* title;
    int firstRow;
    int rows;
    int gap;
};

const UnlockListClips kLists[] = {
    {"widgetUnlockspistols", "btn_upistols_arrow_up", "btn_upistols_arrow_down", "txt_upistolstitle", 1, 8,
     10},
    {"widgetUnlocksshotguns", "btn_ushotguns_arrow_up", "btn_ushotguns_arrow_down", "txt_ushotgunstitle", 9,
     3, 10},
    {"widgetUnlockssmgs", "btn_usmgs_arrow_up", "btn_usmgs_arrow_down", "txt_utitle", 12, 7, 10},
    {"widgetUnlocksassaults", "btn_uassaults_arrow_up", "btn_uassaults_arrow_down", "txt_uassaultstitle", 19,
     5, 10},
    {"widgetUnlocksskills", "btn_uskills_arrow_up", "btn_uskills_arrow_down", "txt_uskillstitle", 24, 15, 7},
};

} // namespace

// The unlocks hub ("widgetUnlocks": five category buttons, their labels and icons) and the five
// unlock lists (widgets 23 to 27). A list's rows are 300 × 60 buttons whose origin is their centre,
// as the strip lays them out by origin; row 1 starts at (450, 300), where the strip's active spot
// stays. The skills list's zone "slidezone2_shopus" covers the centres of the rows one above and one
// below the spot (pitch 67), edges included: y 233 to 367. The weapon lists share the bullet
// screen's zone "slidezone2_shopa"; it, the side bar, the back button and "txt_credits" are the
// shop's and the pause menu's clips.
void AddHudUnlocksClips(HudMovieKit& kit)
{
    const std::string hub = "widgetUnlocks";
    const struct
    {
        const char* button;
        const char* label;
        const char* icon;
    } categories[] = {{"btn_upistols", "txt_pistols", "unlocks_pistols_icon"},
                      {"btn_ushotguns", "txt_shotguns", "unlocks_shotguns_icon"},
                      {"btn_usmgs", "txt_smgs", "unlocks_smgs_icon"},
                      {"btn_uassault", "txt_assaultrifles", "unlocks_assault_icon"},
                      {"btn_uskills", "txt_skills", "unlocks_skills_icon"}};
    int y = 60;
    for (const auto& c : categories)
    {
        kit.button(c.button, 300, y, 200, 50, hub);
        kit.text(c.label, 520, y + 10, 200, 30, "", hub);
        kit.plain(c.icon, 740, y + 5, 40, 40, SwfColor{200, 160, 0, 255}, hub);
        y += 70;
    }

    kit.plain("slidezone2_shopus", 300, 233, 300, 134, SwfColor{0, 0, 0, 0}, "widgetUnlocksskills");

    for (const UnlockListClips& list : kLists)
    {
        kit.button(list.upArrow, 640, 150, 60, 60, list.widget);
        kit.button(list.downArrow, 640, 390, 60, 60, list.widget);
        kit.text(list.title, 300, 20, 300, 30, "", list.widget);
        for (int i = 0; i < list.rows; ++i)
        {
            const std::string stem = "uitem" + std::to_string(list.firstRow + i);
            // Before the strip lays them out the rows stand one pitch apart around row 1.
            kit.place(defineCentredWidgetClip(kit.movie(), 300, 60), "btn_" + stem, 450,
                      300 + (i - 1) * (60 + list.gap), list.widget);
            // The row's texts and sold mark stand in a column of their own; only their contents
            // are read.
            const int ty = 20 + i * 38;
            kit.text("txt_" + stem + "_name", 720, ty, 140, 18, "", list.widget);
            kit.text("txt_" + stem + "_desc", 720, ty + 18, 140, 18, "", list.widget);
            kit.text("txt_" + stem + "_price", 870, ty, 70, 18, "", list.widget);
            kit.plain(stem + "_sold", 950, ty, 20, 18, SwfColor{220, 0, 0, 255}, list.widget);
            kit.text("txt_" + stem + "_sold", 975, ty, 45, 18, "", list.widget);
        }
    }
}

} // namespace testsupport
