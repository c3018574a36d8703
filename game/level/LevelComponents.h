#pragma once

/// Installs the component factory's makers of the level's component kinds (collision 14, actors
/// collision 16). Called once at start-up.
void LEVEL_RegisterComponents();
