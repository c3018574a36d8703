#pragma once

#include "extern/qoro/src/FileInterface.h"
#include "extern/qoro/src/Mutex.h"
#include "extern/qoro/src/QoroString.h"
#include "extern/qoro/src/SAllocator.h"

#include <list>
#include <vector>

namespace qoro
{

class CZipReader;

/// The platform callbacks every file object of the engine calls through.
struct IOFunctionTable
{
    /// Whole items read.
    int (*readFunc)(void* dst, int size, int count, void* file);
    /// Whole items written.
    int (*writeFunc)(const void* src, int size, int count, void* file);
    /// 0 on success.
    int (*seekFunc)(void* file, int offset, QoroFileSeekOrigin origin);
    int (*tellFunc)(void* file);
    /// Platform handle; null on failure.
    void* (*openFunc)(const char* path, QoroFileAccessMode mode);
    int (*closeFunc)(void* file);
};

/// The audio engine's file system: resolves a name against the directory stack, the archives and
/// plain files. A process-wide singleton made on the game thread before the engine's threads run.
/// The public operations are serialised by `m_mutex`; `_OpenFile` and `_CloseFile` take no lock
/// and are for code that already holds it (the archive reader during `AddArchive`).
class FileSystemInterface
{
public:
    /// The singleton, created with `QoroNewFileSystem` on the first call. Not locked.
    static FileSystemInterface* GetInstance();
    /// Destroys the singleton, when there is one.
    static void DestroyInstance();
    /// The directory part of `path` (up to and including its last '/') into `dst`; 0 when it was
    /// copied, −1 when it does not fit in `capacity` (dst unchanged) or `path` has no '/' (dst empty).
    static int GetDirectory(char* dst, int capacity, const char* path);

    FileSystemInterface();
    /// Destroys the archives; files still open stay with their owners.
    virtual ~FileSystemInterface();
    FileSystemInterface(const FileSystemInterface&) = delete;
    FileSystemInterface& operator=(const FileSystemInterface&) = delete;

    /// A new file for `path` (see `_OpenFile`), owned by the caller until `CloseFile`; null when
    /// nothing was found.
    virtual FileInterface* OpenFile(const char* path, QoroFileAccessMode mode);
    /// Closes and frees a file from `OpenFile`; 0, or −1 for null.
    virtual int CloseFile(FileInterface* file);
    /// Replaces every archive by the one at `path`; 0 when it is valid, −1 otherwise.
    virtual int SetArchive(const char* path, bool lowerCase, bool baseNamesOnly, bool archiveFirst);
    /// Appends the archive at `path`; 0 when it is valid, −1 otherwise. `archiveFirst` is taken
    /// in either case.
    virtual int AddArchive(const char* path, bool lowerCase, bool baseNamesOnly, bool archiveFirst);
    /// Pushes a directory that prefixes every following name as it stands (so it ends with '/').
    virtual int PushDirectory(const char* directory);
    /// Pops the current directory when there is one; returns −1 in every case.
    virtual int PopDirectory();
    /// Unlocked open: the current directory followed by `path`, looked up as a plain file and in
    /// the archives in the order `m_archiveFirst` gives. Archive members come back as read-only
    /// windows whatever `mode` asks for.
    virtual FileInterface* _OpenFile(const char* path, QoroFileAccessMode mode);
    /// Unlocked close: closes the handle, destroys and frees the file; −1 for null.
    virtual int _CloseFile(FileInterface* file);

    static IOFunctionTable m_IOFunc;

    bool m_archiveFirst = false;
    std::vector<CZipReader*, SAllocator<CZipReader*>> m_archives;
    std::list<QoroString, SAllocator<QoroString>> m_directories;
    Mutex m_mutex;

private:
    /// `AddArchive` without the lock.
    int AddArchiveLocked(const char* path, bool lowerCase, bool baseNamesOnly, bool archiveFirst);
    FileInterface* OpenPlain(const QoroString& name, QoroFileAccessMode mode);
    FileInterface* OpenInArchives(const QoroString& name, QoroFileAccessMode mode);

    static FileSystemInterface* m_instance;
};

/// Allocates the build's back end (buffered standard files); the one place that chooses it.
FileSystemInterface* QoroNewFileSystem();

} // namespace qoro
