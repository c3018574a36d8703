#pragma once

/// Installs the component makers of the game's scene library in `CComponentFactory`: box (64),
/// plane (65) and cylinder (66), and the effect component (71). Called once at start-up.
void FX_RegisterComponents();
