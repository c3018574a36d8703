#pragma once

/// Numbering and extent of the three lobby searches (list, for name, for friend). Any other value
/// is treated as version 0.
enum LobbyVersion
{
    LOBBY_VERSION_0 = 0,
    LOBBY_VERSION_1 = 1,
    LOBBY_VERSION_2 = 2
};
