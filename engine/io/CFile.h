#pragma once

#include "engine/core/vitrelString.h"

#include <cstdint>
#include <cstdio>

namespace vitrel
{
namespace io
{

/// One stream opened on the disk, shared through intrusive pointers by the files that read or write
/// it; the last holder closes the stream.
class CFile
{
public:
    CFile(std::FILE* stream, const char* fullPath, bool scrambled, bool inSaveFolder)
        : m_stream(stream), m_fullPath(fullPath), m_scrambled(scrambled), m_inSaveFolder(inSaveFolder)
    {
    }
    ~CFile()
    {
        if (m_stream)
            std::fclose(m_stream);
    }
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    std::int32_t m_referenceCounter = 0;
    std::FILE* m_stream;
    /// The path handed to fopen.
    core::stringc m_fullPath;
    /// Found through the file-name map: the first four bytes are stored scrambled.
    bool m_scrambled;
    /// Opened in the save folder: the full path is relative to that folder, not to the data folder.
    bool m_inSaveFolder;
};

inline void intrusive_ptr_add_ref(CFile* file)
{
    ++file->m_referenceCounter;
}

inline void intrusive_ptr_release(CFile* file)
{
    if (--file->m_referenceCounter == 0)
        delete file;
}

} // namespace io
} // namespace vitrel
