#pragma once

/// Installs the game's answers to the health component's questions (settings, match kind,
/// trophies, bullet time, the level's death camera).
void APP_InstallHealthServices();
