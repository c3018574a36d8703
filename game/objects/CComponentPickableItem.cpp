/*
 * Loads a pickable item: type, weapon and icon numbers, names, amounts and the pick-up radius.
 */
#include "game/objects/CComponentPickableItem.h"

#include "game/objects/CRecordReader.h"

bool CComponentPickableItem::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentPickableItem");
    reader.Read(m_pickableType);
    reader.Read(m_weaponType);
    reader.Read(m_ammunitionKind);
    reader.Read(m_weapon);
    reader.Read(m_icon);
    reader.Read(m_name1);
    reader.Read(m_name2);
    reader.Read(m_amount);
    reader.Read(m_value);
    reader.Read(m_radius);
    // The names are not contiguous in the stream: two come before the amount, and these three
    // follow the radius.
    reader.Read(m_name3);
    reader.Read(m_name4);
    reader.Read(m_name5);
    return reader.Ok();
}
