/*
 * Sets up the clip names of the minigame artwork and the touch behaviour of a full-screen widget.
 * The constructor fills one list per control and flattens them into m_allClips, which HideAll
 * walks. Each show method calls HideAll before picking from its own list, so a clip left out of
 * m_allClips would stay on screen.
 */
#include "game/ui/hud/MinigameArea.h"

#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"
#include "game/ui/widgets/FlashCharacter.h"
#include "game/ui/widgets/TouchRect.h"

MinigameArea::MinigameArea()
    : m_bounds(0, 0, UI_GetScreenWidth(), UI_GetScreenHeight()), m_rightClips{"minigame_right1",
                                                                              "minigame_right2",
                                                                              "minigame_right3",
                                                                              "success_right"},
      m_upClips{"minigame_up1", "minigame_up2", "minigame_up3", "success_up"},
      // The left and down lists repeat one clip for every step.
      m_leftClips{"minigame_left1", "minigame_left1", "minigame_left1", "success_left"},
      m_downClips{"minigame_crouch", "minigame_crouch", "minigame_crouch", "success_crouch"},
      m_circleClips{"valve_idle", "valve_success"}, m_badgeClips{"qte_fill", "qte_success"},
      m_craneButtons{{"use", "btn_crane_hook"}}
{
    m_eventId = kEventId;
    m_kind = KIND_MINIGAME_AREA;
    m_state = STATE_NORMAL;
    // Filled in the body because m_allClips is declared, and so initialized, before the lists it
    // copies. Repeated names are kept: minigame_left1 goes in three times and is simply hidden
    // three times.
    for (const std::vector<std::string>* list :
         {&m_rightClips, &m_upClips, &m_leftClips, &m_downClips, &m_circleClips, &m_badgeClips})
        m_allClips.insert(m_allClips.end(), list->begin(), list->end());
    for (const auto& button : m_craneButtons)
        m_allClips.push_back(button.second);
}

bool MinigameArea::IsPointIn(int x, int y) const
{
    return TouchRect::Contains(m_bounds, x, y);
}

// Reads the screen size on each call, while m_bounds keeps the size found at construction.
vitrel::core::position2d<int> MinigameArea::GetPos() const
{
    return vitrel::core::position2d<int>(UI_GetScreenWidth() / 2, UI_GetScreenHeight() / 2);
}

void MinigameArea::HideAll()
{
    const FlashManager* manager = FlashManager::GetInstance();
    for (const std::string& clip : m_allClips)
        manager->SetVisible(clip.c_str(), false, false);
}

vitrel::core::rect<int> MinigameArea::GetBadgeButtonRect() const
{
    vitrel::core::rect<int> r(0, 0, 0, 0);
    // Entry 0 is the fill, the same clip UpdateBadgeButton steps through.
    const FlashCharacter fill(m_badgeClips.empty() ? nullptr : m_badgeClips[0].c_str(), false);
    if (!fill.GetBounds(r))
        r = vitrel::core::rect<int>(0, 0, 0, 0);
    return r;
}
