/*
 * Reads one ambient entry; an empty name still takes 2 bytes, giving 2+4+4 = 10.
 */
#include "game/objects/CContainerAmbient.h"

#include "game/objects/CRecordReader.h"

bool CContainerAmbient::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerAmbient");
    reader.Read(m_name);
    reader.Read(m_value1);
    reader.Read(m_value2);
    return reader.Ok();
}
