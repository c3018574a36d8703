/*
 * Loads an actor's targeting flags, its list of hit bodies and its blood effects.
 */
#include "game/objects/CComponentTargetable.h"

#include "game/objects/CRecordReader.h"

bool CComponentTargetable::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentTargetable");
    reader.Read(m_startEnabled);
    reader.Read(m_targetableForPlayer);
    reader.Read(m_friendly);
    reader.Read(m_nonHumanEnemy);
    reader.Read(m_useCollisionMesh);
    reader.ReadList(m_bodies);
    // The dead actor's effect and node come before the living actor's effect, and all three are
    // strings, so swapped reads would go unnoticed.
    reader.Read(m_deathBloodEffect);
    reader.Read(m_deathBloodNode);
    reader.Read(m_hitBloodEffect);
    return reader.Ok();
}
