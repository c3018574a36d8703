#pragma once

#include "engine/core/vitrelString.h"
#include "engine/io/IReadFile.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace vitrel
{
namespace io
{

/// A read file over a block of memory that somebody else filled. The block is never copied. With
/// ownership the block is shared by the file and all its clones and released (global operator
/// delete) with the last of them; without, the caller keeps it alive as long as any of them.
class CMemoryReadFile : public IReadFile
{
public:
    CMemoryReadFile(void* memory, long size, const char* name, bool takeOwnership);

    /// Copies min(count, size - position) bytes; a count of 2^31 or more copies nothing.
    int read(void* buffer, unsigned int count) override;
    /// Reads at once and calls back with this file.
    bool readAsync(void* buffer, unsigned int count, ReadFileCallback callback, void* userData) override;
    bool readAsync(void* buffer, unsigned int count, long offset, ReadFileCallback callback,
                   void* userData) override;
    /// Targets from 0 to the size (inclusive) are taken; anything else is refused.
    bool seek(long position, bool relative = false) override;
    IReadFile* clone(bool keepPosition) const override;
    long getSize() const override { return m_size; }
    long getPos() const override { return m_position; }
    const char* getFileName() const override { return m_name.c_str(); }
    const char* getFullPath() const override { return m_name.c_str(); }
    /// The block's first byte (not the byte at the position).
    void* getBuffer(long* position) override;
    bool isAllInMemory() const override { return true; }

private:
    CMemoryReadFile(const CMemoryReadFile& other, bool keepPosition);

    unsigned char* m_block;
    boost::shared_ptr<char> m_blockOwner;
    std::int32_t m_size;
    std::int32_t m_position = 0;
    core::stringc m_name;
};

/// A new memory read file (one reference, owned by the caller).
IReadFile* createMemoryReadFile(void* memory, long size, const char* name, bool takeOwnership);

} // namespace io
} // namespace vitrel
