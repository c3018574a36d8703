#pragma once

/// Records a usage event of the level being played or left: the twelve details are `d1`, `d2`,
/// `d3`, the level's kill count, the player's multiplayer level, five times -1, the level's money
/// earned and `d12`. Nothing without a usage log.
void APP_TrackLevelEvent(int type, int d1, int d2, int d3, int d12);

/// The local player's multiplayer level for usage events: that of the multiplayer profile's
/// experience (1 without a profile).
int APP_TrackedPlayerLevel();
