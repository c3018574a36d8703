/*
 * Finds and opens files for the engine by trying sources in a fixed order: mounted archives, then
 * the disk, then zip archives named inside the path itself. Disk access funnels through `open` and
 * `reopen`, which build a full path and let a helper step into the save folder and back when
 * needed. The working directory, the file-name map and the two folders are static, so they outlive
 * an instance, while each instance owns its three archive lists. `setFolders` has to run before a
 * save name can be opened, and a file-name map affects only opens made after it was loaded.
 */
#include "engine/io/CFileSystem.h"

#include "engine/io/CAttributes.h"
#include "engine/io/CFileList.h"
#include "engine/io/CMemoryReadFile.h"
#include "engine/io/CPakReader.h"
#include "engine/io/CReadFile.h"
#include "engine/io/CUnZipReader.h"
#include "engine/io/CWriteFile.h"
#include "engine/io/CXMLWriter.h"
#include "engine/io/CZipReader.h"
#include "engine/io/IFileArchive.h"
#include "engine/os/Printer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace vitrel
{
namespace io
{

core::stringc CFileSystem::WorkingDirectory;
std::map<core::stringc, core::stringc> CFileSystem::ObfuscationMap;
core::stringc CFileSystem::DataFolder;
core::stringc CFileSystem::SaveFolder;
const char CFileSystem::MapEndMarker[7] = "<EOFM>";

namespace
{

// The form in which the platform layer names save files relative to the data folder.
const char kSavePrefix[] = "../../../data/";
// 14 characters, without the terminating zero: "../../../data/save.dat" leaves "save.dat" once
// this many are cut.
const std::size_t kSavePrefixLength = sizeof(kSavePrefix) - 1;
// Full paths are built in a 512-byte buffer: longer ones are refused.
const std::size_t kMaxFullPath = 511;

// Both slash forms count as separators, so names written in either style match the file-name map.
bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The look-up trace names every file the game asks for: useful when data goes missing, noise
// otherwise, so it prints only when asked for.
bool s_lookupTrace = false;

// `format` must hold exactly one %s, since `text` is the only argument. The flush puts the line
// out at once, so the last name stays visible even if the process dies during the open that
// follows.
void Trace(const char* format, const char* text)
{
    if (!s_lookupTrace)
        return;
    std::printf(format, text);
    std::fflush(stdout);
}

// Each list holds one reference per archive. The list is emptied afterwards so that no pointer to
// a dropped archive stays behind for a later look-up.
void DropAll(std::vector<IFileArchive*>& archives)
{
    for (IFileArchive* archive : archives)
        archive->drop();
    archives.clear();
}

// Opens `path` while the process stands in the save folder when `inSaveFolder`, then returns to the
// data folder whether or not the open succeeded.
// A folder opens for reading on this platform and reports a size of 2^31 - 1: only plain files are
// files here.
std::FILE* RefuseFolder(std::FILE* stream, const core::stringc& path)
{
    struct stat info;
    // A null stream passes straight through, so callers can wrap fopen directly. If fstat fails
    // the stream counts as not plain and is closed too.
    if (!stream || (::fstat(::fileno(stream), &info) == 0 && S_ISREG(info.st_mode)))
        return stream;
    std::fclose(stream);
    // A folder is passed over like a missing file: the look-up goes on elsewhere.
    Trace("Not a file: %s\n", path.c_str());
    return nullptr;
}

std::FILE* OpenOnDisk(const core::stringc& path, const char* mode, bool inSaveFolder)
{
    Trace("fopen(%s)\n", path.c_str());
    if (!inSaveFolder)
        return RefuseFolder(std::fopen(path.c_str(), mode), path);
    // Opening a save name while still in the data folder would reach a different file.
    if (CFileSystem::SaveFolder.empty() || ::chdir(CFileSystem::SaveFolder.c_str()) != 0)
    {
        os::Printer::logf(ELL_ERROR, "Could not enter the save folder '%s' to open %s",
                          CFileSystem::SaveFolder.c_str(), path.c_str());
        // The process has not moved at this point, so there is no folder to return from.
        return nullptr;
    }
    // The path is resolved only during fopen, so the stream stays usable after the process leaves
    // the save folder.
    std::FILE* stream = RefuseFolder(std::fopen(path.c_str(), mode), path);
    // The return goes to `DataFolder`, not to whichever directory was current before the call. A
    // failure here is only logged, and the stream is still handed out.
    if (CFileSystem::DataFolder.empty() || ::chdir(CFileSystem::DataFolder.c_str()) != 0)
        os::Printer::logf(ELL_ERROR, "Could not return to the data folder '%s'",
                          CFileSystem::DataFolder.c_str());
    return stream;
}

} // namespace

CFileSystem::CFileSystem() : IFileSystem(0)
{
    // Clears the remembered text only; the process stays in its current directory, and relative
    // names resolve there until `changeWorkingDirectoryTo` succeeds.
    WorkingDirectory.clear();
}

CFileSystem::~CFileSystem()
{
    clear();
}

// The caller owns one reference to the returned file and must drop it. Archives come first, so a
// mounted entry hides a disk file of the same name; the nested look-up is last because it may try
// several opens.
IReadFile* CFileSystem::createAndOpenFile(const char* fileName)
{
    if (fileName == nullptr)
        return nullptr;
    if (*fileName == '\0')
    {
        os::Printer::log("An empty file name names no file", ELL_ERROR);
        return nullptr;
    }
    Trace("createAndOpenFile(%s)\n", fileName);
    if (IReadFile* file = createAndOpenFileFromArchives(fileName))
    {
        Trace("The file %s exists!\n", fileName);
        return file;
    }
    Trace("The file %s doesn't exists!\n", fileName);
    if (IReadFile* file = createReadFile(fileName))
        return file;
    return createAndOpenNestedFile(fileName);
}

// The first archive that opens the name wins, so among archives of one kind the earliest mounted
// takes precedence. Pointers to the lists are looped over to avoid copying the vectors.
IReadFile* CFileSystem::createAndOpenFileFromArchives(const char* fileName)
{
    for (const std::vector<IFileArchive*>* list : {&m_zipArchives, &m_pakArchives, &m_folderArchives})
        for (IFileArchive* archive : *list)
            if (IReadFile* file = archive->openFile(fileName))
                return file;
    return nullptr;
}

// For "maps.zip/town.zip/house.vdae" the prefix "maps.zip/town.zip" is tried first, then
// "maps.zip". If the latter opens, "town.zip" is looked up inside it and "house.vdae" inside that.
// Only '/' splits the name here.
IReadFile* CFileSystem::createAndOpenNestedFile(const char* fileName)
{
    const core::stringc name(fileName);
    IReadFile* file = nullptr;
    std::size_t cut = name.rfind('/');
    while (cut != core::stringc::npos)
    {
        const core::stringc prefix = name.substr(0, cut);
        file = createAndOpenFileFromArchives(prefix.c_str());
        if (!file)
            file = createReadFile(prefix.c_str());
        if (file)
            break;
        // With a slash at position 0 there is nothing shorter to try. Computing `cut - 1` there
        // would wrap to the largest position and restart the search from the end, without ever
        // finishing.
        cut = cut == 0 ? core::stringc::npos : name.rfind('/', cut - 1);
    }
    if (!file)
        return nullptr;

    // Each further component is an entry of a zip archive over the previous file.
    std::size_t begin = cut + 1;
    for (;;)
    {
        std::size_t end = name.find('/', begin);
        const core::stringc component = name.substr(begin, end == core::stringc::npos ? end : end - begin);
        IFileArchive* reader = createZipReader(file, true, true, 0, false);
        // The reader keeps its own reference to the file, so the local one goes at once, also when
        // no reader was made.
        file->drop();
        if (!reader)
            return nullptr;
        file = reader->openFile(component.c_str());
        // The temporary reader is released before the next level, so the opened entry must itself
        // keep alive whatever it reads from.
        reader->drop();
        if (!file || end == core::stringc::npos)
            return file;
        begin = end + 1;
    }
}

IReadFile* CFileSystem::createMemoryReadFile(void* memory, int size, const char* fileName, bool takeOwnership)
{
    if (memory == nullptr)
        return nullptr;
    // The `io::` qualifier selects the free function; without it the call would find this member
    // again and recurse without end.
    return io::createMemoryReadFile(memory, size, fileName, takeOwnership);
}

IWriteFile* CFileSystem::createAndWriteFile(const char* fileName, bool append)
{
    return createWriteFile(fileName, append);
}

// The archive is found through the normal look-up, so it may itself lie inside a mounted archive.
// Unlike folder archives, no check for an existing mount is made: mounting the same name twice
// adds two entries, and each needs its own removal.
bool CFileSystem::addZipFileArchive(const char* fileName, bool ignoreCase, bool ignorePaths,
                                    unsigned int poolSetting)
{
    IReadFile* file = createAndOpenFile(fileName);
    if (!file)
        return false;
    IFileArchive* reader = createZipReader(file, ignoreCase, ignorePaths, poolSetting, true);
    file->drop();
    if (!reader)
        return false;
    // The list takes over the reference the reader was created with; `removeFileArchive` or
    // `clear` drops it.
    m_zipArchives.push_back(reader);
    return true;
}

bool CFileSystem::addPakFileArchive(const char* fileName, bool ignoreCase, bool ignorePaths)
{
    IReadFile* file = createAndOpenFile(fileName);
    if (!file)
        return false;
    IFileArchive* reader = createPakReader(file, ignoreCase, ignorePaths);
    file->drop();
    if (!reader)
        return false;
    m_pakArchives.push_back(reader);
    return true;
}

// Compares against the names the archives report, byte for byte, so a different spelling of the
// same folder counts as another folder.
bool CFileSystem::addFolderFileArchive(const char* folderName, bool ignoreCase, bool ignorePaths)
{
    if (folderName == nullptr)
        return false;
    for (auto it = m_folderArchives.rbegin(); it != m_folderArchives.rend(); ++it)
        if (std::strcmp((*it)->getArchiveName(), folderName) == 0)
            return false;
    IFileArchive* reader = createFolderReader(folderName, ignoreCase, ignorePaths);
    if (!reader)
        return false;
    m_folderArchives.push_back(reader);
    return true;
}

IFileArchive* CFileSystem::createZipReader(IReadFile* file, bool ignoreCase, bool ignorePaths,
                                           unsigned int poolSetting, bool entryNameAsFullPath)
{
    // A file that is not a zip archive gives a reader without entries, which finds nothing.
    CZipReader* reader = new CZipReader(file, ignoreCase, ignorePaths, poolSetting);
    // The flag is OR-ed in so that options the reader already has are kept.
    if (entryNameAsFullPath)
        reader->setOptions(reader->getOptions() | CZipReader::OPTION_KEY_AS_FULL_PATH);
    return reader;
}

IFileArchive* CFileSystem::createPakReader(IReadFile* file, bool ignoreCase, bool ignorePaths)
{
    return new CPakReader(file, ignoreCase, ignorePaths);
}

IFileArchive* CFileSystem::createFolderReader(const char* folderName, bool ignoreCase, bool ignorePaths)
{
    // The reader receives this file system rather than an open file, because a folder has no
    // single stream to read from.
    return new CUnZipReader(this, folderName, ignoreCase, ignorePaths);
}

// Removes only the first match, searching zip, then pak, then folder archives. The comparison is
// exact, including case.
bool CFileSystem::removeFileArchive(const char* fileName)
{
    if (fileName == nullptr)
        return false;
    for (std::vector<IFileArchive*>* list : {&m_zipArchives, &m_pakArchives, &m_folderArchives})
        for (auto it = list->begin(); it != list->end(); ++it)
            if (std::strcmp((*it)->getArchiveName(), fileName) == 0)
            {
                (*it)->drop();
                // Erasing invalidates the iterator, so the method returns right after instead of
                // continuing the loop.
                list->erase(it);
                return true;
            }
    return false;
}

// Unmounts this instance's archives only; the static working directory, folders and file-name map
// keep their values.
void CFileSystem::clear()
{
    DropAll(m_zipArchives);
    DropAll(m_pakArchives);
    DropAll(m_folderArchives);
}

int CFileSystem::releaseUnusedPoolHandles()
{
    int released = 0;
    for (IFileArchive* archive : m_zipArchives)
        released += archive->releaseUnusedPoolHandles();
    return released;
}

// Stops at the first zip archive with this name. A result of 0 can mean either that no such
// archive is mounted or that it had nothing to release.
int CFileSystem::releaseUnusedPoolHandles(const char* fileName)
{
    if (fileName == nullptr)
        return 0;
    for (IFileArchive* archive : m_zipArchives)
        if (std::strcmp(archive->getArchiveName(), fileName) == 0)
            return archive->releaseUnusedPoolHandles();
    return 0;
}

bool CFileSystem::changeWorkingDirectoryTo(const char* newDirectory)
{
    if (newDirectory == nullptr || ::chdir(newDirectory) != 0)
    {
        os::Printer::logf(ELL_ERROR, "Could not change the working directory to '%s' (%s); it stays '%s'",
                          newDirectory ? newDirectory : "(null)", std::strerror(errno),
                          WorkingDirectory.c_str());
        return false;
    }
    // Stored only after chdir succeeded, so a refused change leaves text and process directory as
    // they were.
    WorkingDirectory = newDirectory;
    return true;
}

// Works on text alone: with "/game/data" as working directory, "a.txt" gives "/game/data/a.txt".
// Parts such as ".." are not folded, and nothing checks that the file exists.
core::stringc CFileSystem::getAbsolutePath(const core::stringc& fileName) const
{
    if (!fileName.empty() && fileName[0] == '/')
        return fileName;
    core::stringc path = WorkingDirectory;
    // Until a working directory is set, relative names are opened from the process's current one.
    char current[4096];
    if (path.empty() && ::getcwd(current, sizeof current))
        path = current;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += fileName;
    return path;
}

// "maps/town/house.vdae" gives "maps/town", while "/a.txt" gives empty text because nothing
// precedes its slash.
core::stringc CFileSystem::getFileDir(const core::stringc& fileName) const
{
    std::size_t last = fileName.find_last_of("/\\");
    if (last == core::stringc::npos)
        return ".";
    return fileName.substr(0, last);
}

// Only the last dot starts the extension: "maps/town.v2.xml" without it gives "town.v2", and a
// name like ".profile" becomes empty.
core::stringc CFileSystem::getFileBasename(const core::stringc& fileName, bool keepExtension) const
{
    std::size_t last = fileName.find_last_of("/\\");
    core::stringc base = last == core::stringc::npos ? fileName : fileName.substr(last + 1);
    if (!keepExtension)
    {
        std::size_t dot = base.rfind('.');
        if (dot != core::stringc::npos)
            base.erase(dot);
    }
    return base;
}

IFileList* CFileSystem::createFileList() const
{
    return new CFileList();
}

// Archives are only asked for an entry index, without opening the entry. The nested look-up is not
// tried here.
bool CFileSystem::existFile(const char* fileName) const
{
    if (fileName == nullptr)
        return false;
    for (const std::vector<IFileArchive*>* list : {&m_zipArchives, &m_pakArchives, &m_folderArchives})
        for (IFileArchive* archive : *list)
            if (archive->findFile(fileName) >= 0)
                return true;
    // The disk is probed by a real open; the temporary pointer is the only holder, so the stream
    // closes again before the method returns.
    return open(fileName, "rb") != nullptr;
}

boost::intrusive_ptr<CFile> CFileSystem::open(const char* fileName, const char* mode)
{
    if (fileName == nullptr || *fileName == 0)
        return nullptr;
    core::stringc name(fileName);

    bool scrambled = false;
    if (!ObfuscationMap.empty())
    {
        core::stringc key = name;
        // The map's keys are plain relative names, so the name is brought to that form first:
        // "./textures\\a.png" becomes "textures/a.png". Only the copy in `key` changes; an
        // unmapped name is opened as given.
        if (key.size() >= 2 && key[0] == '.' && IsSeparator(key[1]))
            key.erase(0, 2);
        const core::stringc& wd = WorkingDirectory;
        if (!wd.empty() && key.compare(0, wd.size(), wd) == 0)
        {
            std::size_t drop = wd.size();
            // Also skips the separator after the directory: with "/game", the name "/game/a.png"
            // loses 6 characters and becomes "a.png".
            if (!IsSeparator(wd.back()) && drop < key.size())
                ++drop;
            key.erase(0, drop);
        }
        for (char& c : key)
            if (c == '\\')
                c = '/';
        auto found = ObfuscationMap.find(key);
        if (found != ObfuscationMap.end())
        {
            name = found->second;
            scrambled = true;
        }
    }

    // A "../" name too short to hold the save-file form "../../../data/" names no file. Longer
    // names are redirected only in that exact form; dropping its length from any other "../" name
    // would open a wrong file, so those stay relative.
    if (name.compare(0, 3, "../") == 0 && name.size() < kSavePrefixLength)
    {
        os::Printer::logf(ELL_ERROR, "No file: %s is shorter than a save-folder name", fileName);
        return nullptr;
    }
    // Tested after the map look-up, so a stored name that begins with the prefix is redirected to
    // the save folder as well.
    bool inSaveFolder = name.compare(0, kSavePrefixLength, kSavePrefix) == 0;
    if (inSaveFolder)
        name.erase(0, kSavePrefixLength);

    core::stringc path;
    // An empty working directory (none was ever set) leaves relative names to the process's current
    // directory rather than the disk's root.
    if (WorkingDirectory.empty() || WorkingDirectory[0] == '/')
        path = name;
    else
    {
        path = WorkingDirectory;
        path += '/';
        path += name;
    }
    if (path.size() > kMaxFullPath)
    {
        os::Printer::logf(ELL_ERROR, "File path too long (%u characters): %s",
                          static_cast<unsigned>(path.size()), fileName);
        return nullptr;
    }

    std::FILE* stream = OpenOnDisk(path, mode, inSaveFolder);
    if (!stream)
        return nullptr;
    return boost::intrusive_ptr<CFile>(new CFile(stream, path.c_str(), scrambled, inSaveFolder));
}

// Starts from the finished path, so the map and the save prefix are not applied a second time; the
// flags are copied because they can no longer be derived from that path.
boost::intrusive_ptr<CFile> CFileSystem::reopen(const CFile& file, const char* mode)
{
    std::FILE* stream = OpenOnDisk(file.m_fullPath, mode, file.m_inSaveFolder);
    if (!stream)
        return nullptr;
    return boost::intrusive_ptr<CFile>(
        new CFile(stream, file.m_fullPath.c_str(), file.m_scrambled, file.m_inSaveFolder));
}

void CFileSystem::setLookupTrace(bool on)
{
    s_lookupTrace = on;
}

bool CFileSystem::getLookupTrace()
{
    return s_lookupTrace;
}

void CFileSystem::setFolders(const char* dataFolder, const char* saveFolder)
{
    // Null becomes empty text, which `OpenOnDisk` treats as a folder that cannot be entered.
    DataFolder = dataFolder ? dataFolder : "";
    SaveFolder = saveFolder ? saveFolder : "";
}

bool CFileSystem::addObfuscationFileMap(const char* fileName, unsigned char key, const core::stringc& prefix)
{
    // The key is used as a divisor while descrambling, so zero must be refused.
    if (key == 0)
        return false;
    IReadFile* file = createAndOpenFile(fileName);
    if (!file)
        return false;
    const long size = file->getSize();
    const std::size_t markerLength = sizeof(MapEndMarker) - 1;
    if (size < static_cast<long>(markerLength))
    {
        file->drop();
        return false;
    }
    std::vector<unsigned char, core::SAllocator<unsigned char, 0>> text(static_cast<std::size_t>(size) + 1);
    const int got = file->read(text.data(), static_cast<unsigned int>(size));
    file->drop();
    if (got != size)
    {
        os::Printer::logf(ELL_ERROR, "Short read of the file-name map %s", fileName);
        return false;
    }

    // Descramble with a running key that depends on the last three plain bytes.
    int k = key;
    signed char history[3] = {0, 0, 0};
    // Each byte's key depends on the bytes before it, so the text can only be decoded from the
    // start and in order. With key 10, a first byte of 75 gives 65; then r = (32 * 1) % 10 = 2 and
    // t = 65 / 3 - 2 + 10 = 29, the key for the second byte.
    for (long i = 0; i < size; ++i)
    {
        int c = static_cast<signed char>(text[i]) - k;
        if (c < 0)
            c += 256;
        const unsigned char plain = static_cast<unsigned char>(c & 0xFF);
        text[i] = plain;
        history[i % 3] = static_cast<signed char>(plain);
        // Uses `c`, not `plain`: `c` can still be negative after adding 256, and the two would
        // then give different keys.
        const int r = ((c / 2) * (c % 2)) % key;
        const int t = (history[0] + history[1] + history[2]) / 3 + static_cast<int>(i % 3 - 1) * r + k;
        k = t % 256;
        // The remainder keeps the sign of `t`, so a negative one is lifted back into 0 to 255.
        if (k < 0)
            k += 256;
    }

    const std::size_t end = static_cast<std::size_t>(size) - markerLength;
    // Doubles as a check of the key, since text decoded with the wrong one is not expected to end
    // in the marker. No entry has been added yet, so a refusal leaves the map unchanged.
    if (std::memcmp(text.data() + end, MapEndMarker, markerLength) != 0)
        return false;

    const char* plainText = reinterpret_cast<const char*>(text.data());
    std::size_t begin = 0;
    while (begin < end)
    {
        const void* colonAt = std::memchr(plainText + begin, ':', end - begin);
        if (!colonAt)
            break;
        const std::size_t colon = static_cast<const char*>(colonAt) - plainText;
        const void* lineEndAt = std::memchr(plainText + colon + 1, '\n', end - colon - 1);
        const std::size_t lineEnd = lineEndAt ? static_cast<const char*>(lineEndAt) - plainText : end;
        core::stringc stored(plainText + begin, colon - begin);
        core::stringc logical(plainText + colon + 1, lineEnd - colon - 1);
        // With prefix "data/", the line "a7.bin:textures/a.png" maps "textures/a.png" to
        // "data/a7.bin". A repeated logical name takes the latest entry, also across maps.
        ObfuscationMap[logical] = prefix + stored;
        begin = lineEnd + 1;
    }
    return true;
}

IXMLReader* CFileSystem::createXMLReader(const char* fileName)
{
    IReadFile* file = createAndOpenFile(fileName);
    if (!file)
        return nullptr;
    IXMLReader* reader = createXMLReader(file);
    // Gives up the reference from the open; from here on the file lives only as long as the reader
    // holds it.
    file->drop();
    return reader;
}

IXMLReader* CFileSystem::createXMLReader(IReadFile* file)
{
    return file ? createIXMLReader(file) : nullptr;
}

IXMLReaderUTF8* CFileSystem::createXMLReaderUTF8(const char* fileName)
{
    IReadFile* file = createAndOpenFile(fileName);
    if (!file)
        return nullptr;
    IXMLReaderUTF8* reader = createXMLReaderUTF8(file);
    file->drop();
    return reader;
}

IXMLReaderUTF8* CFileSystem::createXMLReaderUTF8(IReadFile* file)
{
    return file ? createIXMLReaderUTF8(file) : nullptr;
}

IXMLWriter* CFileSystem::createXMLWriter(const char* fileName)
{
    // Opened without append, as the writer produces a whole new document.
    IWriteFile* file = createAndWriteFile(fileName, false);
    if (!file)
        return nullptr;
    IXMLWriter* writer = createXMLWriter(file);
    file->drop();
    return writer;
}

IXMLWriter* CFileSystem::createXMLWriter(IWriteFile* file)
{
    return new CXMLWriter(file);
}

IAttributes* CFileSystem::createEmptyAttributes(video::IVideoDriver* driver)
{
    return new CAttributes(driver);
}

IFileSystem* createFileSystem()
{
    // The object starts with a reference count of 0, so the caller has to grab it before any drop.
    return new CFileSystem();
}

} // namespace io
} // namespace vitrel
