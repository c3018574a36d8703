/*
 * Builds the constant achievement table at compile time, one macro row per achievement, so the HUD
 * can look up an icon clip and two string ids by index.
 */
#include "game/ui/hud/AchievementsData.h"

// The name must be a string literal, because the compiler joins it to the prefix. The id feeds
// only the two string numbers: row 3, "lead", gives "achievement_lead", 1075 and 1076.
#define ACHIEVEMENT_ROW(id, name)                                                                            \
    {                                                                                                        \
        "achievement_" name, 1069 + 2 * (id), 1070 + 2 * (id)                                                \
    }

// The id written in a row does not place it, so rows must stay in ascending id order for the index
// to match. A dropped last row would still compile, leaving a null icon and zero ids.
const SAchievementData achievementsData[ACHIEVEMENT_COUNT] = {
    ACHIEVEMENT_ROW(0, "usehead"),     ACHIEVEMENT_ROW(1, "headhunter"),  ACHIEVEMENT_ROW(2, "sharpshooter"),
    ACHIEVEMENT_ROW(3, "lead"),        ACHIEVEMENT_ROW(4, "quickdeath"),  ACHIEVEMENT_ROW(5, "sonic"),
    ACHIEVEMENT_ROW(6, "vandalism"),   ACHIEVEMENT_ROW(7, "akimbo"),      ACHIEVEMENT_ROW(8, "turf"),
    ACHIEVEMENT_ROW(9, "survivor"),    ACHIEVEMENT_ROW(10, "tough"),      ACHIEVEMENT_ROW(11, "badcop"),
    ACHIEVEMENT_ROW(12, "locknload"),  ACHIEVEMENT_ROW(13, "bling"),      ACHIEVEMENT_ROW(14, "mailman"),
    ACHIEVEMENT_ROW(15, "loco"),       ACHIEVEMENT_ROW(16, "noescape"),   ACHIEVEMENT_ROW(17, "vigelante"),
    ACHIEVEMENT_ROW(18, "familyguy"),  ACHIEVEMENT_ROW(19, "hardtarget"), ACHIEVEMENT_ROW(20, "devil"),
    ACHIEVEMENT_ROW(21, "recruit"),    ACHIEVEMENT_ROW(22, "trigger"),    ACHIEVEMENT_ROW(23, "serialkiller"),
    ACHIEVEMENT_ROW(24, "gangwars"),   ACHIEVEMENT_ROW(25, "urbanchaos"), ACHIEVEMENT_ROW(26, "streetblood"),
    ACHIEVEMENT_ROW(27, "relentless"), ACHIEVEMENT_ROW(28, "lucky"),      ACHIEVEMENT_ROW(29, "curious"),
    ACHIEVEMENT_ROW(30, "excited"),    ACHIEVEMENT_ROW(31, "persistent"), ACHIEVEMENT_ROW(32, "addict"),
    ACHIEVEMENT_ROW(33, "taste"),      ACHIEVEMENT_ROW(34, "underdog"),   ACHIEVEMENT_ROW(35, "topdog"),
    ACHIEVEMENT_ROW(36, "lord"),       ACHIEVEMENT_ROW(37, "marksman")};
