#pragma once

/// What reaching one multiplayer level gives: the weapon item and the skill item that become usable
/// at that level, and an item handed out with its amount. -1 means none (an amount of 0 gives
/// nothing either). Economy item ids are 0 to 68.
struct SLevelUpAwards
{
    int weaponUnlock = -1;
    int skillUnlock = -1;
    int awardItem = -1;
    int awardAmount = -1;
};
