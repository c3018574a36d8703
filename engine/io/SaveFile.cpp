/*
 * Reads, replaces and deletes single files in one save folder. Every entry point first checks the
 * name with SaveFolderName, so a name that could lead out of the folder is refused before any file
 * is opened. Reading passes the full prefixed name to the file system, while writing and removing
 * use the bare name relative to an open descriptor of the folder, so they stay in that directory
 * even if the working directory changes meanwhile.
 */
#include "engine/io/SaveFile.h"

#include "engine/io/CFileSystem.h"
#include "engine/io/IFileSystem.h"
#include "engine/io/IReadFile.h"
#include "engine/os/Printer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace vitrel
{
namespace io
{

namespace
{

const char kSavePrefix[] = "../../../data/";
// sizeof counts the terminating zero, so 15 - 1 gives the 14 characters to compare.
const std::size_t kSavePrefixLength = sizeof(kSavePrefix) - 1;

// The bare file name inside the save folder, or null when `fileName` is not a save name. A name
// with a further separator would leave the save folder.
const char* SaveFolderName(const char* fileName)
{
    if (fileName == nullptr || std::strncmp(fileName, kSavePrefix, kSavePrefixLength) != 0)
        return nullptr;
    const char* name = fileName + kSavePrefixLength;
    // "../../../data/slot1.sav" yields "slot1.sav"; "../../../data/a/b" and the bare prefix yield
    // null.
    if (*name == 0 || std::strpbrk(name, "/\\") != nullptr || std::strcmp(name, ".") == 0 ||
        std::strcmp(name, "..") == 0)
        return nullptr;
    // Points into the caller's string, so it is valid only as long as that string.
    return name;
}

// The save folder opened as a directory, resolved like the file system's own switch to it.
int OpenSaveFolder()
{
    if (CFileSystem::SaveFolder.empty())
        return -1;
    return ::open(CFileSystem::SaveFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

bool WriteAll(int fd, const unsigned char* bytes, std::size_t size)
{
    while (size > 0)
    {
        ssize_t written = ::write(fd, bytes, size);
        if (written < 0)
        {
            // A signal arrived before any byte was written, so the same range is tried again.
            if (errno == EINTR)
                continue;
            return false;
        }
        // Without progress the loop would never end.
        if (written == 0)
            return false;
        // After a short write, say 4 of 10 bytes, the next pass sends the remaining 6.
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

bool readSaveFile(IFileSystem* fileSystem, const char* fileName, std::vector<unsigned char>& out)
{
    out.clear();
    if (fileSystem == nullptr || SaveFolderName(fileName) == nullptr)
        return false;
    IReadFile* file = fileSystem->createAndOpenFile(fileName);
    if (file == nullptr)
        return false;
    const long size = file->getSize();
    bool ok = size >= 0;
    // An empty file skips the read and succeeds with an empty `out`.
    if (ok && size > 0)
    {
        out.resize(static_cast<std::size_t>(size));
        ok = file->read(out.data(), static_cast<unsigned int>(size)) == size;
    }
    file->drop();
    if (!ok)
    {
        os::Printer::logf(ELL_ERROR, "Could not read the save file %s", fileName);
        out.clear();
    }
    return ok;
}

bool writeSaveFile(const char* fileName, const void* data, std::size_t size)
{
    const char* name = SaveFolderName(fileName);
    // Null data is accepted with size 0, which writes an empty file.
    if (name == nullptr || (data == nullptr && size > 0))
    {
        os::Printer::logf(ELL_ERROR, "Not a save file name: %s", fileName ? fileName : "(null)");
        return false;
    }
    const int folder = OpenSaveFolder();
    if (folder < 0)
    {
        os::Printer::logf(ELL_ERROR, "Could not open the save folder '%s' to write %s",
                          CFileSystem::SaveFolder.c_str(), name);
        return false;
    }
    // Kept in the same folder because a rename is atomic only within one file system.
    const std::string temporary = std::string(name) + ".new";
    bool ok = false;
    int error = 0;
    // O_TRUNC discards a leftover from an interrupted earlier write.
    const int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0)
    {
        ok = WriteAll(fd, static_cast<const unsigned char*>(data), size);
        // The data must be on the disk before the new name can point at it.
        ok = ok && ::fsync(fd) == 0;
        // close stands first so that the descriptor is released even when an earlier step failed.
        ok = (::close(fd) == 0) && ok;
        ok = ok && ::renameat(folder, temporary.c_str(), folder, name) == 0;
        error = errno;
        if (ok)
            ::fsync(folder); // makes the rename itself durable; the save stands either way
        else
            ::unlinkat(folder, temporary.c_str(), 0);
    }
    else
        error = errno;
    if (!ok)
        os::Printer::logf(ELL_ERROR, "Could not write the save file %s (%s); the old file is kept", name,
                          std::strerror(error));
    ::close(folder);
    return ok;
}

bool removeSaveFile(const char* fileName)
{
    const char* name = SaveFolderName(fileName);
    if (name == nullptr)
        return false;
    const int folder = OpenSaveFolder();
    if (folder < 0)
        return false;
    const bool removed = ::unlinkat(folder, name, 0) == 0;
    ::close(folder);
    return removed;
}

} // namespace io
} // namespace vitrel
