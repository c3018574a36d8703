#pragma once

/// Installs the Flash front end's answers to the HUD services of the game objects (menu depth,
/// the HUD state, the customize-controls menu). Called once at start-up.
void UI_InstallHudServices();
