#include "tools/movies/HudMovie.h"

#include "tools/movies/ButtonMovieBuilder.h"

#include <string>

namespace testsupport
{

namespace
{
constexpr const char* kLoadout = "widgetWeaponSelect";

// Icon clip names of the loadout tables, in table order.
const char* const kPrimaryIcons[] = {
    "remington",    "mp5sd", "benelli",     "ak47",   "mp5k",  "mp7",          "g36",    "armsel",
    "steyr_golden", "m4a1",  "mp5k_akimbo", "aksu47", "steyr", "steyr_akimbo", "sniper", "rpg"};
const char* const kSecondaryIcons[] = {"beretta",    "usp",    "beretta_akimbo", "taurus",
                                       "usp_akimbo", "deagle", "taurus_akimbo",  "deagle_akimbo"};
const char* const kSkillIcons[] = {"vest1",   "vest2",   "vest3",   "run1",  "run2",  "run3",
                                   "shoot1",  "shoot2",  "shoot3",  "clip1", "clip2", "clip3",
                                   "health1", "health2", "health3", "walk1", "walk2", "walk3_fix"};
} // namespace

// The multiplayer loadout screen ("widgetWeaponSelect"): the strip with its arrows and its active
// spot, the three slots with their titles inside, their highlights, locks, get-it buttons and prices, the
// texts of the selected entries, the money and Continue. Every strip icon starts on the active spot, which
// the strip lays the icons out around. The back button is the option screens' "btn_igmback".
void AddHudLoadoutClips(HudMovieKit& kit)
{
    // The screen's backdrop, under everything else: it dims the map behind so that the texts read.
    // Unnamed, it shows and hides with the screen's widget.
    kit.plain("", 0, 0, 1024, 600, SwfColor{16, 20, 32, 215}, kLoadout);
    // Strip: spot 60 × 40 at (482, 150). The strip lays its items out by their centres, from the
    // spot's centre (512, 170), so each small icon is centred on its clip's position.
    kit.plain("slider_line_igm", 482, 150, 60, 40, SwfColor{255, 255, 0, 255}, kLoadout);
    kit.plain("small_selection_igm", 478, 146, 68, 48, SwfColor{60, 60, 0, 255}, kLoadout);
    const SwfColor smallColor{0, 160, 0, 255};
    const SwfColor bigColor{0, 90, 160, 255};
    const auto smallIcon = [&kit, &smallColor](const std::string& name)
    {
        MenuFrame frame;
        frame.places.push_back(placeAt(kit.movie().solidRect(60, 40, smallColor), 1, "", -30, -20));
        frame.stop = true;
        kit.clip(name, 512, 170, {frame}, kLoadout);
    };
    for (const char* icon : kPrimaryIcons)
    {
        smallIcon(std::string("small_primary_") + icon + "_igm");
        kit.plain(std::string("big_primary_") + icon + "_igm", 100, 220, 150, 60, bigColor, kLoadout);
    }
    for (const char* icon : kSecondaryIcons)
    {
        smallIcon(std::string("small_secondary_") + icon + "_igm");
        kit.plain(std::string("big_secondary_") + icon + "_igm", 300, 220, 150, 60, bigColor, kLoadout);
    }
    smallIcon("small_noskill_igm");
    kit.plain("big_skill_noskill_igm", 500, 220, 150, 60, bigColor, kLoadout);
    for (const char* icon : kSkillIcons)
    {
        smallIcon(std::string("small_skill_") + icon + "_igm");
        kit.plain(std::string("big_skill_") + icon + "_igm", 500, 220, 150, 60, bigColor, kLoadout);
    }
    // The arrows either side of the spot, above the icons sliding past them.
    kit.button("btn_arrow_small_left_igm", 360, 150, 40, 40, kLoadout);
    kit.button("btn_arrow_small_right_igm", 624, 150, 40, 40, kLoadout);

    // Slots (buttons 150 × 60 at x 100, 300, 500), their titles, highlights and connectors. The
    // screen pairs the primary slot with connector 1, the secondary with connector 3 and the skill
    // with connector 2; a connector runs down the left of its slot's big icon, from the strip to
    // the slot's highlight along its top, and never across the icon.
    const char* const slots[] = {"primary", "secondary", "skill"};
    const int connectors[] = {1, 3, 2};
    for (int i = 0; i < 3; ++i)
    {
        const int x = 100 + 200 * i;
        const std::string slot = slots[i];
        kit.labelledButton(slot + "_slot_igm", "txt_title_" + slot + "_igm", x, 300, 150, 60, kLoadout);
        kit.plain(slot + "_slot_select_igm", x - 4, 296, 158, 4, SwfColor{255, 255, 255, 255}, kLoadout);
        kit.plain("connector" + std::to_string(connectors[i]) + "_igm", x - 4, 190, 4, 106,
                  SwfColor{255, 255, 255, 255}, kLoadout);
        // The lock above the slot's right end, the get-it button (120 × 40 at y 400) with its label,
        // and the price.
        kit.plain("lock_" + std::to_string(i + 1), x + 126, 270, 24, 24, SwfColor{200, 0, 0, 255}, kLoadout);
        kit.button("btn_getit_" + slot, x, 400, 120, 40, kLoadout);
        kit.text("txt_getit_" + slot, x, 445, 120, 24, "", kLoadout);
        kit.text("txt_price_" + std::to_string(i + 1), x, 470, 120, 24, "", kLoadout);
    }
    kit.text("txt_unlock_desc", 100, 505, 600, 24, "", kLoadout);

    // The selected entries' texts, right of the slots and below the strip: the primary weapon's
    // name, captions and data from y 210, the secondary's from y 350 (the screen shows both slots'
    // captions, so each has a place of its own), and the skill's where the primary's stand (the
    // screen shows the skill's texts only while it hides the primary's).
    kit.text("txt_select_weapon_igm", 300, 20, 400, 30, "", kLoadout);
    int y = 210;
    for (const std::string slot : {"primary", "secondary"})
    {
        kit.text("txt_" + slot + "name_igm", 700, y, 300, 24, "", kLoadout);
        y += 26;
        for (const char* rating : {"accuracy", "damage", "firerate", "capacity"})
        {
            kit.text("txt_" + slot + "_" + rating + "_igm", 700, y, 140, 24, "", kLoadout);
            kit.text("txt_" + slot + "_" + rating + "_data_igm", 850, y, 160, 24, "", kLoadout);
            y += 26;
        }
        y = 350;
    }
    kit.text("txt_skillname_igm", 700, 210, 300, 24, "", kLoadout);
    kit.text("txt_skill_info_igm", 700, 236, 300, 48, "", kLoadout);

    // Money, and Continue with its label inside it and the clip the screen shows with it (a place
    // only, drawing nothing).
    kit.plain("mc_credits_armory", 20, 20, 30, 30, SwfColor{255, 200, 0, 255}, kLoadout);
    kit.text("txt_credits_armory", 60, 20, 200, 30, "", kLoadout);
    kit.labelledButton("btn_mp_continue_igm", "txt_continue_igm", 820, 520, 180, 60, kLoadout);
    kit.plain("btn_mp_continue", 816, 516, 4, 4, SwfColor{0, 0, 0, 0}, kLoadout);
}

} // namespace testsupport
