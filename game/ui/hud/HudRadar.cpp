#include "game/ui/hud/HudRadar.h"

#include <cstdio>

namespace
{
constexpr int kEnemyArrows = 10;
}

HudRadar::HudRadar() : m_objectiveArrow("objective_arrow", false)
{
    m_enemyArrows.reserve(kEnemyArrows);
    for (int i = 1; i <= kEnemyArrows; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "enemy_arrow%d", i);
        m_enemyArrows.emplace_back(name, false);
    }
}

void HudRadar::SetPosition(int x, int y)
{
    m_objectiveArrow.SetPosition(x, y);
    for (FlashCharacter& arrow : m_enemyArrows)
        arrow.SetPosition(x, y);
}

void HudRadar::ShowAll()
{
    if (!m_objectiveEnabled)
        return;
    m_showObjective = true;
    m_showTargets = true;
}

void HudRadar::HideAll()
{
    m_showObjective = false;
    m_showTargets = false;
}
