/*
 * Fills the caller's kit with the clips of one screen, all of them placed under the same widget
 * name. Positions are absolute pixels on a 1024 × 600 picture, and the layout is fixed by hand
 * except for the score rows, which step down by a constant pitch. The text fields start out empty.
 */
#include "tools/movies/HudMovie.h"

#include <string>

namespace testsupport
{

// The summary screen in "widgetSummary": label and value fields in two columns, the coin icon, the
// background picture, the page arrows either side of the four anchors, continue bottom right and the
// 38 achievement buttons parked below the screen until a page places them.
void AddHudSummaryClips(HudMovieKit& kit)
{
    const std::string summary = "widgetSummary";
    // Goes in before the rest because later clips are drawn over earlier ones: this opaque
    // full-screen rectangle would hide whatever was placed ahead of it.
    kit.plain("loadings_bgs", 0, 0, 1024, 600, SwfColor{20, 20, 20, 255}, summary);
    // The screen's title and the level's name stand centred over the columns.
    kit.place(kit.movie().labelText(624, 30, ""), "txt_levelcompleted", 200, 10, summary);
    // 624 px from x 200 ends at 824, so the middle is 512, half the screen's width.
    kit.place(kit.movie().labelText(624, 30, ""), "txt_summary_levelname", 200, 45, summary);
    const char* rows[][2] = {{"txt_summary_kills", "txt_summary_kills_num"},
                             {"txt_summary_accuracy", "txt_summary_accuracy_num"},
                             {"txt_summary_bullets", "txt_summary_bullets_num"},
                             {"txt_summary_headshots", "txt_summary_headshots_num"},
                             {"txt_summary_bullettime", "txt_summary_bullettime_num"},
                             {"txt_summary_coinsearned", "txt_summary_coinsearned_num"}};
    // The six rows stand at y 90 to 290 and leave y at 330, where the achievements heading is
    // placed by a number of its own; a seventh row would land on it.
    int y = 90;
    for (const auto& row : rows)
    {
        kit.text(row[0], 200, y, 300, 30, "", summary);
        kit.text(row[1], 520, y, 300, 30, "", summary);
        y += 40;
    }
    // Level with the coins row, the sixth: 90 + 5 × 40 = 290.
    kit.plain("coins_summary", 900, 290, 20, 20, SwfColor{220, 200, 0, 255}, summary);
    kit.text("txt_summary_achievements", 200, 330, 300, 30, "", summary);
    kit.text("txt_achievement_name_summary", 200, 500, 600, 30, "", summary);
    kit.text("txt_achievement_description_summary", 200, 530, 600, 30, "", summary);
    // One x for each pass of the loop, whose bound of 4 must change together with this array.
    const int anchorX[] = {150, 350, 550, 750};
    for (int i = 0; i < 4; ++i)
        kit.plain("anchor" + std::to_string(i + 1), anchorX[i], 390, 4, 4, SwfColor{0, 0, 0, 255}, summary);
    // The arrows mirror each other: 40 px stay free on the left, and 924 + 60 = 984 leaves 40 on
    // the right.
    kit.button("btn_arrow_summary_l", 40, 390, 60, 80, summary);
    kit.button("btn_arrow_summary_r", 924, 390, 60, 80, summary);
    kit.labelledButton("btn_continue_summary", "txt_continue_summary_igm", 820, 540, 180, 50, summary);
    const char* achievements[] = {
        "achievement_usehead_sum",    "achievement_headhunter_sum", "achievement_sharpshooter_sum",
        "achievement_lead_sum",       "achievement_quickdeath_sum", "achievement_sonic_sum",
        "achievement_vandalism_sum",  "achievement_akimbo_sum",     "achievement_turf_sum",
        "achievement_survivor_sum",   "achievement_tough_sum",      "achievement_badcop_sum",
        "achievement_locknload_sum",  "achievement_bling_sum",      "achievement_mailman_sum",
        "achievement_loco_sum",       "achievement_noescape_sum",   "achievement_vigelante_sum",
        "achievement_familyguy_sum",  "achievement_hardtarget_sum", "achievement_devil_sum",
        "achievement_recruit_sum",    "achievement_trigger_sum",    "achievement_serialkiller_sum",
        "achievement_gangwars_sum",   "achievement_urbanchaos_sum", "achievement_streetblood_sum",
        "achievement_relentless_sum", "achievement_lucky_sum",      "achievement_curious_sum",
        "achievement_excited_sum",    "achievement_persistent_sum", "achievement_addict_sum",
        "achievement_taste_sum",      "achievement_underdog_sum",   "achievement_topdog_sum",
        "achievement_lord_sum",       "achievement_marksman_sum"};
    // All share one spot, whose top is 100 px below the screen's lower edge.
    for (const char* name : achievements)
        kit.button(name, 0, 700, 80, 80, summary);
}

} // namespace testsupport
