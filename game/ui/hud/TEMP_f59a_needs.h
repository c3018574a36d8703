#pragma once

// Temporary: what the movement stick needs of the player, until the player services (branch
// c69a) report the player's state. The lead connects it at merge.

/// True when a level exists and its player component is in its normal state (0).
bool TEMP_f59a_PlayerInNormalState();
