#pragma once

/// What the confirmation dialog gets of a level's multiplayer awards: two items unlocked, one item
/// given and how many of it (each item -1 when none).
struct SIgmLevelAwards
{
    int unlocked[2] = {-1, -1};
    int given = -1;
    int amount = 0;
};

/// The economy's purchase and award calls as the in-game dialog makes them; without the economy's
/// services nothing is bought, no level gives awards and no skill is required.
bool IGM_BuyItem(int item);
void IGM_GetAwardsForLevel(int level, bool online, SIgmLevelAwards& awards);
int IGM_GetSkillReqFromShopID(int item);
