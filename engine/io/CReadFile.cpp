#include "engine/io/CReadFile.h"

#include "engine/io/CFileSystem.h"

#include <climits>

namespace vitrel
{
namespace io
{

namespace
{

// The first bytes of a scrambled file are stored with (offset + 1) added to each.
const long kScrambledBytes = 4;

} // namespace

CReadFile::CReadFile(const char* fileName, bool scrambled)
    : m_fileName(fileName ? fileName : ""), m_scrambled(scrambled)
{
    if (m_fileName.empty())
        return;
    m_handle = CFileSystem::open(m_fileName.c_str(), "rb");
    measure();
}

CReadFile::CReadFile(const char* fileName, boost::intrusive_ptr<CFile> handle)
    : m_handle(std::move(handle)), m_fileName(fileName ? fileName : "")
{
    measure();
}

void CReadFile::measure()
{
    if (!m_handle)
        return;
    std::FILE* stream = m_handle->m_stream;
    std::fseek(stream, 0, SEEK_END);
    long size = std::ftell(stream);
    std::fseek(stream, 0, SEEK_SET);
    // Positions are 32-bit quantities throughout the engine.
    m_size = size < 0 ? 0 : (size > INT_MAX ? INT_MAX : size);
    m_scrambled = m_handle->m_scrambled && m_size >= kScrambledBytes;
}

int CReadFile::read(void* buffer, unsigned int sizeToRead)
{
    if (!m_handle || buffer == nullptr)
        return 0;
    long start = std::ftell(m_handle->m_stream);
    std::size_t count = std::fread(buffer, 1, sizeToRead, m_handle->m_stream);
    if (m_scrambled && start >= 0 && start < kScrambledBytes)
    {
        // Only bytes actually read are corrected, so a file read in any pieces comes out the same.
        unsigned char* bytes = static_cast<unsigned char*>(buffer);
        std::size_t n = static_cast<std::size_t>(kScrambledBytes - start);
        if (n > count)
            n = count;
        for (std::size_t j = 0; j < n; ++j)
            bytes[j] = static_cast<unsigned char>(bytes[j] - (start + static_cast<long>(j) + 1));
    }
    return static_cast<int>(count);
}

bool CReadFile::readAsync(void* buffer, unsigned int size, ReadFileCallback callback, void* userData)
{
    return readAsync(buffer, size, getPos(), callback, userData);
}

bool CReadFile::readAsync(void* buffer, unsigned int size, long position, ReadFileCallback callback,
                          void* userData)
{
    return true;
}

bool CReadFile::seek(long position, bool relative)
{
    if (!m_handle)
        return false;
    return std::fseek(m_handle->m_stream, position, relative ? SEEK_CUR : SEEK_SET) == 0;
}

long CReadFile::getPos() const
{
    return m_handle ? std::ftell(m_handle->m_stream) : 0;
}

const char* CReadFile::getFullPath() const
{
    return m_handle ? m_handle->m_fullPath.c_str() : "";
}

IReadFile* CReadFile::clone(bool keepPosition) const
{
    // A file that vanished from the disk since this one was opened gives a clone without a handle:
    // it reads nothing, but callers always get a file back.
    CReadFile* file = new CReadFile(getFullPath(), m_handle ? CFileSystem::reopen(*m_handle, "rb") : nullptr);
    file->m_scrambled = m_scrambled;
    if (keepPosition)
        file->seek(getPos(), false);
    return file;
}

IReadFile* createReadFile(const char* fileName)
{
    CReadFile* file = new CReadFile(fileName, false);
    if (!file->isOpen())
    {
        file->drop();
        return nullptr;
    }
    return file;
}

} // namespace io
} // namespace vitrel
