/*
 * Layers a list of mounted archives over the engine's own file lookup. createAndOpenFile rewrites
 * the name, then customCreateAndOpenFile asks the readers in m_customArchives and falls back to
 * the base class. Mounting opens the archive along the same path, so one archive can lie inside
 * another mounted earlier. The list owns one reference to each reader, given back on removal or
 * destruction.
 */
#include "engine/io/CCustomFileSystem.h"

#include "engine/io/CCustomPakReader.h"
#include "engine/io/IReadFile.h"

#include <cstring>

using vitrel::core::stringc;
using vitrel::io::IReadFile;

CCustomFileSystem::~CCustomFileSystem()
{
    for (CCustomPakReader* archive : m_customArchives)
        archive->drop();
    m_customArchives.clear();
}

stringc CCustomFileSystem::rewriteTextureName(const char* fileName)
{
    stringc name(fileName);
    static const char* const kTextureExtensions[] = {".psd", ".tga", ".TGA", ".dds", ".pvx"};
    // The order of the list decides, not the position in the name: "a.dds.tga" matches ".tga"
    // before ".dds" is tried and becomes "a.dds.pvr".
    for (const char* extension : kTextureExtensions)
    {
        const std::size_t at = name.find(extension);
        if (at != stringc::npos)
        {
            name.replace(at, stringc::npos, ".pvr");
            break;
        }
    }
    return name;
}

IReadFile* CCustomFileSystem::createAndOpenFile(const char* fileName)
{
    if (fileName == nullptr)
        return nullptr;
    return customCreateAndOpenFile(rewriteTextureName(fileName).c_str());
}

IReadFile* CCustomFileSystem::customCreateAndOpenFile(const char* fileName)
{
    // A null also comes back for an entry that was found but could not be served, so the search
    // then goes on to later archives and the engine.
    for (CCustomPakReader* archive : m_customArchives)
        if (IReadFile* file = archive->openFile(fileName))
            return file;
    return CFileSystem::createAndOpenFile(fileName);
}

bool CCustomFileSystem::addCustomPakArchive(const char* fileName, bool ignoreCase, bool ignorePaths)
{
    IReadFile* file = createAndOpenFile(fileName);
    if (!file)
        return false;
    m_customArchives.push_back(new CCustomPakReader(file, ignoreCase, ignorePaths));
    // The reader took its own reference in its constructor, so the one from opening is given up
    // here.
    file->drop();
    return true;
}

bool CCustomFileSystem::removeFileArchive(const char* fileName)
{
    if (fileName == nullptr)
        return false;
    for (auto it = m_customArchives.rbegin(); it != m_customArchives.rend(); ++it)
    {
        IReadFile* file = (*it)->getArchiveFile();
        if (file && std::strcmp(file->getFileName(), fileName) == 0)
        {
            (*it)->drop();
            // A reverse iterator's base() points one past its element, so the step forward is
            // needed to erase the matched reader: for the last of three, base() is the end and
            // std::next(it).base() is index 2.
            m_customArchives.erase(std::next(it).base());
            return true;
        }
    }
    return CFileSystem::removeFileArchive(fileName);
}

stringc CCustomFileSystem::getAbsolutePath(const stringc& fileName) const
{
    return CFileSystem::getAbsolutePath(fileName);
}

bool CCustomFileSystem::existFile(const char* fileName) const
{
    if (fileName == nullptr)
        return false;
    for (CCustomPakReader* archive : m_customArchives)
        if (archive->findFile(fileName) != -1)
            return true;
    return CFileSystem::existFile(fileName);
}
