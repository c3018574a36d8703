#include "game/mp/COnline.h"

#include "game/mp/ZentraLeaderBoard.h"

COnline::~COnline()
{
    delete m_leaderBoard;
}
