#pragma once

#include "engine/core/vitrelString.h"
#include "engine/io/CFile.h"
#include "engine/io/IReadFile.h"

#include <boost/intrusive_ptr.hpp>

namespace vitrel
{
namespace io
{

/// A read file on the disk. It opens through the file system's disk open, so the file-name map, the
/// save-folder redirection and the working directory apply. A file found through the map has its
/// first four bytes stored scrambled; reads undo that.
class CReadFile : public IReadFile
{
public:
    /// Opens `fileName` for reading; the object exists even when the open failed (no handle).
    CReadFile(const char* fileName, bool scrambled);

    /// Reads with fread; 0 without a handle.
    int read(void* buffer, unsigned int sizeToRead) override;
    /// Disk files take the request and neither read nor call back.
    bool readAsync(void* buffer, unsigned int size, ReadFileCallback callback, void* userData) override;
    bool readAsync(void* buffer, unsigned int size, long position, ReadFileCallback callback,
                   void* userData) override;
    bool seek(long position, bool relative = false) override;
    /// A new file opened afresh on the same disk file, with its own stream (null when the reopen fails).
    IReadFile* clone(bool keepPosition) const override;
    long getSize() const override { return m_size; }
    long getPos() const override;
    const char* getFileName() const override { return m_fileName.c_str(); }
    const char* getFullPath() const override;

    /// True when the open succeeded.
    bool isOpen() const { return m_handle != nullptr; }

protected:
    /// Adopts an already opened handle.
    CReadFile(const char* fileName, boost::intrusive_ptr<CFile> handle);
    void measure();

    boost::intrusive_ptr<CFile> m_handle;
    long m_size = 0;
    core::stringc m_fileName;
    bool m_scrambled = false;
};

/// A new disk read file, or null when it cannot be opened.
IReadFile* createReadFile(const char* fileName);

} // namespace io
} // namespace vitrel
