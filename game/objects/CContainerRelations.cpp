/*
 * Reads the two integers of a relation entry, 8 bytes whatever their values.
 */
#include "game/objects/CContainerRelations.h"

#include "game/objects/CRecordReader.h"

bool CContainerRelations::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerRelations");
    reader.Read(m_value1);
    reader.Read(m_value2);
    return reader.Ok();
}
