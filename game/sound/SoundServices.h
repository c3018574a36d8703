#pragma once

class ISoundServices;

/// The sound library's services, the one instance the program installs.
ISoundServices* SOUND_GetSoundServices();

/// Installs the sound library's services for the libraries below it. The program calls it once at
/// start-up; a test program that needs the real services calls it too.
void SOUND_InstallServices();
