#pragma once

namespace vitrel
{
namespace io
{
class IFileSystem;
} // namespace io
} // namespace vitrel

/// What the multiplayer side reads of the application shell. The shell installs its own services
/// at start-up with MP_InstallShellServices; until then (and in tests that install nothing) the
/// defaults below serve.
struct SMpShellServices
{
    /// The shell's millisecond clock (signed 32-bit, since the application started). Default: a
    /// monotonic clock counted from its first reading.
    int (*getTime)() = nullptr;
    /// The kind of the game state on top of the shell's state stack (7, 8, 9 loading states, 14 the
    /// end of a match). Default: -1, no state, so never a loading state.
    int (*getCurrentGameStateKind)() = nullptr;
    /// Writes the path of a file of the save folder, as the online library's file functions take
    /// it (relative to the data folder), into the buffer. Default: "../../../data/" + name.
    void (*getSaveFilePath)(char* buffer, int size, const char* fileName) = nullptr;
    // Online services
    /// Writes the game's version text ("a.b.c", at least 6 bytes) into the buffer. Default: the
    /// empty text, which the configuration request refuses as a malformed version.
    void (*getVersion)(char* buffer, bool) = nullptr;
    /// The two-letter code of the current language ("EN", "FR", ...). Default: "EN".
    const char* (*getLanguageShortName)() = nullptr;
    // End online services
    // Usage tracking
    /// The engine file system through which save files are read (not owned). Default: none, so
    /// nothing is read.
    vitrel::io::IFileSystem* fileSystem = nullptr;
    // End usage tracking
    /// Pushes the connection-lost state with dialog kind `kind` (24 lost, 27 the server ended a
    /// local match). Default: nothing.
    void (*pushConnectionLost)(int kind) = nullptr;
    /// Whether the device's wireless LAN is available. Default: true.
    bool (*isWLanEnabled)() = nullptr;
    /// The video driver's frames per second. Default: 30.
    int (*getFps)() = nullptr;
    /// Opens the in-game confirmation dialog of action kind `kind` unless it is already showing.
    /// Default: nothing.
    void (*showConfirmDialog)(int kind) = nullptr;
    /// Sends the online invitation to the user the application holds for invitations. Default:
    /// nothing.
    void (*sendInviteMessage)() = nullptr;
};

/// Installs the shell's services; a null member restores that default. Main thread.
void MP_InstallShellServices(const SMpShellServices& services);

/// The shell's clock in milliseconds; every multiplayer timer reads it.
int MP_GetTime();
/// The kind of the shell's current game state, -1 when there is none.
int MP_GetCurrentGameStateKind();
/// The path of a save file for the online library's file functions; always terminated.
void MP_GetSaveFilePath(char* buffer, int size, const char* fileName);
/// The game's version text into a buffer of at least 6 bytes; always terminated.
void MP_GetVersion(char* buffer, int size);
/// The two-letter code of the current language; never null.
const char* MP_GetLanguageShortName();
/// The engine file system for reading save files, or null.
vitrel::io::IFileSystem* MP_GetFileSystem();
void MP_PushConnectionLost(int kind);
bool MP_IsWLanEnabled();
int MP_GetFps();
void MP_ShowConfirmDialog(int kind);
/// The shell's online invitation; nothing while the shell has not installed it.
void MP_SendInviteMessage();
