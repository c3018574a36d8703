#pragma once

#include "game/ui/widgets/FlashEventableObject.h"

#include <map>
#include <string>
#include <vector>

/// The HUD's invisible full-screen touch area of the minigames (event id 6): its touches go to the
/// minigame controls, and it owns the names of every minigame clip of the HUD movie, which it shows,
/// hides, places and animates for them. It keeps no game state. Main thread only.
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

    /// Only the valve clip `i` (0 idle, 1 success), played from its first frame.
    void ShowCircle(int i);
    /// Only the badge clip `i` (0 the fill, 1 success), played from its first frame at screen pixel
    /// (x, y).
    void ShowBadgeButton(int i, int x, int y);
    /// Stops the badge's fill on frame elapsed × 20 ÷ limit, kept within its 21 frames; a limit of 0
    /// or less (a badge without a time limit) leaves it on frame 0.
    void UpdateBadgeButton(int elapsed, int limit);
    /// Only the crane buttons, each stopped on "pressed" when its key is `a` or `b`, else on
    /// "disabled".
    void ShowCraneButtons(const std::string& a, const std::string& b);
    /// The screen bounds of the crane button of `key`; an empty rectangle, which no touch hits, for
    /// a key without a button.
    vitrel::core::rect<int> GetCraneButtonRect(const std::string& key) const;
    /// Only the arrow of `direction` ("right", "left", "up", "down") for `step` (0–2, 3 the success
    /// clip), played from its first frame; a side arrow is placed on the dialogue line or at its
    /// home height. Any other direction or step shows nothing.
    void ShowLine(const std::string& direction, int step);
    /// The top of the dialogue text's screen bounds less the line offset (screen height × 25 ÷ 320).
    int GetCurrentDialogueTextY();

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
