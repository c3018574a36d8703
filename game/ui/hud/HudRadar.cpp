/*
 * Turns stored world positions into HUD clips each frame: an objective marker with its distance,
 * and a ring of arrows pointing at targets. Callers only change flags, the objective, the target
 * set and the fade time; Update reads them and sets the clips. It places the objective first, then
 * advances the fade, then hands the targets to the arrows. Visibility and alpha are separate: the
 * fade changes only the alpha of the ring's arrows, while the flags and the player's presence
 * decide what is visible.
 */
#include "game/ui/hud/HudRadar.h"

#include "game/actors/PlayerComponent.h"
#include "game/combat/CBulletTime.h"
#include "game/level/CLevel.h"
#include "game/mp/MpManager.h"
#include "game/objects/CGameObject.h"
#include "game/objects/GameText.h"
#include "game/ui/menus/UiShellServices.h"

#include <cmath>
#include <cstdio>

namespace
{

constexpr float kRadiansToDegrees = 57.295776f;
/// The objective pointer aims this far above the objective's position, world units.
constexpr float kObjectiveMarkHeight = 100.0f;
constexpr float kFeetPerMetre = 3.28084f;

/// The scaled game step of this frame; the real frame step while no level has bullet time.
int GameStep()
{
    return CBulletTime::Singleton != nullptr ? CBulletTime::Singleton->GetTimeDelta() : UI_GetFrameStep();
}

} // namespace

HudRadar::HudRadar()
    : m_objective(0.0f, 0.0f, 0.0f), m_objectiveArrow("objective_arrow", false),
      m_objectiveFar("objective_far", false), m_objectiveNear("objective_near", false),
      m_objectiveDot("objective_dot", false), m_objectiveLeft("objective_left", false),
      m_objectiveRight("objective_right", false), m_distance("txt_distance", false),
      m_distanceLeft("txt_distance_left", false), m_distanceRight("txt_distance_right", false)
{
    m_enemyArrows.reserve(kEnemyArrows);
    for (int i = 1; i <= kEnemyArrows; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "enemy_arrow%d", i);
        m_enemyArrows.emplace_back(name, false);
    }
}

HudRadar::~HudRadar() = default;

void HudRadar::SetObjective(const vitrel::core::vector3d<float>& position)
{
    m_objective = position;
    m_objectiveEnabled = true;
}

