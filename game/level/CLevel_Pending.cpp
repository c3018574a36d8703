// Level operations that the frame calls and that come with the spawn points' scripts and the
// in-game menu's game state. Until those exist, each does only what is written here.
#include "game/level/CLevel.h"

void CLevel::RunPendingSpawnScript()
{
    m_pendingSpawnScriptId = 0;
}

void CLevel::OpenIngameMenu()
{
    // The menu's game state is pushed by the level flow; the trail goes at once.
    HideFingerSlideTrace();
}
