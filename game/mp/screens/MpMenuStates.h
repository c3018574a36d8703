#pragma once

/// Registers the makers of the multiplayer and online screens with the Flash UI, by their registered
/// names. Called at start-up before the Flash manager creates its menu states; calling it again is
/// harmless.
void MP_RegisterMenuStates();
