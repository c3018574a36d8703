/*
 * Reads the threshold before the object; both are integers, so swapped reads would go unnoticed.
 */
#include "game/objects/CContainerItemsToDrop.h"

#include "game/objects/CRecordReader.h"

bool CContainerItemsToDrop::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CContainerItemsToDrop");
    reader.Read(m_threshold);
    reader.Read(m_object);
    return reader.Ok();
}
