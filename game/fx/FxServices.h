#pragma once

class ILevelLoadingServices;
class ILevelPresentation;

/// The effects library's services for the level, each the one instance the program installs.
ILevelPresentation* FX_GetLevelPresentation();
ILevelLoadingServices* FX_GetLevelLoadingServices();

/// Installs what the effects library gives the libraries below it: the level's presentation and
/// scene loading, the zone nodes' frustum lists and the maker of the game camera. The program calls
/// it once at start-up; a test program that needs the real ones calls it too.
void FX_InstallServices();
