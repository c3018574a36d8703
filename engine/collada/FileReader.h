#pragma once

namespace vitrel
{
namespace res
{

/// A sequential source of a resource image for the streamed load.
class FileReader
{
public:
    virtual ~FileReader() = default;
    /// The current position.
    virtual long tell() = 0;
    /// Reads up to `count` bytes at the position and advances; the number read.
    virtual unsigned int read(void* buffer, unsigned int count) = 0;
    /// Moves to `offset`, or by it when `relative`; false when refused.
    virtual bool seek(long offset, bool relative) = 0;
    /// The total size in bytes.
    virtual long getSize() = 0;
    /// What is read, for log lines; "" when it has no name.
    virtual const char* getName() const { return ""; }
};

} // namespace res
} // namespace vitrel
