#include "game/ui/hud/QuickTapMinigame.h"

#include "game/ui/hud/QuickTapButton.h"

QuickTapMinigame* QuickTapMinigame::Singleton = nullptr;

namespace
{
/// Disabled unless hidden, then hidden.
void Park(QuickTapButton* button)
{
    if (button == nullptr)
        return;
    button->SetEnable(false);
    button->SetVisible(false);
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
