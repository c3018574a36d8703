#pragma once

// What the front-end screens share: menu sounds, the saved state they read and write, and the
// texts they write into clips.

#include <cstddef>

class IShopServices;

namespace Menus
{

/// Size of the buffers that pack texts are copied into for the front-end clips.
constexpr std::size_t kMenuTextSize = 1024;

/// Plays the sound-pack sound `label` at the origin, without fade or music ducking; nothing when
/// no sound is installed.
void PlayMenuSound(const char* label);
/// Stops every emitter of `label` at once.
void StopMenuSound(const char* label);

/// The saved progress and the settings as the shop library serves them. The program installs the
/// shop's services at start-up, before any menu; a menu built before that is a wiring fault: it is
/// logged and stops a debug build.
IShopServices& SavedState();
/// A single-player campaign is saved: the progress record's current level is 0 or more.
bool ExistsSave();

/// Whether the game's file system finds `fileName` (a level or map file by its bare name, as the
/// loading state opens it). True when no device is running, where nothing can be checked.
bool DataHasFile(const char* fileName);

/// Opens `address` in the platform's browser. An empty address, or one the platform cannot open
/// (see `platform::OpenWebAddress`), shows the main-menu dialog that says there is no page, so the
/// button always answers.
void OpenWebPageOrSay(const char* address);

/// Writes the current pack's text of `stringId` into the text field `clip`, cut at a character
/// boundary to fit `kMenuTextSize` bytes and upper-cased by the language's rule when `upper` is set.
void SetMenuText(const char* clip, int stringId, bool upper);

} // namespace Menus
