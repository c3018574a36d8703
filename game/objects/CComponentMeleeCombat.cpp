/*
 * Fills the two melee flags from the stream, m_flag first, and returns one result for both reads.
 */
#include "game/objects/CComponentMeleeCombat.h"

#include "game/objects/CRecordReader.h"

bool CComponentMeleeCombat::Load(CMemoryStream* stream)
{
    CRecordReader reader(stream, "CComponentMeleeCombat");
    reader.Read(m_flag);
    reader.Read(m_bossSound);
    return reader.Ok();
}
