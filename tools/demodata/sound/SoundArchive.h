#pragma once

#include <string>

namespace demodata
{

/// The audio archive's file name in the data folder.
constexpr const char* kSoundArchiveFile = "sounds_hi.qvza";

/// Writes "sounds_hi.qvza" into `dataDir`: the sound pack (under the name the game's sound
/// manager loads) and every sound of the list at `soundListPath`, made by sox (music encoded by
/// oggenc), stored in a zip with the audio engine's member table. False, with a line on stderr,
/// when the list is malformed, a tool fails or the archive cannot be written; the data folder then
/// keeps its previous archive.
bool WriteSoundArchive(const std::string& soundListPath, const std::string& dataDir);

} // namespace demodata
