#pragma once

/// Installs the game's answers to the player control's questions (the look settings, the camera's
/// zoom, the aim assist's lock, the HUD's move stick, the crane minigame, the screen layout).
void APP_InstallPlayerControlServices();
