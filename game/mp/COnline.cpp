/*
 * Gives a leaderboard and a message component the same user id and game identifier, registers this
 * object as observer of both, polls them from Update and deletes them when it is destroyed itself.
 */
#include "game/mp/COnline.h"

#include "extern/Zentra/src/Online/Message/ZentraMessage.h"
#include "game/mp/ZentraLeaderBoard.h"

COnline::COnline(const char* uid, unsigned int pxi)
{
    m_leaderBoard = new ZentraLeaderBoard();
    m_leaderBoard->RegisterObserver(this);
    m_leaderBoard->SetUID(uid);
    m_leaderBoard->SetPXI(pxi);
    m_message = new ZentraMessage();
    m_message->RegisterObserver(this);
    m_message->SetUID(uid);
    m_message->SetPXI(pxi);
}

COnline::~COnline()
{
    delete m_leaderBoard;
    m_leaderBoard = nullptr;
    delete m_message;
    m_message = nullptr;
}

void COnline::Update()
{
    if (m_leaderBoard)
        m_leaderBoard->Update();
    if (m_message)
        m_message->Update();
}
