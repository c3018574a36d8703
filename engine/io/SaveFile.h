#pragma once

#include <cstddef>
#include <vector>

namespace vitrel
{
namespace io
{

class IFileSystem;

// Whole-file access to the save folder. Names take the save form that the file system redirects
// into the save folder: "../../../data/" followed by a plain file name. Main thread only.

/// Reads the whole save file through `fileSystem` (which switches to the save folder and back)
/// into `out`. False when there is no file system, the name is not a save name, the file is
/// missing, or it cannot be read whole; `out` is then empty.
bool readSaveFile(IFileSystem* fileSystem, const char* fileName, std::vector<unsigned char>& out);

/// Replaces the save file with `size` bytes so that an interruption at any moment leaves either
/// the old file or the new one: the bytes go to a new file beside it, which is flushed to the disk
/// and closed, then renamed over the old name. False, with a log line and the old file untouched,
/// when the name is not a save name or any step fails (a short write included).
bool writeSaveFile(const char* fileName, const void* data, std::size_t size);

/// Removes the save file; true when it was removed.
bool removeSaveFile(const char* fileName);

} // namespace io
} // namespace vitrel
