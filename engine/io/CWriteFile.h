#pragma once

#include "engine/core/vitrelString.h"
#include "engine/io/CFile.h"
#include "engine/io/IWriteFile.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace io
{

/// A write file on the disk, opened through the file system's disk open (mode "ab" with `append`,
/// else "wb", which empties an existing file).
class CWriteFile : public IWriteFile
{
public:
    CWriteFile(const char* fileName, bool append);

    /// Writes with fwrite; 0 without a handle.
    int write(const void* buffer, unsigned int sizeToWrite) override;
    void flush() override;
    bool seek(long position, bool relative = false) override;
    long getPos() const override;
    const char* getFileName() const override { return m_fileName.c_str(); }
    const char* getFullPath() const override;

    bool isOpen() const { return m_handle != nullptr; }

private:
    core::stringc m_fileName;
    boost::intrusive_ptr<CFile> m_handle;
};

/// A new disk write file, or null when it cannot be opened.
IWriteFile* createWriteFile(const char* fileName, bool append);

} // namespace io
} // namespace vitrel
