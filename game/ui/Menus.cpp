#include "game/ui/Menus.h"

namespace Menus
{

// The HUD state does not exist in this build, so there is nowhere to show either notice.
void OnCoinsEarned(int) {}

void OnAchievementEarned(int) {}

} // namespace Menus
