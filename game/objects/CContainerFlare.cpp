/*
 * Loads one flare; the flag takes a single byte, so the smallest record is 2+1+4+4 = 11.
 */
#include "game/objects/CContainerFlare.h"

#include "game/objects/CRecordReader.h"

bool CContainerFlare::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerFlare");
    reader.Read(m_texture);
    reader.Read(m_flag);
    reader.Read(m_value1);
    reader.Read(m_value2);
    return reader.Ok();
}
