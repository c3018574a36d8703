#pragma once

/// Installs the component makers of the object model itself in `CComponentFactory`: the debug
/// drawing component (36). Called once at start-up.
void OBJECTS_RegisterComponents();
