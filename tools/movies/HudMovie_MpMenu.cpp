#include "tools/movies/HudMovie.h"

#include <string>

namespace testsupport
{
namespace
{
constexpr const char* kButtons = "widgetButtonsmp";
constexpr const char* kTable = "widgetLobbydm";
} // namespace

void AddHudMpMenuClips(HudMovieKit& kit)
{
    // The pause menu's buttons, which this menu shows too, come with the pause menu's clips (a
    // column of 200 × 50 buttons at x 40). The armory and invite-friends buttons join that column
    // with their labels inside them: the armory where the single-player menu has none, invite
    // friends where it has restart. Both belong to the multiplayer buttons'
    // widget, which this menu and the multiplayer shop show, so that they go with those screens.
    // "btn_score" comes with the pause menu.
    kit.labelledButton("btn_armory", "txt_armory", 40, 120, 200, 50, kButtons);
    kit.labelledButton("btn_invitefriends", "txt_invitefriends", 40, 300, 200, 50, kButtons);
    kit.text("txt_addfriend_textbox", 300, 560, 400, 24, "", kButtons);
    kit.text("txt_syncing_please_wait", 300, 520, 400, 24, "", kButtons);

    // The scoreboard "tdm": its touch area, both layouts' 12 × 6 cells and row highlights, titles.
    kit.plain("mc_tdm", 300, 50, 680, 380, SwfColor{20, 20, 20, 180}, kTable);
    for (const std::string prefix : {"tdm", "ttdm"})
    {
        for (int row = 1; row <= 12; ++row)
        {
            const int y = 80 + (row - 1) * 28;
            kit.plain("mc_" + prefix + "_selection" + std::to_string(row), 300, y, 680, 26,
                      SwfColor{80, 80, 0, 150}, kTable);
            for (int column = 1; column <= 6; ++column)
                kit.text("txt_" + prefix + "_r" + std::to_string(row) + "f" + std::to_string(column),
                         300 + (column - 1) * 110, y, 105, 24, "", kTable);
        }
    }
    // The column titles over their columns, just above the first row.
    const char* const columns[] = {"txt_title_dmpos",   "txt_title_dmname",   "txt_title_dmlevel",
                                   "txt_title_dmkills", "txt_title_dmdeaths", "txt_title_dmxp"};
    for (int column = 0; column < 6; ++column)
        kit.text(columns[column], 300 + column * 110, 55, 105, 24, "", kTable);
    // The bar above the table: the score limit, the time limit and the time left; in a team match
    // also each team's score beside its icon, on the score bar.
    kit.plain("cops_icon", 300, 20, 40, 40, SwfColor{0, 0, 200, 255}, kTable);
    kit.plain("gangstas_icon", 940, 20, 40, 40, SwfColor{200, 0, 0, 255}, kTable);
    kit.plain("tdm_score_bg", 350, 20, 580, 40, SwfColor{40, 40, 40, 255}, kTable);
    kit.text("txt_title_dmscore", 410, 28, 180, 24, "", kTable);
    kit.text("txt_title_dmtimelimit", 595, 28, 200, 24, "", kTable);
    kit.text("txt_title_dmtime", 800, 28, 80, 24, "", kTable);
    kit.text("txt_title_tdmscore", 410, 28, 180, 24, "", kTable);
    kit.text("txt_title_tdmtimelimit", 595, 28, 200, 24, "", kTable);
    kit.text("txt_title_tdmtime", 800, 28, 80, 24, "", kTable);
    kit.text("txt_title_tdmscore_cops", 350, 28, 55, 24, "", kTable);
    kit.text("txt_title_tdmscore_gangs", 885, 28, 50, 24, "", kTable);

    // A kill-feed weapon icon, beside the feed of the read-outs.
    kit.plain("mp_steyr", 830, 62, 40, 24, SwfColor{150, 150, 150, 255});
}

} // namespace testsupport
