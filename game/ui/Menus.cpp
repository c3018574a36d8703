/*
 * Forwards game notices to the HUD, which is looked up again for each call, so no pointer is kept
 * here and a notice sent without a HUD is dropped, not queued for later.
 */
#include "game/ui/Menus.h"

#include "game/ui/hud/HudState.h"
#include "game/ui/menus/FlashManager.h"

namespace Menus
{

void OnArmorEquipped(int type)
{
    if (HudState* hud = FlashManager::GetInstance()->GetHud())
        hud->OnArmorEquipped(type);
}

void OnArmorHit()
{
    if (HudState* hud = FlashManager::GetInstance()->GetHud())
        hud->OnArmorHit();
}

void OnCoinsEarned(int coins)
{
    if (HudState* hud = FlashManager::GetInstance()->GetHud())
        hud->OnCoinsEarned(coins);
}

void OnAchievementEarned(int index)
{
    if (HudState* hud = FlashManager::GetInstance()->GetHud())
        hud->OnAchievementEarned(index);
}

} // namespace Menus
