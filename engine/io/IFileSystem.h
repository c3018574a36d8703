#pragma once

#include "engine/core/IReferenceCounted.h"
#include "engine/core/vitrelString.h"
#include "engine/io/IXMLReader.h"

namespace vitrel
{
namespace video
{
class IVideoDriver;
}
namespace io
{

class IReadFile;
class IWriteFile;
class IFileList;
class IXMLWriter;
class IAttributes;

/// The engine's single door to data: read files by name from the mounted archives or the disk, write
/// files on the disk, and path helpers. Operations named create... return a new object with one
/// reference that the caller owns. Main thread only.
class IFileSystem : public IReferenceCounted
{
public:
    explicit IFileSystem(std::int32_t initialCount = 1) : IReferenceCounted(initialCount) {}

    /// The file from the first archive that holds it, else the disk, else a nested zip archive.
    virtual IReadFile* createAndOpenFile(const char* fileName) = 0;
    /// A memory read file over `memory` (null for null memory); with `takeOwnership` the block is
    /// released with the global operator delete when the last clone goes.
    virtual IReadFile* createMemoryReadFile(void* memory, int size, const char* fileName,
                                            bool takeOwnership) = 0;
    /// A disk write file; never looked up in archives. Null when it cannot be opened.
    virtual IWriteFile* createAndWriteFile(const char* fileName, bool append = false) = 0;
    virtual bool addZipFileArchive(const char* fileName, bool ignoreCase = true, bool ignorePaths = true,
                                   unsigned int poolSetting = 0) = 0;
    virtual bool addFolderFileArchive(const char* folderName, bool ignoreCase = true,
                                      bool ignorePaths = true) = 0;
    virtual bool addPakFileArchive(const char* fileName, bool ignoreCase = true, bool ignorePaths = true) = 0;
    /// Loads a scrambled file-name map: logical names that are stored under other names.
    virtual bool addObfuscationFileMap(const char* fileName, unsigned char key,
                                       const core::stringc& prefix) = 0;
    virtual bool removeFileArchive(const char* fileName) = 0;
    virtual const char* getWorkingDirectory() = 0;
    virtual bool changeWorkingDirectoryTo(const char* newDirectory) = 0;
    virtual core::stringc getAbsolutePath(const core::stringc& fileName) const = 0;
    virtual core::stringc getFileDir(const core::stringc& fileName) const = 0;
    virtual core::stringc getFileBasename(const core::stringc& fileName, bool keepExtension = true) const = 0;
    virtual IFileList* createFileList() const = 0;
    virtual bool existFile(const char* fileName) const = 0;
    virtual bool existFile(const core::stringc& fileName) const = 0;
    /// The wide XML reader over the named file, read whole at creation; null when it cannot be opened.
    virtual IXMLReader* createXMLReader(const char* fileName) = 0;
    /// The wide XML reader over `file` (which it keeps no reference to); null for a null file.
    virtual IXMLReader* createXMLReader(IReadFile* file) = 0;
    /// The narrow XML reader over the named file; null when it cannot be opened.
    virtual IXMLReaderUTF8* createXMLReaderUTF8(const char* fileName) = 0;
    /// The narrow XML reader over `file`; null for a null file.
    virtual IXMLReaderUTF8* createXMLReaderUTF8(IReadFile* file) = 0;
    /// An XML writer on a new (truncated) disk file; null when it cannot be created.
    virtual IXMLWriter* createXMLWriter(const char* fileName) = 0;
    /// An XML writer on `file`, which it holds a reference to.
    virtual IXMLWriter* createXMLWriter(IWriteFile* file) = 0;
    /// An empty attribute container for `driver` (may be null).
    virtual IAttributes* createEmptyAttributes(video::IVideoDriver* driver = nullptr) = 0;
    /// Drops every zip, pak and folder archive.
    virtual void clear() = 0;
    virtual int releaseUnusedPoolHandles() = 0;
    virtual int releaseUnusedPoolHandles(const char* fileName) = 0;
};

/// A new engine file system, with a reference count of 0: hold it in an intrusive pointer.
IFileSystem* createFileSystem();

} // namespace io
} // namespace vitrel
