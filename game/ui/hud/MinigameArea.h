#pragma once

#include "game/ui/widgets/FlashEventableObject.h"

#include <map>
#include <string>
#include <vector>

/// The HUD's invisible full-screen touch area of the minigames (event id 6): its touches go to the
/// minigame controls, and it owns the names of every minigame clip of the HUD movie. It keeps no
/// game state. Main thread only.
class MinigameArea : public FlashEventableObject
{
public:
    static constexpr int kEventId = 6;

    /// Covers the whole screen; builds the clip lists.
    MinigameArea();

    void Move(int /*x*/, int /*y*/) override {}
    /// Inside the screen, edges included.
    bool IsPointIn(int x, int y) const override;
    void Update() override {}
    void SetPos(int /*x*/, int /*y*/) override {}
    /// The screen centre.
    vitrel::core::position2d<int> GetPos() const override;
    vitrel::core::rect<int>* GetBounds() override { return &m_bounds; }

    /// Hides every minigame clip.
    void HideAll();
    /// The screen bounds of the badge's fill clip ("qte_fill"), the button minigame's target; an
    /// empty rectangle, which no touch hits, when the clip is missing.
    vitrel::core::rect<int> GetBadgeButtonRect() const;
    /// Every minigame clip name: the line lists, circle, badge, then the crane buttons.
    const std::vector<std::string>& GetAllClips() const { return m_allClips; }

private:
    vitrel::core::rect<int> m_bounds;
    std::vector<std::string> m_allClips;
    std::vector<std::string> m_rightClips;
    std::vector<std::string> m_upClips;
    std::vector<std::string> m_leftClips;
    std::vector<std::string> m_downClips;
    std::vector<std::string> m_circleClips;
    std::vector<std::string> m_badgeClips;
    std::map<std::string, std::string> m_craneButtons;
};