void HudRadar::ShowAll()
{
    // Without an enabled objective both flags keep their values, so the target display is not
    // turned on either.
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

void HudRadar::FadeIn()
{
    // Zero is the resting state that Update skips; a time left running would soon overwrite the
    // alpha set here.
    m_fadeTime = 0;
    SetArrowsAlpha(m_baseAlpha);
}

void HudRadar::SetPosition(int x, int y)
{
    m_objectiveArrow.SetPosition(x, y);
    for (FlashCharacter& arrow : m_enemyArrows)
        arrow.SetPosition(x, y);
}

void HudRadar::AddTarget(CGameObject* target)
{
    // The set keeps bare pointers that Update dereferences, so a target has to be removed before
    // its object is destroyed. Adding one twice has no effect.
    m_targets.insert(target);
}

void HudRadar::RemoveTarget(CGameObject* target)
{
    m_targets.erase(target);
}

void HudRadar::SetArrowsAlpha(float alpha)
{
    m_objectiveArrow.SetAlpha(alpha);
    for (FlashCharacter& arrow : m_enemyArrows)
        arrow.SetAlpha(alpha);
}

int HudRadar::ArrowFrame(float angle)
{
    // NaN or infinity would pass through fmod as NaN, and converting that to int is undefined.
    if (!std::isfinite(angle))
        return -1;
    // fmod rather than repeated steps of 360: a huge angle would take forever.
    float a = std::fmod(angle, 360.0f);
    if (a < 0.0f)
        a += 360.0f;
    // A tiny negative remainder can round up to exactly 360.
    if (a >= 360.0f)
        a -= 360.0f;
    // Frames run against the angle in steps of ten degrees: 355 gives 0, 270 gives 9, 90 gives 27
    // and exactly 0 gives 36.
    return static_cast<int>((360.0f - a) / 10.0f);
}

std::string HudRadar::DistanceText(float distance)
{
    // The half unit is added before the division, so it rounds to a world unit and not to a metre:
    // 199 units give 1, 199.5 give 2.
    const int metres = static_cast<int>((distance + 0.5f) / 100.0f);
    const bool english = GetGameLanguage() == ELANG_EN;
    // Feet come from the truncated metres, so the read-out moves in jumps of about three: 1234
    // units are 12 m or 39 ft, and 13 m are 42 ft.
    const int value = english ? static_cast<int>(static_cast<float>(metres) * kFeetPerMetre) : metres;
    char number[32];
    FormatNumber(number, value, 31, true);
    char text[48];
    std::snprintf(text, sizeof text, english ? "%s ft" : "%s m", number);
    return text;
}

void HudRadar::Update()
{
    UpdateObjectiveIcon();

    if (m_fadeTime != 0)
    {
        m_fadeTime -= GameStep();
        // Past the end the fade stops at nothing rather than a negative alpha.
        if (m_fadeTime < 0)
            m_fadeTime = 0;
        // During the first second the alpha is left untouched. After that it falls linearly from
        // the base alpha: with 500 ms left and a base of 0.75 it is 0.375.
        if (m_fadeTime < 1000)
            SetArrowsAlpha(static_cast<float>(m_fadeTime) / 1000.0f * m_baseAlpha);
    }

    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    auto target = m_targets.begin();
    // The loop runs over the arrows, not the targets, so arrows without a target are hidden as
    // well. With more than ten targets, those past the tenth in set order get no arrow.
    for (int k = 0; k < kEnemyArrows; ++k)
    {
        CGameObject* object = nullptr;
        if (target != m_targets.end())
            object = *target++;
        // Passing null when targets are switched off hides the arrow and keeps the target itself
        // from being read.
        UpdateArrow(k, m_showTargets ? object : nullptr, player);
    }
}

void HudRadar::UpdateArrow(int index, CGameObject* target, CGameObject* player)
{
    FlashCharacter& arrow = m_enemyArrows[static_cast<std::size_t>(index)];
    if (target == nullptr || player == nullptr)
    {
        arrow.SetVisible(false);
        return;
    }
    const vitrel::core::vector3d<float>& t = target->GetPosition();
    const vitrel::core::vector3d<float>& p = player->GetPosition();
    // The bearing is 0 along +Y and −90 along +X; subtracting the player's Z rotation makes it
    // relative to the facing. A target straight along +X with rotation 0 gives −90, which
    // ArrowFrame turns into 270 and frame 9.
    const float angle = std::atan2(-(t.X - p.X), t.Y - p.Y) * kRadiansToDegrees - player->GetRotation().Z;
    const int frame = ArrowFrame(angle);
    if (frame < 0)
    {
        arrow.SetVisible(false);
        return;
    }
    arrow.SetVisible(true);
    arrow.GotoFrame(frame, false);
}

void HudRadar::UpdateObjectiveIcon()
{
    CLevel* level = CLevel::GetLevel();
    CGameObject* player = level != nullptr ? level->GetPlayer() : nullptr;
    PlayerComponent* playerComponent = level != nullptr ? level->GetPlayerComponent() : nullptr;
    const bool watching = playerComponent != nullptr && playerComponent->IsWatchingCinematic();
    // Past this test the player is not null, which implies a level too, so the code below uses
    // both unchecked.
    if (!m_objectiveEnabled || !m_showObjective || MpManager::InMultiplayerGame() || watching ||
        player == nullptr)
    {
        FlashCharacter* clips[] = {&m_objectiveArrow, &m_objectiveFar,  &m_objectiveNear,
                                   &m_objectiveDot,   &m_objectiveLeft, &m_objectiveRight,
                                   &m_distance,       &m_distanceLeft,  &m_distanceRight};
        for (FlashCharacter* clip : clips)
            clip->SetVisible(false);
        return;
    }

    m_objectiveFar.SetVisible(true);
    m_objectiveNear.SetVisible(true);

    const vitrel::core::vector3d<float>& p = player->GetPosition();
    const float dx = p.X - m_objective.X;
    const float dy = p.Y - m_objective.Y;
    const float dz = p.Z - m_objective.Z;
    const std::string text = DistanceText(std::sqrt(dx * dx + dy * dy + dz * dz));

    int x = -1;
    int y = -1;
    const vitrel::core::vector3d<float> mark(m_objective.X, m_objective.Y,
                                             m_objective.Z + kObjectiveMarkHeight);
    // Resetting x alone is enough: a failed projection then takes the left-edge branch, which does
    // not use y.
    if (!level->GetScreenCoordinatesFrom3DPosition(mark, x, y))
        x = -1;

    if (x < 0)
    {
        m_objectiveFar.SetVisible(false);
        m_objectiveNear.SetVisible(false);
        m_objectiveDot.SetVisible(false);
        m_objectiveLeft.SetVisible(true);
        m_objectiveRight.SetVisible(false);
        m_distance.SetVisible(false);
        m_distanceLeft.SetVisible(true);
        m_distanceLeft.SetText(text.c_str(), false);
        m_distanceRight.SetVisible(false);
    }
    else if (x > UI_GetScreenWidth())
    {
        // Each branch sets all the marker and distance clips, because the previous frame may have
        // left another branch's clips showing.
        m_objectiveFar.SetVisible(false);
        m_objectiveNear.SetVisible(false);
        m_objectiveDot.SetVisible(false);
        m_objectiveLeft.SetVisible(false);
        m_objectiveRight.SetVisible(true);
        m_distance.SetVisible(false);
        m_distanceLeft.SetVisible(false);
        m_distanceRight.SetVisible(true);
        m_distanceRight.SetText(text.c_str(), false);
    }
    else
    {
        // An x of 0 or of exactly the screen width still counts as on screen. Only x is tested, so
        // a point above or below the screen also gets the dot at its projected place.
        m_objectiveFar.SetVisible(true);
        m_objectiveNear.SetVisible(true);
        m_objectiveDot.SetVisible(true);
        m_objectiveDot.SetPosition(x, y);
        m_objectiveLeft.SetVisible(false);
        m_objectiveRight.SetVisible(false);
        m_distance.SetVisible(true);
        m_distance.SetText(text.c_str(), false);
        m_distanceLeft.SetVisible(false);
        m_distanceRight.SetVisible(false);
    }
}
