/*
 * Gives fixed answers to the economy calls: purchases fail with a warning, and awards are
 * overwritten so none linger.
 */
#include "game/ui/ingame/IgmEconomy.h"

#include "engine/os/Printer.h"

bool IGM_BuyItem(int item)
{
    vitrel::os::Printer::logf(vitrel::ELL_WARNING, "In-game dialog: no economy to buy item %d", item);
    return false;
}

void IGM_GetAwardsForLevel(int /*level*/, bool /*online*/, SIgmLevelAwards& awards)
{
    awards = SIgmLevelAwards();
}

int IGM_GetSkillReqFromShopID(int /*item*/)
{
    return -1;
}
