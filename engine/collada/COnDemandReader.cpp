/*
 * Reads byte ranges of a file at once, within the call; the callback form wraps the plain one and
 * returns the same result it reports.
 */
#include "engine/collada/COnDemandReader.h"

#include "engine/io/IReadFile.h"

namespace vitrel
{
namespace collada
{

COnDemandReader::COnDemandReader(io::IReadFile* file) : m_file(file)
{
    if (m_file)
        m_file->grab();
}

COnDemandReader::~COnDemandReader()
{
    if (m_file)
        m_file->drop();
}

int COnDemandReader::read(int size, int offset, void* buffer)
{
    // A negative size is refused before the cast below, which would turn -1 into 4294967295.
    if (!m_file || size < 0 || offset < 0 || !m_file->seek(offset, false))
        return 0;
    return m_file->read(buffer, static_cast<unsigned int>(size));
}

int COnDemandReader::read(int size, int offset, void* buffer, Callback callback, void* user)
{
    const int result = read(size, offset, buffer);
    if (callback)
        callback(result, offset, buffer, user);
    return result;
}

} // namespace collada
} // namespace vitrel
