/*
 * Finds a nickname by scanning the player slots for a matching id; a negative or unknown id logs a
 * warning and returns null.
 */
#include "game/mp/MpManager.h"

#include "engine/os/Printer.h"

const char* MpManager::MP_GetPlayerNameForIndex(int playerId) const
{
    for (const PlayerDetails& slot : m_playerDetails)
    {
        if (playerId >= 0 && slot.playerId == playerId)
            return slot.nickname;
    }
    vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                              "MpManager: MP_GetPlayerNameForIndex no playerDetails for playerId %d!",
                              playerId);
    return nullptr;
}
