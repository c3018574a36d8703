#include "game/mp/CLobbySkin.h"

#include "engine/os/Printer.h"
#include "extern/Zentra/src/Online/Multiplayer/Lobby/ZentraMPLobby.h"

CLobbySkin::CLobbySkin() = default;

CLobbySkin::~CLobbySkin()
{
    delete m_pLobby;
}

void CLobbySkin::Update()
{
    if (m_pLobby)
        m_pLobby->Update();
}

void CLobbySkin::SetOnlineState(int state, int returnState)
{
    m_LobbyState = state;
    m_BackState = returnState;
}

bool CLobbySkin::IsHandleEventLeaveRoom()
{
    if (m_pLobby == nullptr)
    {
        vitrel::os::Printer::log("CLobbySkin: no lobby connection to leave the room through",
                                 vitrel::ELL_WARNING);
        return false;
    }
    m_pLobby->mpSendLeaveLobby();
    return true;
}
