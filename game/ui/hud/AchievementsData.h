#pragma once

/// One achievement of the HUD's pop-up: its icon clip and the string ids of its name and
/// description.
struct SAchievementData
{
    const char* icon;
    int nameId;
    int descriptionId;
};

/// Number of achievements (ids 0 to 37).
constexpr int ACHIEVEMENT_COUNT = 38;
/// The achievements by id: row i names "achievement_<name>" with strings 1069 + 2i and 1070 + 2i.
extern const SAchievementData achievementsData[ACHIEVEMENT_COUNT];
