#pragma once

class IShopServices;
class ITrophyServices;

/// The shop library's services, each the one instance the program installs.
IShopServices* SHOP_GetShopServices();
ITrophyServices* SHOP_GetTrophyServices();

/// Installs the shop library's services for the libraries below it: the saved progress and the
/// achievement counters. The program calls it once at start-up; a test program that needs the
/// real services calls it too.
void SHOP_InstallServices();
