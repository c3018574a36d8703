#pragma once

/// Installs the component makers of the game's scene library in `CComponentFactory`: box (64),
/// plane (65) and cylinder (66), the effect component (71), decal (31) and cinematic (41). Called
/// once at start-up.
void FX_RegisterComponents();
