#include "game/mp/MpPlayer.h"

#include "game/mp/MpManager.h"

MpPlayer::MpPlayer(int index, int) : m_index(index) {}

int MpPlayer::GetPlayerLevel() const
{
    return MpManager::MP_GetPlayerLevel(m_experience);
}
