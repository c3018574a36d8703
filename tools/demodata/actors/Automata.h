#pragma once

// The behaviour automata (".graphml") of the demo set's soldiers and civilian.

#include <cstdint>
#include <string>
#include <vector>

namespace demodata
{

/// The soldiers' automaton: waits until it has a target (or hears a shot), then fires at a
/// visible target one round a second, reloads an empty clip in 1.5 s, and walks towards a target
/// out of its attack range.
std::vector<std::uint8_t> SoldierAutomat();
/// The civilian's automaton: stands idle and turns to watch the player who runs close by.
std::vector<std::uint8_t> CivilianAutomat();
/// The body clips the automata's states play.
std::vector<std::string> AutomatClipNames();

} // namespace demodata
