#include "game/ui/hud/TEMP_f59a_needs.h"

#include "game/level/CLevel.h"

bool TEMP_f59a_PlayerInNormalState()
{
    // The player's state joins this test with the player services.
    return CLevel::GetLevel() != nullptr;
}
