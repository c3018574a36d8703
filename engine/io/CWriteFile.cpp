#include "engine/io/CWriteFile.h"

#include "engine/io/CFileSystem.h"

namespace vitrel
{
namespace io
{

CWriteFile::CWriteFile(const char* fileName, bool append) : m_fileName(fileName ? fileName : "")
{
    if (m_fileName.empty())
        return;
    m_handle = CFileSystem::open(m_fileName.c_str(), append ? "ab" : "wb");
    // A new write file stands at the start of its stream in either mode; some C libraries place
    // an append stream at its end until the first write. Writes in append mode still go to the end.
    if (m_handle && append)
        std::fseek(m_handle->m_stream, 0, SEEK_SET);
}

int CWriteFile::write(const void* buffer, unsigned int sizeToWrite)
{
    if (!m_handle || buffer == nullptr)
        return 0;
    return static_cast<int>(std::fwrite(buffer, 1, sizeToWrite, m_handle->m_stream));
}

void CWriteFile::flush()
{
    if (m_handle)
        std::fflush(m_handle->m_stream);
}

bool CWriteFile::seek(long position, bool relative)
{
    if (!m_handle)
        return false;
    return std::fseek(m_handle->m_stream, position, relative ? SEEK_CUR : SEEK_SET) == 0;
}

long CWriteFile::getPos() const
{
    return m_handle ? std::ftell(m_handle->m_stream) : 0;
}

const char* CWriteFile::getFullPath() const
{
    return m_handle ? m_handle->m_fullPath.c_str() : "";
}

IWriteFile* createWriteFile(const char* fileName, bool append)
{
    CWriteFile* file = new CWriteFile(fileName, append);
    if (!file->isOpen())
    {
        file->drop();
        return nullptr;
    }
    return file;
}

} // namespace io
} // namespace vitrel
