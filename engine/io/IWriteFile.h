#pragma once

#include "engine/core/IReferenceCounted.h"

namespace vitrel
{
namespace io
{

/// A file opened for writing. Created with one reference owned by the caller.
class IWriteFile : public IReferenceCounted
{
public:
    /// Writes `sizeToWrite` bytes and returns the count written (0 without a data sink).
    virtual int write(const void* buffer, unsigned int sizeToWrite) = 0;
    virtual void flush() = 0;
    /// Moves to `position`, or by it when `relative`; false when refused.
    virtual bool seek(long position, bool relative = false) = 0;
    virtual long getPos() const = 0;
    virtual const char* getFileName() const = 0;
    virtual const char* getFullPath() const = 0;
};

} // namespace io
} // namespace vitrel
