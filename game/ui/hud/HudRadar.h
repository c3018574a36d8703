#pragma once

#include "engine/core/vector3d.h"
#include "game/ui/widgets/FlashCharacter.h"

#include <set>
#include <string>
#include <vector>

class CGameObject;

/// The HUD radar: a ring of ten enemy arrows around the movement stick, each turned towards one
/// enemy that targets the player, and the objective pointer, which marks the objective on screen
/// with a dot and its distance or, off screen, with a left or right edge marker. World units are
/// centimetres. Drawn by clips of the HUD movie. Main thread only.
class HudRadar
{
public:
    /// The number of enemy arrows ("enemy_arrow1" … "enemy_arrow10").
    static constexpr int kEnemyArrows = 10;
    /// Length of a fade-out, ms: one second unchanged, then one second fading.
    static constexpr int kFadeTime = 2000;

    /// Binds the objective clips and the ten enemy arrows.
    HudRadar();
    ~HudRadar();
    HudRadar(const HudRadar&) = delete;
    HudRadar& operator=(const HudRadar&) = delete;

    /// Stores the objective's world position and enables the objective.
    void SetObjective(const vitrel::core::vector3d<float>& position);
    void EnableObjective(bool enable) { m_objectiveEnabled = enable; }
    void ShowObjective(bool show) { m_showObjective = show; }
    void ShowTargets(bool show) { m_showTargets = show; }
    /// Turns both displays on, only while an objective is enabled.
    void ShowAll();
    /// Turns both displays off.
    void HideAll();
    /// The alpha the arrows take at the next fade-in or fade-out step.
    void SetAlpha(float alpha) { m_baseAlpha = alpha; }
    /// Stops any fade and gives the objective arrow and the enemy arrows the base alpha.
    void FadeIn();
    /// Starts a fade-out.
    void FadeOut() { m_fadeTime = kFadeTime; }
    /// Moves the objective arrow and the enemy arrows to the ring's centre (x, y), screen pixels.
    void SetPosition(int x, int y);
    /// Enemies that target the player (not owned; each once, in address order).
    void AddTarget(CGameObject* target);
    void RemoveTarget(CGameObject* target);
    void ClearTargets() { m_targets.clear(); }
    /// Once per frame: objective pointer, fade-out, enemy arrows.
    void Update();
    /// Shows the objective pointer for the player's position, or hides it.
    void UpdateObjectiveIcon();

    /// The arrow frame for a bearing of `angle` degrees (0 ahead, clockwise from above): the angle
    /// brought into [0, 360), then int((360 − angle) ÷ 10); −1 for a non-finite angle (no arrow).
    static int ArrowFrame(float angle);
    /// The distance read-out for `distance` world units: whole metres ("%s m"), or in English
    /// whole feet of the whole metres ("%s ft"), grouped by the language.
    static std::string DistanceText(float distance);

    bool IsShowingTargets() const { return m_showTargets; }
    bool IsShowingObjective() const { return m_showObjective; }
    bool IsObjectiveEnabled() const { return m_objectiveEnabled; }
    const vitrel::core::vector3d<float>& GetObjective() const { return m_objective; }
    const std::set<CGameObject*>& GetTargets() const { return m_targets; }
    int GetFadeTime() const { return m_fadeTime; }
    float GetAlpha() const { return m_baseAlpha; }

private:
    /// Alpha of the objective arrow and of every enemy arrow.
    void SetArrowsAlpha(float alpha);
    /// Turns enemy arrow `index` towards `target` as the player sees it, or hides it.
    void UpdateArrow(int index, CGameObject* target, CGameObject* player);

    vitrel::core::vector3d<float> m_objective;
    std::set<CGameObject*> m_targets;
    int m_fadeTime = kFadeTime;
    float m_baseAlpha = 0.75f;
    bool m_showObjective = false;
    bool m_showTargets = true;
    bool m_objectiveEnabled = false;
    FlashCharacter m_objectiveArrow;
    FlashCharacter m_objectiveFar;
    FlashCharacter m_objectiveNear;
    FlashCharacter m_objectiveDot;
    FlashCharacter m_objectiveLeft;
    FlashCharacter m_objectiveRight;
    FlashCharacter m_distance;
    FlashCharacter m_distanceLeft;
    FlashCharacter m_distanceRight;
    std::vector<FlashCharacter> m_enemyArrows;
};
