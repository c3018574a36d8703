#pragma once

class IPlayerServices;

/// The actor library's player services, the one instance the program installs.
IPlayerServices* ACTORS_GetPlayerServices();

/// Installs the actor library's services for the libraries below it (the player services). The
/// program calls it once at start-up; a test program that needs the real services calls it too.
void ACTORS_InstallServices();
