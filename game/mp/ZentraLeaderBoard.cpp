#include "game/mp/ZentraLeaderBoard.h"

ZentraLeaderBoard::ZentraLeaderBoard()
{
    for (int& value : m_record)
        value = NOT_RECEIVED;
    LoadConfig();
    CreateHttp();
}

ZentraLeaderBoard::~ZentraLeaderBoard() = default;

void ZentraLeaderBoard::Update()
{
    ZentraWebComponent::Update();
}
