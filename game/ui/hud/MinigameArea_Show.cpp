#include "game/ui/hud/MinigameArea.h"

#include "game/objects/GameText.h"
#include "game/objects/IShopServices.h"
#include "game/ui/menus/FlashManager.h"
#include "game/ui/menus/UiShellServices.h"

#include <algorithm>

namespace
{

/// The badge's fill has frames 0 to 20.
constexpr int kFillLastFrame = 20;
/// Campaign levels whose dialogue line carries the side arrows.
constexpr int kDialogueArrowLevel = 3;
constexpr int kRaisedArrowLevel = 7;

/// The campaign level of the saved progress (−1 without one).
int CurrentLevel()
{
    IShopServices* shop = IShopServices::Get();
    return shop ? shop->GetCurrentLevel() : -1;
}

/// Shows `clip` and plays it from its first frame.
void ShowAndPlay(const FlashManager* manager, const std::string& clip)
{
    manager->SetVisible(clip.c_str(), true, false);
    manager->GotoFrame(clip.c_str(), 0, true);
}

/// The arrow's home height: the y the first arrow of its side stood at when it was first placed.
struct HomeHeight
{
    bool taken = false;
    int y = 0;
};
HomeHeight g_rightHome;
HomeHeight g_leftHome;

} // namespace

void MinigameArea::ShowCircle(int i)
{
    HideAll();
    if (i < 0 || i >= static_cast<int>(m_circleClips.size()))
        return;
    ShowAndPlay(FlashManager::GetInstance(), m_circleClips[i]);
}

void MinigameArea::ShowBadgeButton(int i, int x, int y)
{
    HideAll();
    if (i < 0 || i >= static_cast<int>(m_badgeClips.size()))
        return;
    const FlashManager* manager = FlashManager::GetInstance();
    ShowAndPlay(manager, m_badgeClips[i]);
    manager->SetPosition(m_badgeClips[i].c_str(), x, y);
}

void MinigameArea::UpdateBadgeButton(int elapsed, int limit)
{
    if (m_badgeClips.empty())
        return;
    // Without a time limit the fill stays empty rather than dividing by it.
    int frame = 0;
    if (limit > 0)
        frame = static_cast<int>(static_cast<long long>(elapsed) * kFillLastFrame / limit);
    frame = std::clamp(frame, 0, kFillLastFrame);
    FlashManager::GetInstance()->GotoFrame(m_badgeClips[0].c_str(), frame, false);
}

void MinigameArea::ShowCraneButtons(const std::string& a, const std::string& b)
{
    HideAll();
    const FlashManager* manager = FlashManager::GetInstance();
    for (const auto& button : m_craneButtons)
    {
        manager->SetVisible(button.second.c_str(), true, false);
        const bool selected = button.first == a || button.first == b;
        manager->GotoFrame(button.second.c_str(), selected ? "pressed" : "disabled", false);
    }
}

vitrel::core::rect<int> MinigameArea::GetCraneButtonRect(const std::string& key) const
{
    vitrel::core::rect<int> r(0, 0, 0, 0);
    const auto found = m_craneButtons.find(key);
    if (found == m_craneButtons.end() || !FlashManager::GetInstance()->GetBounds(r, found->second.c_str()))
        return vitrel::core::rect<int>(0, 0, 0, 0);
    return r;
}

void MinigameArea::ShowLine(const std::string& direction, int step)
{
    HideAll();
    const FlashManager* manager = FlashManager::GetInstance();
    const bool right = direction == "right";
    const bool left = direction == "left";
    const std::vector<std::string>* clips = right                 ? &m_rightClips
                                            : left                ? &m_leftClips
                                            : direction == "up"   ? &m_upClips
                                            : direction == "down" ? &m_downClips
                                                                  : nullptr;
    if (clips == nullptr || step < 0 || step >= static_cast<int>(clips->size()))
        return;
    const std::string& clip = (*clips)[step];
    if (right || left)
    {
        int x = 0;
        int y = 0;
        if (manager->GetPosition(clip.c_str(), x, y))
        {
            HomeHeight& home = right ? g_rightHome : g_leftHome;
            if (!home.taken)
            {
                home.taken = true;
                home.y = y;
            }
            const int d = GetCurrentDialogueTextY();
            const int level = CurrentLevel();
            // The arrow follows the dialogue line when that lies above its home (level 7), and on
            // level 3 the right arrow always does.
            const bool onDialogue =
                (d < home.y && level == kRaisedArrowLevel) || (right && level == kDialogueArrowLevel);
            manager->SetPosition(clip.c_str(), x, onDialogue ? d : home.y);
        }
    }
    ShowAndPlay(manager, clip);
}

int MinigameArea::GetCurrentDialogueTextY()
{
    static const int s_lineOffset = UI_GetScreenHeight() * 25 / 320;
    const int language = GetGameLanguage();
    const char* clip = language >= 5 && language <= 9 ? "txt_dialogue_asian" : "txt_dialogue";
    vitrel::core::rect<int> r(0, 0, 0, 0);
    if (!FlashManager::GetInstance()->GetBounds(r, clip))
        r = vitrel::core::rect<int>(0, 0, 0, 0);
    return r.UpperLeftCorner.Y - s_lineOffset;
}
