#include "game/mp/CLobbySkin.h"

CLobbySkin::CLobbySkin() = default;

CLobbySkin::~CLobbySkin() = default;

void CLobbySkin::SetOnlineState(int state, int returnState)
{
    m_LobbyState = state;
    m_BackState = returnState;
}
