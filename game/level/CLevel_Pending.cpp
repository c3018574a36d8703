// Level operations that the frame calls and that are built with their own concerns (pools,
// spawn points, visibility, presentation, replication). Until those are in, each does nothing.
#include "game/level/CLevel.h"

bool CLevel::LoadPVS()
{
    return false;
}

void CLevel::UpdatePVS() {}

void CLevel::UnloadPVS() {}

void CLevel::UpdateLensFlare(int) {}

void CLevel::UpdatePostEffect(int) {}

void CLevel::StopPostEffect()
{
    m_currentPostEffect = -1;
    m_postEffectTime = 0;
}

void CLevel::UpdateAmbientSounds() {}

void CLevel::UpdateReplicatedObjects() {}

void CLevel::RunPendingSpawnScript()
{
    m_pendingSpawnScriptId = 0;
}

void CLevel::UpdatePools(int) {}

void CLevel::ResetPools() {}
