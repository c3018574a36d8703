/*
 * Answers the multiplayer code's questions to the application shell from one file-local table of
 * function pointers. The forwarding functions test their pointer at the time of the call and fall
 * back to a default when it is null, so the shell may install its services late, in part or not at
 * all.
 */
#include "game/mp/MpShellServices.h"

#include <chrono>
#include <cstdio>

namespace
{

SMpShellServices s_services;

int monotonicTime()
{
    // Initialised by the first call, before `now()` is read below, so the count starts at about 0
    // and cannot be negative.
    static const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

} // namespace

void MP_InstallShellServices(const SMpShellServices& services)
{
    // Replaces the whole table rather than merging it. Times read from the default clock before
    // this have another origin than the shell's clock.
    s_services = services;
}

int MP_GetTime()
{
    return s_services.getTime ? s_services.getTime() : monotonicTime();
}

int MP_GetCurrentGameStateKind()
{
    return s_services.getCurrentGameStateKind ? s_services.getCurrentGameStateKind() : -1;
}

void MP_GetSaveFilePath(char* buffer, int size, const char* fileName)
{
    if (!buffer || size <= 0)
        return;
    buffer[0] = '\0';
    if (s_services.getSaveFilePath)
        s_services.getSaveFilePath(buffer, size, fileName ? fileName : "");
    else
        std::snprintf(buffer, size, "../../../data/%s", fileName ? fileName : "");
    // Ends the text even if the service filled the whole buffer.
    buffer[size - 1] = '\0';
}

void MP_GetVersion(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return;
    buffer[0] = '\0';
    // The shell writes the five characters of "a.b.c" and a terminator.
    char version[16] = {};
    if (s_services.getVersion)
        s_services.getVersion(version, true);
    version[sizeof version - 1] = '\0';
    // The service is told no size, so it writes to the local array and the cut happens here: with
    // `size` 4, "1.2.3" becomes "1.2".
    std::snprintf(buffer, size, "%s", version);
}

const char* MP_GetLanguageShortName()
{
    const char* name = s_services.getLanguageShortName ? s_services.getLanguageShortName() : nullptr;
    return name ? name : "EN";
}

vitrel::io::IFileSystem* MP_GetFileSystem()
{
    return s_services.fileSystem;
}

void MP_PushConnectionLost(int kind)
{
    if (s_services.pushConnectionLost)
        s_services.pushConnectionLost(kind);
}

bool MP_IsWLanEnabled()
{
    return s_services.isWLanEnabled ? s_services.isWLanEnabled() : true;
}

int MP_GetFps()
{
    return s_services.getFps ? s_services.getFps() : 30;
}

void MP_ShowConfirmDialog(int kind)
{
    if (s_services.showConfirmDialog)
        s_services.showConfirmDialog(kind);
}

void MP_SendInviteMessage()
{
    if (s_services.sendInviteMessage)
        s_services.sendInviteMessage();
}
