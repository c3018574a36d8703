/*
 * Reads a string followed by one value; swapping the two reads would misplace both.
 */
#include "game/objects/CContainerAnimation__.h"

#include "game/objects/CRecordReader.h"

bool CContainerAnimation__::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerAnimation__");
    reader.Read(m_name);
    reader.Read(m_value);
    return reader.Ok();
}
