#pragma once

// The body clip names the demo set's characters carry: every name the game's animation tables
// give the player and the non-player characters, so that no clip the game asks for is missing.

#include <string>
#include <vector>

namespace demodata
{

/// The player's clips: its state sets, shots, hurts, the shotgun's pump, the special jumps and the
/// clips the player's code starts by name (weapon change, death, head butt and others).
std::vector<std::string> PlayerClipNames();
/// The soldiers' and civilians' clips: move sets, hurts, shots, idles, the automata's and the
/// health records' clips, and the soldier's weapon change and fence jump.
std::vector<std::string> NpcClipNames();

} // namespace demodata
