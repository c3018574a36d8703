#pragma once

/// Installs the game's checkpoint blocks above the level (achievements, saved progress) as the
/// level's `ILevelCheckpoint`.
void APP_InstallLevelCheckpoint();
