/*
 * Reads a name and then its value, the order the stream stores them in.
 */
#include "game/objects/CContainerAnimation.h"

#include "game/objects/CRecordReader.h"

bool CContainerAnimation::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerAnimation");
    reader.Read(m_name);
    reader.Read(m_value);
    return reader.Ok();
}
