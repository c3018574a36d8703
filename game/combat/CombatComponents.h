#pragma once

/// Installs the component makers of the combat library.
void COMBAT_RegisterComponents();
