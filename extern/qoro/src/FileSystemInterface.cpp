/*
 * Turns a name into an open file object: the top of the directory stack is put in front of it,
 * then plain files and archives are tried in the order `m_archiveFirst` sets. The public calls
 * take `m_mutex` and hand over to `_OpenFile`, `_CloseFile` or `AddArchiveLocked`, which do not
 * lock. Handles come from and return to the callbacks in `m_IOFunc`, which start out null and are
 * filled by the back end that `GetInstance` creates.
 */
#include "extern/qoro/src/FileSystemInterface.h"

#include "extern/qoro/src/CZipReader.h"
#include "extern/qoro/src/FileLimited.h"
#include "extern/qoro/src/QoroMemory.h"

#include <cstring>

namespace qoro
{

IOFunctionTable FileSystemInterface::m_IOFunc = {};
FileSystemInterface* FileSystemInterface::m_instance = nullptr;

FileSystemInterface* FileSystemInterface::GetInstance()
{
    if (!m_instance)
        m_instance = QoroNewFileSystem();
    return m_instance;
}

void FileSystemInterface::DestroyInstance()
{
    QoroDelete(m_instance);
    // Reset so that a later `GetInstance` builds a new object instead of returning the freed one.
    m_instance = nullptr;
}

int FileSystemInterface::GetDirectory(char* dst, int capacity, const char* path)
{
    if (!dst || !path)
        return -1;
    const char* slash = std::strrchr(path, '/');
    if (!slash)
    {
        dst[0] = '\0';
        return -1;
    }
    // The added 1 keeps the slash: "a/b.wav" gives length 2 and needs a capacity of at least 3,
    // because the terminator follows.
    const std::size_t length = static_cast<std::size_t>(slash - path) + 1;
    // The sign is tested first, since a negative capacity cast to `size_t` would pass as a huge
    // one.
    if (capacity <= 0 || length >= static_cast<std::size_t>(capacity))
        return -1;
    std::memcpy(dst, path, length);
    dst[length] = '\0';
    return 0;
}

FileSystemInterface::FileSystemInterface() = default;

FileSystemInterface::~FileSystemInterface()
{
    for (CZipReader* archive : m_archives)
        QoroDelete(archive);
    m_archives.clear();
    m_directories.clear();
}

FileInterface* FileSystemInterface::OpenFile(const char* path, QoroFileAccessMode mode)
{
    ScopedLock lock(m_mutex);
    return _OpenFile(path, mode);
}

int FileSystemInterface::CloseFile(FileInterface* file)
{
    ScopedLock lock(m_mutex);
    return _CloseFile(file);
}

int FileSystemInterface::AddArchiveLocked(const char* path, bool lowerCase, bool baseNamesOnly,
                                          bool archiveFirst)
{
    m_archiveFirst = archiveFirst;
    CZipReader* archive = QoroNew<CZipReader>(path, lowerCase, baseNamesOnly);
    if (!archive)
        return -1;
    if (!archive->IsValid())
    {
        QoroDelete(archive);
        return -1;
    }
    m_archives.push_back(archive);
    return 0;
}

int FileSystemInterface::AddArchive(const char* path, bool lowerCase, bool baseNamesOnly, bool archiveFirst)
{
    ScopedLock lock(m_mutex);
    return AddArchiveLocked(path, lowerCase, baseNamesOnly, archiveFirst);
}

int FileSystemInterface::SetArchive(const char* path, bool lowerCase, bool baseNamesOnly, bool archiveFirst)
{
    ScopedLock lock(m_mutex);
    // The old archives go before the new one is loaded, so a failed load leaves the list empty.
    for (CZipReader* archive : m_archives)
        QoroDelete(archive);
    m_archives.clear();
    return AddArchiveLocked(path, lowerCase, baseNamesOnly, archiveFirst);
}

int FileSystemInterface::PushDirectory(const char* directory)
{
    ScopedLock lock(m_mutex);
    if (!directory)
        return -1;
    m_directories.emplace_back(directory);
    return 0;
}

int FileSystemInterface::PopDirectory()
{
    ScopedLock lock(m_mutex);
    if (!m_directories.empty())
        m_directories.pop_back();
    return -1;
}

FileInterface* FileSystemInterface::OpenPlain(const QoroString& name, QoroFileAccessMode mode)
{
    if (!m_IOFunc.openFunc)
        return nullptr;
    void* handle = m_IOFunc.openFunc(name.c_str(), mode);
    if (!handle)
        return nullptr;
    FileInterface* file = QoroNew<FileInterface>(handle, name.c_str());
    // Without a wrapper object nobody else knows the handle, so it has to be closed here or it
    // would leak.
    if (!file && m_IOFunc.closeFunc)
        m_IOFunc.closeFunc(handle);
    return file;
}

FileInterface* FileSystemInterface::OpenInArchives(const QoroString& name, QoroFileAccessMode mode)
{
    if (!m_IOFunc.openFunc)
        return nullptr;
    // Archives are searched in the order they were added, so for a name found in two of them the
    // earlier one wins. The next one is tried when the name is absent or the archive file cannot
    // be opened.
    for (CZipReader* archive : m_archives)
    {
        int offset = 0;
        int size = 0;
        if (!archive || !archive->getFileInfo(name.c_str(), offset, size))
            continue;
        // The archive file is opened with the request's mode, except that a truncating mode reads
        // instead: it must never empty the archive. Members are read-only either way (a member's
        // Write does nothing).
        const bool truncating = mode == QORO_FILE_W || mode == QORO_FILE_WPLUS || mode == QORO_FILE_WB ||
                                mode == QORO_FILE_WPLUSB;
        void* handle = m_IOFunc.openFunc(archive->GetArchivePath(), truncating ? QORO_FILE_RB : mode);
        if (!handle)
            continue;
        FileLimited* file = QoroNew<FileLimited>(handle, name.c_str(), offset, size);
        if (!file && m_IOFunc.closeFunc)
            m_IOFunc.closeFunc(handle);
        return file;
    }
    return nullptr;
}

FileInterface* FileSystemInterface::_OpenFile(const char* path, QoroFileAccessMode mode)
{
    if (!path || static_cast<int>(mode) < QORO_FILE_R || static_cast<int>(mode) > QORO_FILE_APLUSB)
        return nullptr;
    QoroString name;
    if (!m_directories.empty())
        name = m_directories.back();
    // Plain concatenation: "sfx/" on top of the stack and "a.wav" give "sfx/a.wav". Directories
    // deeper in the stack are not joined in, so a nested directory must be pushed with its full
    // prefix.
    name += path;
    if (m_archiveFirst && !m_archives.empty())
    {
        if (FileInterface* file = OpenInArchives(name, mode))
            return file;
        return OpenPlain(name, mode);
    }
    if (FileInterface* file = OpenPlain(name, mode))
        return file;
    return m_archives.empty() ? nullptr : OpenInArchives(name, mode);
}

int FileSystemInterface::_CloseFile(FileInterface* file)
{
    if (!file)
        return -1;
    // The handle is closed while `file` still exists, because deleting the object does not close
    // it.
    if (void* handle = file->GetFilePtr())
    {
        if (m_IOFunc.closeFunc)
            m_IOFunc.closeFunc(handle);
    }
    QoroDelete(file);
    return 0;
}

} // namespace qoro
