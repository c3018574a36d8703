#pragma once

/// Installs the component makers of the combat library: the bullet (26).
void COMBAT_RegisterComponents();
