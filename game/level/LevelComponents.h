#pragma once

/// Installs the component factory's makers of the level's component kinds (collision 14, actors
/// collision 16, destroyable 47, affectable 53, rolling barrel 61). Called once at start-up.
void LEVEL_RegisterComponents();
