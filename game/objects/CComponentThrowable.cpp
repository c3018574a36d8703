/*
 * Loads a record that consists of one field, m_flag.
 */
#include "game/objects/CComponentThrowable.h"

#include "game/objects/CRecordReader.h"

bool CComponentThrowable::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentThrowable");
    reader.Read(m_flag);
    return reader.Ok();
}
