#pragma once

#include "engine/core/vitrelString.h"
#include "engine/io/CFile.h"
#include "engine/io/IFileSystem.h"

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <vector>

namespace vitrel
{
namespace io
{

class IFileArchive;

/// The engine file system. Read files come from the zip archives, then the pak archives, then the
/// folder archives (each list in mounting order), then the disk relative to the working directory,
/// then nested zip archives ("maps.zip/town.zip/house.vdae"). Look-ups print trace lines on standard
/// output. The working directory, the file-name map and the data and save folders are shared by the
/// whole process. Main thread only.
class CFileSystem : public IFileSystem
{
public:
    /// Clears the shared working directory. Starts with a reference count of 0.
    CFileSystem();
    ~CFileSystem() override;

    IReadFile* createAndOpenFile(const char* fileName) override;
    IReadFile* createMemoryReadFile(void* memory, int size, const char* fileName,
                                    bool takeOwnership) override;
    IWriteFile* createAndWriteFile(const char* fileName, bool append = false) override;
    bool addZipFileArchive(const char* fileName, bool ignoreCase = true, bool ignorePaths = true,
                           unsigned int poolSetting = 0) override;
    /// False when a folder archive is already mounted under exactly this name (stored names end in a
    /// separator). Nothing is opened at mounting time.
    bool addFolderFileArchive(const char* folderName, bool ignoreCase = true,
                              bool ignorePaths = true) override;
    bool addPakFileArchive(const char* fileName, bool ignoreCase = true, bool ignorePaths = true) override;
    /// Reads a scrambled map of "stored:logical" lines ending in `MapEndMarker`; each logical name then
    /// opens `prefix` + its stored name, and such disk files have their first four bytes scrambled.
    bool addObfuscationFileMap(const char* fileName, unsigned char key, const core::stringc& prefix) override;
    bool removeFileArchive(const char* fileName) override;
    const char* getWorkingDirectory() override { return WorkingDirectory.c_str(); }
    /// chdir, then remembers `newDirectory` (any length); false and unchanged when chdir refuses.
    bool changeWorkingDirectoryTo(const char* newDirectory) override;
    core::stringc getAbsolutePath(const core::stringc& fileName) const override;
    /// The text before the last '/' or '\\'; "." without one.
    core::stringc getFileDir(const core::stringc& fileName) const override;
    core::stringc getFileBasename(const core::stringc& fileName, bool keepExtension = true) const override;
    IFileList* createFileList() const override;
    bool existFile(const char* fileName) const override;
    bool existFile(const core::stringc& fileName) const override { return existFile(fileName.c_str()); }
    IXMLReader* createXMLReader(const char* fileName) override;
    IXMLReader* createXMLReader(IReadFile* file) override;
    IXMLReaderUTF8* createXMLReaderUTF8(const char* fileName) override;
    IXMLReaderUTF8* createXMLReaderUTF8(IReadFile* file) override;
    IXMLWriter* createXMLWriter(const char* fileName) override;
    IXMLWriter* createXMLWriter(IWriteFile* file) override;
    IAttributes* createEmptyAttributes(video::IVideoDriver* driver = nullptr) override;
    void clear() override;
    int releaseUnusedPoolHandles() override;
    int releaseUnusedPoolHandles(const char* fileName) override;

    /// The disk open, the one place that calls fopen: applies the file-name map, the save-folder
    /// redirection of names that begin with "../../../data/" (opened in `SaveFolder`, after which the
    /// process is back in `DataFolder`) and the working directory. Prints the full path as a trace
    /// line. Null when the file cannot be opened.
    static boost::intrusive_ptr<CFile> open(const char* fileName, const char* mode);
    /// Opens the same disk file as `file` once more (its full path, in the save folder when it was
    /// found there), with the same scrambled flag.
    static boost::intrusive_ptr<CFile> reopen(const CFile& file, const char* mode);
    /// Sets the data folder and the save folder that save-file names switch between (the platform
    /// layer's paths, set once at start-up).
    static void setFolders(const char* dataFolder, const char* saveFolder);
    /// Turns the trace of every look-up and disk open on standard output on or off; off at start.
    static void setLookupTrace(bool on);
    static bool getLookupTrace();

    /// The working directory shared by every file system; empty until first changed.
    static core::stringc WorkingDirectory;
    /// Logical file name to stored file name; only grows.
    static std::map<core::stringc, core::stringc> ObfuscationMap;
    static core::stringc DataFolder;
    static core::stringc SaveFolder;
    /// The text that ends every file-name map.
    static const char MapEndMarker[7];

protected:
    /// Asks the zip, pak and folder archives in order; prints nothing.
    IReadFile* createAndOpenFileFromArchives(const char* fileName);
    /// The nested-archive look-up: the longest prefix of `fileName` that opens, then each further
    /// component inside a zip archive over the previous one.
    IReadFile* createAndOpenNestedFile(const char* fileName);

    /// Builds a zip archive reader over `file` (grabbing it); a file that is not a zip archive gives a
    /// reader without entries (overrides may return null instead). With `entryNameAsFullPath` the
    /// entry files report their entry name as full path.
    virtual IFileArchive* createZipReader(IReadFile* file, bool ignoreCase, bool ignorePaths,
                                          unsigned int poolSetting, bool entryNameAsFullPath);
    /// Builds a pak archive reader over `file` (grabbing it); a file without the pak identifier gives
    /// a reader without entries.
    virtual IFileArchive* createPakReader(IReadFile* file, bool ignoreCase, bool ignorePaths);
    /// Builds a folder archive for `folderName`; its stored name ends in a separator.
    virtual IFileArchive* createFolderReader(const char* folderName, bool ignoreCase, bool ignorePaths);

    std::vector<IFileArchive*> m_zipArchives;
    std::vector<IFileArchive*> m_pakArchives;
    std::vector<IFileArchive*> m_folderArchives;
};

} // namespace io
} // namespace vitrel
