#pragma once

// Temporary: what the movement stick needs of the HUD state and of the player, until the HUD
// state (branch f58c) embeds the radar and the player services (branch c69a) report the player's
// state. The lead connects these at merge.

class HudRadar;

/// The HUD state's radar, or null while no HUD exists.
HudRadar* TEMP_f59a_GetHudRadar();
/// True when a level exists and its player component is in its normal state (0).
bool TEMP_f59a_PlayerInNormalState();
