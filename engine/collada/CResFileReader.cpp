/*
 * Passes position, seek and size calls straight to the engine file and adjusts two results: a
 * failed read counts as zero bytes, and a null name becomes empty.
 */
#include "engine/collada/CResFileReader.h"

#include "engine/io/IReadFile.h"

namespace vitrel
{
namespace collada
{

long CResFileReader::tell()
{
    return m_file->getPos();
}

unsigned int CResFileReader::read(void* buffer, unsigned int count)
{
    const int done = m_file->read(buffer, count);
    // Converted directly, −1 would become a huge unsigned count.
    return done > 0 ? static_cast<unsigned int>(done) : 0;
}

bool CResFileReader::seek(long offset, bool relative)
{
    return m_file->seek(offset, relative);
}

long CResFileReader::getSize()
{
    return m_file->getSize();
}

const char* CResFileReader::getName() const
{
    const char* name = m_file->getFileName();
    return name ? name : "";
}

} // namespace collada
} // namespace vitrel
