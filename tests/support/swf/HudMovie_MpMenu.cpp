#include "tests/support/swf/HudMovie.h"

#include <string>

namespace testsupport
{
namespace
{

constexpr const char* kMenu = "widgetIGM";
constexpr const char* kButtons = "widgetButtonsmp";
constexpr const char* kTable = "widgetLobbydm";

/// Whether any widget's content already holds a clip of that name (the pause menu's buttons are
/// shared by the single-player and the multiplayer menus and must exist once).
bool Placed(const HudMovieKit& kit, const std::string& name)
{
    for (const char* widget : {HudMovieKit::HUD, "widgetIGM", "widgetButtonssp", "widgetButtonsmp",
                               "widgetLobbydm", "widgetMeassagebox", "widgetOptions", "widgetRestart"})
        for (const MenuPlace& place : kit.content(widget))
            if (place.name == name)
                return true;
    return false;
}

void ButtonOnce(HudMovieKit& kit, const std::string& name, const std::string& label, int x, int y)
{
    if (Placed(kit, name))
        return;
    kit.button(name, x, y, 200, 50, kMenu);
    if (!label.empty() && !Placed(kit, label))
        kit.text(label, x + 10, y + 12, 180, 26, "", kMenu);
}

} // namespace

void AddHudMpMenuClips(HudMovieKit& kit)
{
    // The pause menu's buttons, which this menu shows too (placed by whichever area comes first).
    ButtonOnce(kit, "btn_resume", "txt_resume", 40, 60);
    ButtonOnce(kit, "btn_options", "txt_options", 40, 180);
    ButtonOnce(kit, "btn_shop", "txt_shop", 40, 240);
    ButtonOnce(kit, "btn_maimmenu_igm", "txt_mainmenu_igm", 40, 300);
    ButtonOnce(kit, "btn_restart", "txt_restart", 40, 360);
    if (!Placed(kit, "mc_objectivesbg"))
        kit.plain("mc_objectivesbg", 300, 60, 600, 400, SwfColor{0, 0, 60, 200}, kMenu);

    // Buttons of the multiplayer menu only.
    kit.button("btn_invitefriends", 40, 120, 200, 50, kButtons);
    kit.text("txt_invitefriends", 50, 132, 180, 26, "", kButtons);
    kit.button("btn_armory", 40, 480, 200, 50, kButtons);
    kit.text("txt_armory", 50, 492, 180, 26, "", kButtons);
    kit.button("btn_score", 40, 540, 200, 50, kButtons);
    kit.text("txt_addfriend_textbox", 300, 540, 400, 24, "", kButtons);
    kit.text("txt_syncing_please_wait", 300, 500, 400, 24, "", kButtons);

    // The scoreboard "tdm": its touch area, both layouts' 12 × 6 cells and row highlights, titles.
    kit.plain("mc_tdm", 300, 60, 680, 420, SwfColor{20, 20, 20, 180}, kTable);
    for (const std::string prefix : {"tdm", "ttdm"})
    {
        for (int row = 1; row <= 12; ++row)
        {
            const int y = 90 + (row - 1) * 30;
            kit.plain("mc_" + prefix + "_selection" + std::to_string(row), 300, y, 680, 28,
                      SwfColor{80, 80, 0, 150}, kTable);
            for (int column = 1; column <= 6; ++column)
                kit.text("txt_" + prefix + "_r" + std::to_string(row) + "f" + std::to_string(column),
                         300 + (column - 1) * 110, y, 105, 26, "", kTable);
        }
    }
    for (const char* title :
         {"txt_title_dmpos", "txt_title_dmname", "txt_title_dmlevel", "txt_title_dmkills",
          "txt_title_dmdeaths", "txt_title_dmxp", "txt_title_dmscore", "txt_title_dmtime",
          "txt_title_dmtimelimit", "txt_title_tdmscore", "txt_title_tdmtime", "txt_title_tdmtimelimit",
          "txt_title_tdmscore_cops", "txt_title_tdmscore_gangs"})
        kit.text(title, 300, 62, 105, 24, "", kTable);
    kit.plain("cops_icon", 300, 20, 40, 40, SwfColor{0, 0, 200, 255}, kTable);
    kit.plain("gangstas_icon", 940, 20, 40, 40, SwfColor{200, 0, 0, 255}, kTable);
    kit.plain("tdm_score_bg", 350, 20, 580, 40, SwfColor{40, 40, 40, 255}, kTable);

    // A kill-feed weapon icon, beside the feed of the read-outs.
    kit.plain("mp_steyr", 830, 62, 40, 24, SwfColor{150, 150, 150, 255});
}

} // namespace testsupport
