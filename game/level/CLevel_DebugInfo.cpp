/*
 * Gives the level's static debug counter its storage, starting at zero.
 */
#include "game/level/CLevel.h"

int CLevel::s_iDebugInfoActiveEnemies = 0;
