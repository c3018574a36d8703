/*
 * Loads a soldier's AI setup: automaton and mood, cover and aim settings, team relations, then the
 * weapons.
 */
#include "game/objects/CComponentSoldierAI.h"

#include "game/objects/CRecordReader.h"

bool CComponentSoldierAI::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentSoldierAI");
    reader.Read(m_automaton);
    reader.Read(m_automatonOn);
    reader.Read(m_canFall);
    reader.Read(m_mood);
    reader.Read(m_coverRadius);
    reader.Read(m_value1);
    reader.Read(m_name1);
    reader.Read(m_value2);
    reader.Read(m_value3);
    reader.Read(m_name2);
    reader.Read(m_waypointRun);
    reader.Read(m_aimSpread1);
    reader.Read(m_aimSpread2);
    reader.Read(m_forceCover);
    reader.Read(m_startState);
    reader.Read(m_team);
    // The relations lie in the middle of the record, so the names and weapon fields after them are
    // reached only once the whole list is read.
    reader.ReadList(m_relations);
    reader.Read(m_name3);
    reader.Read(m_name4);
    reader.Read(m_weaponVariation);
    // Kept as read: the fallback to template 9074 is not applied here, so this field can still
    // hold 0 or a negative id.
    reader.Read(m_primaryWeapon);
    reader.Read(m_value4);
    reader.Read(m_secondaryWeapon);
    reader.Read(m_value5);
    reader.Read(m_option);
    return reader.Ok();
}
