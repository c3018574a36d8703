/*
 * Loads the level-wide settings in stream order and gives access to the ammunition set a level
 * starts with.
 */
#include "game/objects/CComponentLevelProperties.h"

#include "game/objects/CRecordReader.h"

bool CComponentLevelProperties::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentLevelProperties");
    reader.Read(m_value);
    reader.Read(m_fogColor);
    reader.Read(m_fogStart);
    reader.Read(m_fogEnd);
    reader.Read(m_fadeNear);
    reader.Read(m_fadeFar);
    reader.Read(m_name);
    reader.ReadList(m_sounds);
    reader.ReadList(m_ambients);
    reader.Read(m_startingWeapons);
    reader.ReadList(m_ammunition);
    reader.ReadList(m_weaponVariations);
    reader.ReadList(m_zoneGroups);
    reader.Read(m_debugCollision);
    reader.Read(m_values);
    return reader.Ok();
}

const CContainerAmmo* CComponentLevelProperties::GetStartingAmmunition() const
{
    // Points into m_ammunition, so the result is valid until that vector changes, for instance
    // through another Load, or this object is destroyed.
    return m_ammunition.empty() ? nullptr : &m_ammunition.front();
}
