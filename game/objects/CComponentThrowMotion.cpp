/*
 * Loads seven single values in the order float, int, three floats, two ints; the field types have
 * to match that layout.
 */
#include "game/objects/CComponentThrowMotion.h"

#include "game/objects/CRecordReader.h"

bool CComponentThrowMotion::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentThrowMotion");
    reader.Read(m_value1);
    reader.Read(m_value2);
    reader.Read(m_value3);
    reader.Read(m_value4);
    reader.Read(m_value5);
    reader.Read(m_value6);
    reader.Read(m_value7);
    return reader.Ok();
}
