#pragma once

#include "engine/io/CZipReader.h"

namespace vitrel
{
namespace io
{

class IFileSystem;

/// A folder of the disk presented like an archive: every asked name is opened on the disk below the
/// folder, afresh on each request. Nothing is opened when it is built.
class CUnZipReader : public CZipReader
{
public:
    /// The folder path is `folder` with "/" appended unless it ends in '/' or '\\'. The case and path
    /// settings are kept as options but change nothing for a folder.
    CUnZipReader(IFileSystem* fileSystem, const char* folder, bool ignoreCase, bool ignorePaths);

    /// The disk file folder path + `name`, named `name`; null when it cannot be opened.
    IReadFile* openFile(const char* name) override;
    /// 1 when the file opens, else -1 (not an index).
    int findFile(const char* name) override;
    const char* getArchiveName() const override { return m_folderPath.c_str(); }

private:
    core::stringc m_folderPath;
};

} // namespace io
} // namespace vitrel
