#pragma once

#include "game/ui/widgets/FlashCharacter.h"

#include <vector>

/// The HUD radar: a ring of ten enemy arrows around the movement stick and the objective pointer.
/// This form places the ring and holds the display flags; the arrows' directions, the objective
/// read-out and the fades come with the rest of the HUD.
class HudRadar
{
public:
    /// Binds "objective_arrow" and "enemy_arrow1" … "enemy_arrow10".
    HudRadar();
    HudRadar(const HudRadar&) = delete;
    HudRadar& operator=(const HudRadar&) = delete;

    /// Moves "objective_arrow" and the ten enemy arrows to (x, y), screen pixels: the ring's centre.
    void SetPosition(int x, int y);
    void ShowTargets(bool show) { m_showTargets = show; }
    bool IsShowingTargets() const { return m_showTargets; }
    void ShowObjective(bool show) { m_showObjective = show; }
    bool IsShowingObjective() const { return m_showObjective; }
    void EnableObjective(bool enable) { m_objectiveEnabled = enable; }
    /// Turns both displays on, only while an objective is enabled.
    void ShowAll();
    /// Turns both displays off.
    void HideAll();

private:
    bool m_showObjective = false;
    bool m_showTargets = true;
    bool m_objectiveEnabled = false;
    FlashCharacter m_objectiveArrow;
    std::vector<FlashCharacter> m_enemyArrows;
};
