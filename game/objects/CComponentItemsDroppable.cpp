/*
 * Loads drop settings, the flag that chooses the source before the list itself.
 */
#include "game/objects/CComponentItemsDroppable.h"

#include "game/objects/CRecordReader.h"

bool CComponentItemsDroppable::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentItemsDroppable");
    reader.Read(m_useList);
    reader.ReadList(m_items);
    return reader.Ok();
}
