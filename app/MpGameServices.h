#pragma once

/// Installs the game's answers to the match manager's upward calls (armour, achievements,
/// rewards, avatars, HUD, the level's post effects). Main thread, at start-up.
void APP_InstallMpGameServices();
