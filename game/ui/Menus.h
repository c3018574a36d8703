#pragma once

// Notices that game code sends to the menus and the HUD.
namespace Menus
{

/// Shows a gain of `coins` on the HUD when the HUD exists; nothing otherwise.
void OnCoinsEarned(int coins);
/// Shows the banner of achievement `index` on the HUD when the HUD exists; nothing otherwise.
void OnAchievementEarned(int index);

} // namespace Menus
