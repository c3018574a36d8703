#pragma once

/// Installs the component makers of the actors library: the generic animation (12), the NPC
/// animation (13) and the player animation (32).
void ACTORS_RegisterComponents();
