#pragma once

/// Installs the shell calls the main-menu screens and the HUD make through the Flash UI's shell
/// services (level start, quitting, the menu background, string packs, interface data, the resume
/// and reload flags, popping the game state and the level's string pack for the pause menus). Called once at
/// start-up, after the other UI members are installed.
void APP_InstallMenuShellServices();
