// Interim bodies of the match messages, clock sync and position replication so that this library
// links on its own; the message and sync sources replace this file whole.
#include "game/mp/MpManager.h"

#include "game/mp/UDPPacket.h"

void MpManager::MP_HandleIncomingMessages() {}
void MpManager::MP_InitPositionsMessage() {}
void MpManager::MP_ServerSyncPlayers() {}
void MpManager::MP_SendCommandsMessage() {}
// Points the outgoing command packet at the member buffer m_commandsBuffer and starts it afresh;
// the new packet is built before reset deletes the old one. Until this has run, and again after
// MP_QuitMultiplayerGame drops the packet, m_commands is null and MP_AddStartMatchMessage returns
// without queueing anything.
void MpManager::MP_InitCommandsMessage()
{
    m_commands.reset(new UDPPacket(m_commandsBuffer, DATAGRAM_BUFFER_SIZE));
}
void MpManager::MP_ServerSendPositionsMessage() {}
void MpManager::MP_ClientSendPositionsMessage() {}
void MpManager::UpdateConnectivity() {}
void MpManager::MP_ServerAddRespawnMessage(CGameObject*, int) {}
void MpManager::MP_AddCreateObjectMessage(int, int, int, const vector3df&) {}
void MpManager::MP_ClientSendHelpTauntMessage(int, int, int) {}
void MpManager::MP_ClientAddRequestRespawnMessage() {}
void MpManager::MP_ServerSendGameInfo(int) {}
void MpManager::MP_ServerSendPlayerInfo(int, bool) {}
void MpManager::MP_ServerSendPings(int) {}
void MpManager::MP_ServerSendPlayerQuit(int) {}
void MpManager::MP_ServerAddDeadMessage(CGameObject*, CGameObject*, int, int, int) {}
void MpManager::MP_ServerAddChangeTeam(int, int) {}
void MpManager::MP_ServerAddEndGameMessage() {}
void MpManager::MP_AddActivateArmorMessage(int, int) {}
void MpManager::MP_AddActivatePerkMessage(int, int) {}
void MpManager::MP_AddReloadWeaponMessage(int) {}
void MpManager::MP_AddChangeWeaponMessage(int) {}
void MpManager::MP_AddSwapWeaponMessage(int, int) {}
void MpManager::MP_AddLaunchBulletMessage(const vector3df&, const vector3df&, bool, int, CGameObject*) {}
// Queues nothing and ignores both arguments; the caller gets 0 for every pick-up.
int MpManager::MP_AddPickUpItemMessage(int, int)
{
    return 0;
}
void MpManager::MP_AddStartJumpMessage(float, float, int) {}
// Returns the stored m_lastKnownPosition as it stands, with no smoothing or prediction between
// updates. An index without a player gives a default-constructed vector, so a caller can't tell
// that case from the result alone.
MpManager::vector3df MpManager::GetNextRenderPosition(int index)
{
    const MpPlayer* player = GetMpPlayerByIndex(index);
    return player != nullptr ? player->m_lastKnownPosition : vector3df();
}
