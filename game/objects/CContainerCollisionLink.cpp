/*
 * Reads a collision link, the variable-length name ahead of the 4-byte value.
 */
#include "game/objects/CContainerCollisionLink.h"

#include "game/objects/CRecordReader.h"

bool CContainerCollisionLink::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerCollisionLink");
    reader.Read(m_name);
    reader.Read(m_value);
    return reader.Ok();
}
