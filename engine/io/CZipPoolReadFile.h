#pragma once

#include "engine/io/CLimitReadFile.h"

#include <cstdint>

namespace vitrel
{
namespace io
{

class CZipReader;

/// A window onto one of a zip reader's pooled read handles. It keeps its reader alive and gives its
/// handle back to the pool when it goes.
class CZipPoolReadFile : public CLimitReadFile
{
public:
    /// A window over the next `size` bytes of `handle` (grabbed, not cloned), holding `owner`.
    CZipPoolReadFile(CZipReader* owner, std::int32_t slot, IReadFile* handle, long size, const char* name,
                     const char* fullPath);
    ~CZipPoolReadFile() override;

private:
    CZipReader* m_owner;
    std::int32_t m_slot;
};

} // namespace io
} // namespace vitrel
