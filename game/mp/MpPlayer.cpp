#include "game/mp/MpPlayer.h"

#include "game/mp/MpManager.h"
#include "game/objects/CGameObject.h"

MpPlayer::MpPlayer(int index, int) : m_index(index) {}

MpPlayer::~MpPlayer()
{
    delete m_object;
    m_object = nullptr;
}

int MpPlayer::GetPlayerLevel() const
{
    return MpManager::MP_GetPlayerLevel(m_experience);
}

void MpPlayer::AddRenderedPosition(const PlayerPosition& position)
{
    m_renderedPositions.push_back(position);
    if (m_renderedPositions.size() > kRenderedPositionsKept)
        m_renderedPositions.erase(m_renderedPositions.begin(),
                                  m_renderedPositions.end() -
                                      static_cast<std::ptrdiff_t>(kRenderedPositionsKept));
}
