#pragma once

class IBulletTimeServices;
class INavigationServices;
class IWeaponServices;

/// The combat library's services, each the one instance the program installs.
IBulletTimeServices* COMBAT_GetBulletTimeServices();
IWeaponServices* COMBAT_GetWeaponServices();
INavigationServices* COMBAT_GetNavigationServices();

/// Installs the combat library's services for the libraries below it: bullet time, the arsenal and
/// navigation, with the zones' nav-mesh hooks. The program calls it once at start-up; a test
/// program that needs the real services calls it too.
void COMBAT_InstallServices();
