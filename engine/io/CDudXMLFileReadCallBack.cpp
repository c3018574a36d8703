/*
 * Adapts an engine read file to the XML reader's callback interface, answering for a null file as
 * well.
 */
#include "engine/io/CDudXMLFileReadCallBack.h"

#include "engine/io/IReadFile.h"

namespace vitrel
{
namespace io
{

CDudXMLFileReadCallBack::CDudXMLFileReadCallBack(IReadFile* file) : m_file(file)
{
    if (m_file)
        m_file->grab();
}

CDudXMLFileReadCallBack::~CDudXMLFileReadCallBack()
{
    if (m_file)
        m_file->drop();
}

int CDudXMLFileReadCallBack::read(void* buffer, int sizeToRead)
{
    // A negative size would turn into a huge unsigned count in the cast below.
    if (!m_file || sizeToRead <= 0)
        return 0;
    return m_file->read(buffer, static_cast<unsigned int>(sizeToRead));
}

long CDudXMLFileReadCallBack::getSize()
{
    // -1 tells a missing file from an empty one, whose size is 0.
    return m_file ? m_file->getSize() : -1;
}

} // namespace io
} // namespace vitrel
