#include "game/ui/hud/QuickTapMinigame.h"

#include "engine/os/Printer.h"
#include "game/objects/EvGeneric.h"
#include "game/objects/GlobalEventManager.h"
#include "game/ui/hud/QuickTapButton.h"
#include "game/ui/menus/UiShellServices.h"

QuickTapMinigame* QuickTapMinigame::Singleton = nullptr;

namespace
{
/// Global event queued when a minigame ends.
constexpr unsigned int kEventMinigameEnd = 33;
/// The buttons play this far from the screen's side edges, pixels.
constexpr int kPlayInset = 80;

/// Disabled unless hidden, then hidden.
void Park(QuickTapButton* button)
{
    if (button == nullptr)
        return;
    button->SetEnable(false);
    button->SetVisible(false);
}

/// Gives `button` a fresh count toward `goal` and shows it.
void Arm(QuickTapButton* button, int goal)
{
    if (button == nullptr)
        return;
    button->SetTaps(0);
    button->SetGoal(goal);
    button->SetVisible(true);
}
} // namespace

QuickTapMinigame::QuickTapMinigame(QuickTapButton* left, QuickTapButton* right) : m_left(left), m_right(right)
{
    Singleton = this;
    Park(m_left);
    Park(m_right);
}

QuickTapMinigame::~QuickTapMinigame()
{
    if (Singleton == this)
        Singleton = nullptr;
}

void QuickTapMinigame::StartGame(bool twoButtons, int timeMs, int goal)
{
    if (timeMs <= 0)
        vitrel::os::Printer::logf(vitrel::ELL_WARNING,
                                  "quick-tap game of %d ms has no timer; only a reset ends it", timeMs);
    if (m_left)
        m_left->Reset();
    m_singleButton = !twoButtons;
    m_timeLeft = timeMs;
    m_goal = goal;
    const int screenW = UI_GetScreenWidth();
    const int screenH = UI_GetScreenHeight();
    if (m_left)
        m_left->SetPos(kPlayInset, screenH / 2);
    if (m_right)
        m_right->SetPos(screenW - kPlayInset, screenH / 2);
    Arm(m_left, goal);
    if (twoButtons)
    {
        if (m_right)
            m_right->Reset();
        Arm(m_right, goal);
    }
}

void QuickTapMinigame::Update(int elapsedMs)
{
    if (m_timeLeft <= 0)
        return;
    m_timeLeft -= elapsedMs;
    if (m_timeLeft <= 0)
        StopGame();
}

void QuickTapMinigame::StopGame()
{
    if (m_left)
        m_left->SetVisible(false);
    if (m_right)
        m_right->SetVisible(false);
    // Every playing button must reach the goal; a single-button game is judged on the left button
    // alone, as its success animation and sound already told the player.
    const bool leftDone = m_left != nullptr && m_left->GetTaps() >= m_goal;
    const bool rightDone = m_right != nullptr && m_right->GetTaps() >= m_goal;
    m_result = leftDone && (m_singleButton || rightDone);
    if (GlobalEventManager::Singleton)
        GlobalEventManager::Singleton->raiseSync(EvGeneric(kEventMinigameEnd));
    m_timeLeft = 0;
    m_goal = 0;
    m_singleButton = false;
}

void QuickTapMinigame::Reset()
{
    Park(m_left);
    Park(m_right);
    if (m_left)
        m_left->Reset();
    if (m_right)
        m_right->Reset();
    m_timeLeft = 0;
    m_goal = 0;
    m_singleButton = false;
}
