#pragma once

// Notices that game code sends to the menus and the HUD. Each does nothing while there is no HUD.
namespace Menus
{

/// The worn armour type changed to `type` (0 to 2; 4 none).
void OnArmorEquipped(int type);
/// The worn armour took a hit.
void OnArmorHit();
/// Shows a gain of `coins` on the HUD.
void OnCoinsEarned(int coins);
/// Shows the banner of achievement `index` on the HUD.
void OnAchievementEarned(int index);

} // namespace Menus
