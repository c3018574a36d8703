#pragma once

#include "engine/core/IReferenceCounted.h"

namespace vitrel
{
namespace io
{

class IReadFile;

/// Completion of an asynchronous read: the byte count, 1 when nothing was read (else 0), the file
/// that read, and the caller's data.
using ReadFileCallback = void (*)(int count, int nothingRead, IReadFile* file, void* userData);

/// A file opened for reading: on the disk, in memory, or a window onto another file. Created with one
/// reference owned by the caller; a file keeps alive whatever it reads from.
class IReadFile : public IReferenceCounted
{
public:
    /// Copies up to `sizeToRead` bytes from the position into `buffer`, advances by the count and
    /// returns it (0 at the end or without data).
    virtual int read(void* buffer, unsigned int sizeToRead) = 0;
    /// Reads at the current position; see the positioned form.
    virtual bool readAsync(void* buffer, unsigned int size, ReadFileCallback callback, void* userData) = 0;
    /// Moves to `position`, reads and reports through `callback`; true when the request was taken.
    /// File types without asynchronous reading take the request and never call back.
    virtual bool readAsync(void* buffer, unsigned int size, long position, ReadFileCallback callback,
                           void* userData) = 0;
    /// Moves to `position`, or by it when `relative`; false (position unchanged) when refused.
    virtual bool seek(long position, bool relative = false) = 0;
    /// An independent file over the same data, one reference owned by the caller; it starts at this
    /// file's position with `keepPosition`, else at 0. Null when the data cannot be reopened.
    virtual IReadFile* clone(bool keepPosition) const = 0;
    virtual long getSize() const = 0;
    virtual long getPos() const = 0;
    /// The name the file was asked for.
    virtual const char* getFileName() const = 0;
    /// Where the file was found.
    virtual const char* getFullPath() const = 0;
    /// The whole content when it lies in memory (the current position is stored through `position`
    /// when not null); null otherwise.
    virtual void* getBuffer(long* position) { return nullptr; }
    virtual void* getExternalBuffer(const char* name, long* size) { return nullptr; }
    virtual bool isAllInMemory() const { return false; }
};

} // namespace io
} // namespace vitrel
