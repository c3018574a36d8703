/*
 * Keeps the fixed tables of campaign levels and multiplayer maps and looks rows up by index. The
 * three getters go through one bounds-checked helper and return pointers into constant tables,
 * which stay valid for the whole run.
 */
#include "game/level/LevelInfo.h"

namespace
{
const SLevelInfo kLevelInfoSP[kLevelInfoSPCount] = {
    {"fpp_mission_01.lvc", "DogDayAfternoon", 7, 570, 571},
    {"pu_mission.lvc", "PoorUrban", 8, 572, 573},
    {"pu_mission_02.lvc", "PoorUrban2", 9, 574, 575},
    {"us_level_004.lvc", "Playground", 10, 576, 577},
    {"nc_mission_01.lvc", "Nightclub", 11, 578, 579},
    {"di_mission.lvc", "Diner", 12, 580, 581},
    {"ld_mission.lvc", "LatinoDistrict", 13, 582, 583},
    {"ps_mission.lvc", "CopStation", 14, 584, 585},
    {"ps_02_mission.lvc", "CopStation2", 15, 586, 587},
    {"final_battle_intro.lvc", "MexicoJungle2", 16, 588, 590},
    {"mexico_jungle.lvc", "MexicoJungle", 17, 589, 592},
    {"final_battle.lvc", "MexicoJungle2", 18, 591, 594},
};

const SLevelInfo kLevelInfoMP[kLevelInfoMPCount] = {
    {"MP_playground.lvc", "Playground", 22, 598, 599},
    {"MP_03_pu_mission.lvc", "PoorUrban", 21, 600, 601},
    {"MP_latinodistrict.lvc", "LatinoDistrict", 23, 731, 732},
    {"MP_PoliceStation.lvc", "CopStation", 24, 733, 734},
};

// The rows follow the order of kLevelInfoMP, so one map index fits both tables. Only the title ids
// differ: index 0 is "Playground" in both, with title 22 there and 40 here.
const SLevelInfo kLevelIGMInfoMP[kLevelInfoMPCount] = {
    {"MP_playground.lvc", "Playground", 40, 598, 599},
    {"MP_03_pu_mission.lvc", "PoorUrban", 39, 600, 601},
    {"MP_latinodistrict.lvc", "LatinoDistrict", 41, 731, 732},
    {"MP_PoliceStation.lvc", "CopStation", 42, 733, 734},
};

template <int N>
const SLevelInfo* Row(const SLevelInfo (&table)[N], int index)
{
    // A row of four accepts 0 to 3; both 4 and −1 give null, so a "none" index can be passed
    // straight in.
    return index >= 0 && index < N ? &table[index] : nullptr;
}
} // namespace

const SLevelInfo* GetLevelInfoSP(int index)
{
    return Row(kLevelInfoSP, index);
}

const SLevelInfo* GetLevelInfoMP(int index)
{
    return Row(kLevelInfoMP, index);
}

const SLevelInfo* GetIGMLevelInfoMP(int index)
{
    return Row(kLevelIGMInfoMP, index);
}
