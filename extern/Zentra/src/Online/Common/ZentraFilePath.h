#pragma once

#include <cstddef>

// Where the online library finds its files. Names are opened through ZT_API_FILE_OPEN, which puts
// the application's data folder in front; these rules map a bare name to that form.

/// Writes the name of a read-only configuration file (such as "oconf.bar") into the buffer:
/// the name unchanged, so it is opened in the data folder. Cut to size - 1 bytes; returns out.
char* GetConfigFilePath(char* out, std::size_t size, const char* name);

/// Writes "../../../data/" and the name into the buffer, so that a name opened below the data
/// folder lands in the save folder. Cut to size - 1 bytes; returns out.
char* GetSaveFilePath(char* out, std::size_t size, const char* name);

template <std::size_t N>
char* GetConfigFilePath(char (&out)[N], const char* name)
{
    return GetConfigFilePath(out, N, name);
}

template <std::size_t N>
char* GetSaveFilePath(char (&out)[N], const char* name)
{
    return GetSaveFilePath(out, N, name);
}
