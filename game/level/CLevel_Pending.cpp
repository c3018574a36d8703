// Level operations that the frame calls and that are built with their own concerns (pools,
// spawn points, visibility, presentation, replication). Until those are in, each does nothing.
#include "game/level/CLevel.h"

bool CLevel::LoadPVS()
{
    return false;
}

void CLevel::UpdatePVS() {}

void CLevel::UnloadPVS() {}

void CLevel::RunPendingSpawnScript()
{
    m_pendingSpawnScriptId = 0;
}

void CLevel::OpenIngameMenu()
{
    // The menu's game state is pushed by the level flow; the trail goes at once.
    HideFingerSlideTrace();
}
