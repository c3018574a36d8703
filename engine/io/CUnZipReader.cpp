/*
 * Serves files from a disk folder by joining the folder path and the asked name. findFile goes
 * through openFile and drops the file at once, so each lookup costs a real open.
 */
#include "engine/io/CUnZipReader.h"

#include "engine/io/CUnzipReadFile.h"

namespace vitrel
{
namespace io
{

CUnZipReader::CUnZipReader(IFileSystem* fileSystem, const char* folder, bool ignoreCase, bool ignorePaths)
    : CZipReader(ignoreCase, ignorePaths), m_folderPath(folder ? folder : "")
{
    if (m_folderPath.empty() || (m_folderPath.back() != '/' && m_folderPath.back() != '\\'))
        m_folderPath += '/';
}

IReadFile* CUnZipReader::openFile(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const core::stringc path = m_folderPath + name;
    CUnzipReadFile* file = new CUnzipReadFile(path.c_str(), name);
    if (!file->isOpen())
    {
        // The object exists even when the disk open failed, so it has to be released here.
        file->drop();
        return nullptr;
    }
    return file;
}

int CUnZipReader::findFile(const char* name)
{
    IReadFile* file = openFile(name);
    if (!file)
        return -1;
    file->drop();
    return 1;
}

} // namespace io
} // namespace vitrel
