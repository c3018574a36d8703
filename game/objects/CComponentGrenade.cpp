/*
 * Loads grenade settings, mixing single values with a fixed array of three integers, and ends with
 * the list of sounds.
 */
#include "game/objects/CComponentGrenade.h"

#include "game/objects/CRecordReader.h"

bool CComponentGrenade::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentGrenade");
    reader.Read(m_value1);
    reader.Read(m_value2);
    reader.Read(m_values);
    reader.Read(m_option);
    reader.Read(m_value3);
    reader.Read(m_name1);
    reader.Read(m_name2);
    reader.ReadList(m_sounds);
    return reader.Ok();
}
