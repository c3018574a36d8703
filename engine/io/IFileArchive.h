#pragma once

#include "engine/core/IReferenceCounted.h"

namespace vitrel
{
namespace io
{

class IReadFile;

/// A mounted archive as the file system asks it: zip and pak archives, and folders of the disk.
class IFileArchive : public IReferenceCounted
{
public:
    /// A new read file for `fileName` (one reference owned by the caller), or null when the archive
    /// does not hold it.
    virtual IReadFile* openFile(const char* fileName) = 0;
    /// 0 or more when the archive holds `fileName`, else -1.
    virtual int findFile(const char* fileName) = 0;
    /// The name `removeFileArchive` matches: the archive file's name, or the stored folder name of a
    /// folder archive (ending in a separator).
    virtual const char* getArchiveName() const = 0;
    /// Drops read handles that no open entry needs and returns how many; 0 for archives that pool none.
    virtual int releaseUnusedPoolHandles() { return 0; }
};

} // namespace io
} // namespace vitrel
